// UTF-8 text, as Linux keeps it, into the code page 437 bytes that LASU's
// table prints best: the conversion of lasu-utf8, before HpTable.
#pragma once
#include <cstdint>

// Where a conversion stands between two pieces of its input.
struct Utf8Text {
  uint8_t part[4];  // a character cut by the end of the last piece
  uint8_t partLen;
  bool lineOpen;    // a byte other than LF since the last LF
  bool letterLast;  // the last byte put out is an ASCII letter a mark may join
  bool bad;         // the text is no UTF-8
  bool utf16;       // ... and it begins as UTF-16 does
  int crs;          // carriage returns held back: one goes before an LF
  int64_t line;     // the line being read, from 1
};

// Readies the tables; once, before the first conversion.
void InitUtf8Text();

// Readies st for an input of its own (every file starts afresh).
void StartUtf8Text(Utf8Text& st);

// Converts the n bytes into out, which holds have bytes already and must
// have room for have + 2 * n + 16 more: the new count, or -1 (st.bad) at
// the first byte that is no UTF-8. A letter that a combining mark follows
// is joined with it where the letter with that mark has a form (a + U+0308
// is ä), so when st.letterLast the caller keeps the last byte of out for
// the next piece. Each LF gets one CR before it, however many stood there;
// a byte 26 is dropped.
int Utf8ToLasu(Utf8Text& st, const uint8_t* in, int n, uint8_t* out, int have);

// Ends one input: the carriage return of a last line without an LF, when
// lastInput, or the CR LF that joins it to the next input's first line.
// -1 when the input ended inside a character. Room for 16 bytes after have.
int EndUtf8Text(Utf8Text& st, uint8_t* out, int have, bool lastInput);

// Only checks that the n bytes continue a UTF-8 text, much faster than a
// conversion: false (st.bad) when they do not; st.part holds a character
// cut by the end of the piece. At the end, st.partLen must be 0. Start
// with StartUtf8Text; the conversion of the same text tells the line.
bool Utf8Valid(Utf8Text& st, const uint8_t* in, int n);
