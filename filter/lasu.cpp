// LASU copies standard input to standard output through HpTable, so that IBM
// PC text (code page 437) prints on an HP laser printer in its Roman-8 symbol
// set. The input ends at its first byte 26 (Ctrl-Z); nothing behind it is
// read. To a printer or other device every byte goes out at once in a write
// of its own, to a file or pipe in blocks of 128. The single word "?" writes
// the help instead. A failed read or write ends the program with one line on
// standard error and the error number as the exit code; what was read before
// a failed read is written first.
#include "filter/lasu.h"

#include "filter/help.h"
#include "filter/hptable.h"
#include "platform/system.h"
#include "platform/textstream.h"
#include "platform/textstream_inline.h"
#include "platform/words.h"

static TextStream In;   // standard input
static TextStream Out;  // standard output

// The lines of a failed write and read: "LASU: tulostus keskeytyi, virhe
// 101: levy on täynnä" on standard error; what the output buffer still
// holds is dropped.
static const char kWriteFailed[] = "LASU: tulostus keskeytyi, virhe ";
static const char kReadFailed[] = "LASU: luku keskeytyi, virhe ";

void Lasu() {
  TakeOverBreaks(kBreakKeyEnds);
  OpenStdInput(In);
  OpenStdOutput(Out);
  // An output that cannot be had takes nothing from the input.
  if (Out.result != 0) FailWithError(kWriteFailed, Out.result);

  // Only the one word "?" itself: a character without a code page 437 form
  // is shown as "?" too, and must not ask for the help.
  Str255 word;
  const bool exact = Word(1, word);
  if (WordCount() == 1 && exact && word.len == 1 && word.text[0] == '?') {
    ShowHelp(Out);
    if (Out.result != 0) FailWithError(kWriteFailed, Out.result);
    EndProgram(0);
  }

  InitHpTable();
  const bool device = (Out.kind & kHandleDevice) != 0;
  while (!AtEnd(In)) {
    if (device) {
      PutByte(Out, HpTable[GetByte(In)]);
      EndWrite(Out);  // a printer gets each byte as soon as it is translated
    } else {
      PutRunThrough(In, Out, HpTable);  // the same bytes, a buffer at a time
    }
    if (Out.result != 0) FailWithError(kWriteFailed, Out.result);
  }
  FlushStream(Out);
  if (Out.result != 0) FailWithError(kWriteFailed, Out.result);
  if (In.result != 0) FailWithError(kReadFailed, In.result);
  EndProgram(0);
}
