// lasu-utf8: a Linux text file (UTF-8, LF line ends) into the bytes of an
// HP laser printer:
//   - the UTF-8 text becomes code page 437, LASU's input, by the tables of
//     filter/utf8text.cpp: a letter and its combining mark are one letter,
//     a character the code page lacks is its look-alike or "?", each LF
//     gets a CR before it, a Ctrl-Z is dropped;
//   - LASU's own table, HpTable, turns that into HP Roman-8;
//   - ESC E resets the printer and ESC ( 8 U selects the HP Roman-8 symbol
//     set first (many printers start in PC-8); ESC E at the end prints the
//     last page.
// A text that is no UTF-8, or a file that cannot be read, prints nothing:
// every regular file is read through once before anything is printed, and
// then read again to print it. What cannot be read twice (a pipe, a
// terminal) is printed from a buffer of a fixed size, which is handed on
// when that input has ended, or when it is full: only then does printing
// begin before the end of such an input is known.
//   lasu-utf8 [FILE...] | lp -o raw
#include "filter/hptable.h"
#include "filter/utf8text.h"
#include "platform/files.h"
#include "platform/system.h"
#include "version.h"

// Bytes read at a time: large enough that a read request costs little
// beside its bytes.
constexpr int kPiece = 65536;
static uint8_t Piece[kPiece];
// The piece in code page 437, then in Roman-8; each input byte gives at
// most two (an LF is CR LF).
static uint8_t Converted[2 * kPiece + 32];
// What waits for the end of an input that cannot be read twice.
constexpr int kHeld = 1 << 20;
static uint8_t Held[kHeld];
static int HeldCount = 0;
static bool Holding = false;  // printing waits for an input to end
static bool Printed = false;  // bytes have gone to standard output
static uint8_t OutKind = 0;
static Utf8Text Text;

static const uint8_t kStart[] = {27, 'E', 27, '(', '8', 'U'};  // reset, Roman-8
static const uint8_t kEnd[] = {27, 'E'};                      // reset: the last page out

// The lines (code page 437, "\x84" is ä, "\x94" ö).
static const char kName[] = "lasu-utf8: ";
static const char kStdIn[] = "vakiosy\x94te";
static const char kNothingPrinted[] =
    "lasu-utf8: teksti\x84 ei voitu lukea tai muuntaa koodisivulle 437, eik\x84 mit\x84\x84n "
    "tulostettu";
static const char kPartPrinted[] = "lasu-utf8: teksti tulostui vain virheeseen asti";
static const char kWriteFailed[] = "lasu-utf8: tulostus keskeytyi, virhe ";
static const char* const kHelp[] = {
    "K\x84ytt\x94: lasu-utf8 [TIEDOSTO...] | lp -o raw",
    "Muuntaa UTF-8-tekstin (tiedostot tai vakiosy\x94tteen) koodisivulle 437,",
    "lis\x84\x84 rivien loppuun CR:n, valitsee kirjoittimen HP Roman-8 -merkist\x94n ja",
    "suodattaa tekstin lasun taulukon l\x84pi vakiotulosteeseen.",
    "Lis\x84tietoja: man lasu-utf8",
};

// A line of pieces: the texts, with the input's name (or "vakiosyöte")
// where name is asked for.
static int Append(uint8_t* line, int n, const uint8_t* bytes, int len) {
  for (int i = 0; i < len && n < kMessageMost; i++) line[n++] = bytes[i];
  return n;
}
static int Append(uint8_t* line, int n, const char* text) {
  for (; *text != 0 && n < kMessageMost; text++) line[n++] = static_cast<uint8_t>(*text);
  return n;
}
static int AppendName(uint8_t* line, int n, int arg) {
  if (arg == 0) return Append(line, n, kStdIn);
  Str255 shown;
  ArgumentShown(arg, shown);
  return Append(line, n, shown.text, shown.len);
}
static int AppendNumber(uint8_t* line, int n, int64_t v) {
  char digits[24];
  int k = 0;
  do digits[k++] = static_cast<char>('0' + v % 10);
  while ((v /= 10) > 0);
  while (k > 0 && n < kMessageMost) line[n++] = static_cast<uint8_t>(digits[--k]);
  return n;
}

// Ends the program after a failed input: the cause, then what was printed
// of the text. Held bytes are dropped.
[[noreturn]] static void FailInput(int code, const uint8_t* line, int n) {
  Say(2, "", line, n);
  // Whole, as the manual shows it.
  SayWhole(2, Printed ? kPartPrinted : kNothingPrinted);
  EndProgram(code);
}

// A file or standard input that could not be opened or read.
[[noreturn]] static void FailRead(int arg, int err) {
  uint8_t line[kMessageMost];
  int n = Append(line, 0, kName);
  if (arg == 0) {
    n = Append(line, n, "vakiosy\x94tett\x84");
  } else {
    n = Append(line, n, "tiedostoa ");
    n = AppendName(line, n, arg);
  }
  n = Append(line, n, " ei voitu lukea, virhe ");
  uint8_t error[kErrorTextMost];
  n = Append(line, n, error, FormatError(err, error));
  FailInput(err, line, n);
}

// A text that is no UTF-8: exit code 1.
[[noreturn]] static void FailText(int arg) {
  uint8_t line[kMessageMost];
  int n = Append(line, 0, kName);
  n = AppendName(line, n, arg);
  if (Text.utf16) {
    n = Append(line, n, " on UTF-16-teksti\x84, ei UTF-8:aa");
  } else {
    n = Append(line, n, ": rivi ");
    n = AppendNumber(line, n, Text.line);
    n = Append(line, n, " ei ole UTF-8-teksti\x84");
  }
  FailInput(1, line, n);
}

static void Write(const uint8_t* bytes, int n) {
  if (n == 0) return;
  Printed = true;
  const int err = WritePiece(1, OutKind, bytes, n);
  if (err != 0) FailWithError(kWriteFailed, err);
}

// Hands on what was held, and prints at once from now on.
static void Release() {
  Holding = false;
  Write(Held, HeldCount);
  HeldCount = 0;
}

// Code page 437 bytes through LASU's table to the printer, or into the
// buffer while printing waits.
static void Print(uint8_t* bytes, int n) {
#pragma GCC unroll 8
  for (int i = 0; i < n; i++) bytes[i] = HpTable[bytes[i]];
  if (Holding) {
    if (HeldCount + n <= kHeld) {
      for (int i = 0; i < n; i++) Held[HeldCount + i] = bytes[i];
      HeldCount += n;
      return;
    }
    Release();
  }
  Write(bytes, n);
}

// Reads the input (handle, argument arg or 0 for standard input) to its
// end through the conversion; prints it when print, else only checks it.
// Returns with the input's last line ended (last: the whole text's).
static void Convert(int handle, int arg, bool print, bool last) {
  StartUtf8Text(Text);
  int have = 0;
  for (;;) {
    int got = 0;
    const int err = ReadPiece(handle, Piece, kPiece, &got);
    if (err != 0) FailRead(arg, err);
    if (got == 0) break;
    const int n = Utf8ToLasu(Text, Piece, got, Converted, have);
    if (n < 0) FailText(arg);
    // A letter a combining mark may still join waits for the next piece.
    const int ready = Text.letterLast ? n - 1 : n;
    if (print) Print(Converted, ready);
    have = n - ready;
    if (have > 0) Converted[0] = Converted[ready];
  }
  const int n = EndUtf8Text(Text, Converted, have, last);
  if (n < 0) FailText(arg);
  if (print) Print(Converted, n);
}

// Reads the input to its end only to check it: false when it is no UTF-8.
static bool Check(int handle, int arg) {
  StartUtf8Text(Text);
  for (;;) {
    int got = 0;
    const int err = ReadPiece(handle, Piece, kPiece, &got);
    if (err != 0) FailRead(arg, err);
    if (got == 0) return Text.partLen == 0;
    if (!Utf8Valid(Text, Piece, got)) return false;
  }
}

// Back to the start of a regular file's text.
static void Back(int handle, int arg, int64_t start) {
  const int err = ReturnTo(handle, start);
  if (err != 0) FailRead(arg, err);
}

// Argument arg's input opened (0: standard input, also for "-"), and where
// a regular file's text starts.
static int Open(int arg, bool* regular, int64_t* start) {
  int handle = 0;
  const uint8_t* name = nullptr;
  const int len = arg == 0 ? 0 : Argument(arg, &name);
  if (arg != 0 && !(len == 1 && name[0] == '-')) {
    const int err = OpenArgumentFile(arg, &handle);
    if (err != 0) FailRead(arg, err);
  }
  uint8_t kind = 0;
  int err = HandleKindOf(handle, &kind);
  if (err == 0 && (kind & kHandleRegular) != 0 && handle == 0) err = ReadPosition(0, start);
  if (err != 0) FailRead(arg, err);
  *regular = (kind & kHandleRegular) != 0;
  if (handle != 0) *start = 0;
  return handle;
}

static void Close(int handle) {
  if (handle != 0) CloseFile(handle);
}

int main(int argc, char** argv) {
  SetProgramStart(argc, argv);
  TakeOverBreaks(kBreakKeyEnds);
  const int args = ArgumentCount();
  const uint8_t* first = nullptr;
  const int firstLen = args > 0 ? Argument(1, &first) : 0;
  auto firstIs = [&](const char* word) {
    int i = 0;
    while (i < firstLen && word[i] != 0 && first[i] == word[i]) i++;
    return i == firstLen && word[i] == 0;
  };
  if (firstIs("--help")) {
    for (const char* line : kHelp) Say(1, line);
    EndProgram(0);
  }
  if (firstIs("--version")) {
    Say(1, "lasu-utf8 (LASU) " LASU_VERSION);
    EndProgram(0);
  }
  const int err = HandleKindOf(1, &OutKind);
  if (err != 0) FailWithError(kWriteFailed, err);

  InitUtf8Text();
  InitHpTable();
  // The inputs are the arguments, or standard input without any.
  const int firstArg = args > 0 ? 1 : 0;
  const int lastArg = args;

  // Every regular file read through first; the last input that cannot be
  // read twice noted, since printing waits until it has ended.
  int lastOnce = -1;
  for (int arg = firstArg; arg <= lastArg; arg++) {
    bool regular = false;
    if (arg != 0) {
      const uint8_t* name = nullptr;
      const int len = Argument(arg, &name);
      if (!(len == 1 && name[0] == '-')) {
        const int kindErr = ArgumentFileKind(arg, &regular);
        if (kindErr != 0) FailRead(arg, kindErr);
        if (!regular) {
          lastOnce = arg;
          continue;
        }
      }
    }
    int64_t start = 0;
    const int handle = Open(arg, &regular, &start);
    if (regular) {
      if (!Check(handle, arg)) {
        // Converted to tell the line, it fails where the check did.
        Back(handle, arg, start);
        Convert(handle, arg, false, arg == lastArg);
      }
      if (handle == 0) Back(0, arg, start);
    } else {
      lastOnce = arg;
    }
    Close(handle);
  }

  Holding = lastOnce >= firstArg;
  uint8_t start[sizeof kStart];
  for (unsigned i = 0; i < sizeof kStart; i++) start[i] = kStart[i];
  Print(start, sizeof kStart);
  for (int arg = firstArg; arg <= lastArg; arg++) {
    bool regular = false;
    int64_t from = 0;
    const int handle = Open(arg, &regular, &from);
    Convert(handle, arg, true, arg == lastArg);
    Close(handle);
    if (arg == lastOnce) Release();
  }
  uint8_t end[sizeof kEnd];
  for (unsigned i = 0; i < sizeof kEnd; i++) end[i] = kEnd[i];
  Print(end, sizeof kEnd);
  if (Holding) Release();
  EndProgram(0);
}
