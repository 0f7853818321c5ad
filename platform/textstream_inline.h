// A fast path of the text streams for a loop that copies one stream into
// another through a 256-byte table: the same bytes, requests and results as
// GetByte and PutByte called once for each byte, without a call per byte.
#pragma once
#include <cstring>

#include "platform/textstream.h"

// Takes the bytes that in holds before its next byte 26, no more than out's
// buffer has room for, and puts table[b] for each byte b into out, handing
// out's buffer to the system when it is full. Makes no read request: call it
// when AtEnd(in) has answered false. Does nothing once out has failed. For a
// file or pipe only: a device must get EndWrite after every byte.
inline void PutRunThrough(TextStream& in, TextStream& out, const uint8_t* table) {
  if (out.result != 0) return;
  const uint8_t* from = in.buf + in.pos;
  int n = in.count - in.pos;
  const void* stop = std::memchr(from, 26, static_cast<size_t>(n));
  if (stop != nullptr) n = static_cast<int>(static_cast<const uint8_t*>(stop) - from);
  if (n > kStreamBuffer - out.count) n = kStreamBuffer - out.count;
  uint8_t* to = out.buf + out.count;
  // Eight lookups a round: the loop's own count and test would cost as
  // much as the lookup.
#pragma GCC unroll 8
  for (int i = 0; i < n; i++) to[i] = table[from[i]];
  in.pos = static_cast<uint8_t>(in.pos + n);
  out.count = static_cast<uint8_t>(out.count + n);
  if (out.count == kStreamBuffer) FlushStream(out);
}
