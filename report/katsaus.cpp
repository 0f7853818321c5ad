// KATSAUS writes a one-page report on the state of the computer to standard
// output: date, time, free memory, the working disk, the working directory,
// the search path, the system version, the screen, where the program lies,
// and every environment entry. Each caption is right-aligned in 30 columns,
// so every value begins in column 31. The output is checked after every
// line; the first failure ends the report with a runtime error, said on
// standard error as well.
#include "report/katsaus.h"

#include "platform/query.h"
#include "platform/system.h"
#include "platform/textstream.h"
#include "version.h"

static TextStream ReportStream;  // the whole report goes through it
static Str255 DirBuf;            // the working directory
static SysPath Found;            // the program's file as found, in the system's bytes

// The report, line by line, in code page 437 (0x84 is ä, 0x94 is ö).
static const char kHeading[] =
    "============================  Tilastotietoja  ================================";
static const char kDate[] = "                P\x84iv\x84m\x84\x84r\x84 on ";
static const char kToday[] = "                    T\x84n\x84\x84n on ";
static const char kTime[] = "                Kellonaika on ";
static const char kMemory[] = "           Vapaata ty\x94muistia ";
static const char kDiskFree[] = "     Ty\x94levyll\x84 vapaata tilaa ";
static const char kDiskSize[] = "                Ty\x94levyn koko ";
static const char kFreePercent[] = "              Levyll\x84 vapaana ";
static const char kUsedPercent[] = "             Levyll\x84 k\x84yt\x94ss\x84 ";
static const char kDirectory[] = "              Ty\x94hakemisto on ";
static const char kPath[] = "                     Polku on ";
static const char kVersion[] = "          DOS:in versionumero ";
static const char kColumns[] = "  Merkkej\x84 kuvaruudun rivill\x84 ";
static const char kRows[] = "          Rivej\x84 kuvaruudulla ";
static const char kProgram[] = "              T\x84m\x84 ohjelma on ";
static const char kEntries[] = "           Ymp\x84rist\x94muuttujia ";
static const char kEntry[] = "                 Muuttuja ";
static const char kRule[] =
    "==============================================================================";
static const char kCredit[] = "Tilastotietoja tietokoneesi tilasta. Versio ";
static const char kRelease[] = KATSAUS_VERSION;

static const char kStopped[] = "KATSAUS: raportti keskeytyi, virhe ";

static const char kPathName[] = "PATH";  // the search path's variable

static const char kBytes[] = " tavua";
static const char kKilobytes[] = " KB";
static const char kPercent[] = " % ";
static const char kPieces[] = " kpl";

static const char* const DayNames[7] = {
    "sunnuntai", "maanantai", "tiistai", "keskiviikko", "torstai", "perjantai", "lauantai",
};

static_assert(sizeof kHeading - 1 == 78 && sizeof kRule - 1 == 78);
static_assert(sizeof kDate - 1 == 30 && sizeof kToday - 1 == 30 && sizeof kTime - 1 == 30);
static_assert(sizeof kMemory - 1 == 30 && sizeof kDiskFree - 1 == 30);
static_assert(sizeof kDiskSize - 1 == 30 && sizeof kFreePercent - 1 == 30);
static_assert(sizeof kUsedPercent - 1 == 30 && sizeof kDirectory - 1 == 30);
static_assert(sizeof kPath - 1 == 30 && sizeof kVersion - 1 == 30 && sizeof kColumns - 1 == 30);
static_assert(sizeof kRows - 1 == 30 && sizeof kProgram - 1 == 30 && sizeof kEntries - 1 == 30);
static_assert(sizeof kEntry - 1 == 26 && sizeof kCredit - 1 == 44);

static void Check(uint16_t place, uint16_t entry);
static void EndReportLine(uint16_t line, uint16_t entry = 0);
static void PutDotted(uint16_t a, uint16_t b, uint16_t c);
static void PutDiskKilobytes(int64_t bytes);

void Katsaus() {
  // Breaks first: a Ctrl-C while the screen is measured ends the program
  // with 255 like any other.
  TakeOverBreaks(kBreakKeyNoted);
  InitScreen();

  OpenStdOutput(ReportStream);
  Check(kPlaceOpen, 0);
  PutText(ReportStream, kHeading);
  EndReportLine(1);

  DateInfo date;
  ClockInfo clock;
  GetDateAndClock(date, clock);

  PutText(ReportStream, kDate);
  PutDotted(date.day, date.month, date.year);
  EndReportLine(2);

  PutText(ReportStream, kToday);
  if (date.dayOfWeek < 7) PutText(ReportStream, DayNames[date.dayOfWeek]);
  EndReportLine(3);

  PutText(ReportStream, kTime);
  PutDotted(clock.hour, clock.minute, clock.second);
  EndReportLine(4);

  PutText(ReportStream, kMemory);
  PutInt(ReportStream, FreeMemory(), 8);
  PutText(ReportStream, kBytes);
  EndReportLine(5);

  PutText(ReportStream, kDiskFree);
  PutDiskKilobytes(DiskFreeBytes(0));
  EndReportLine(6);

  PutText(ReportStream, kDiskSize);
  PutDiskKilobytes(DiskSizeBytes(0));
  EndReportLine(7);

  PutText(ReportStream, kFreePercent);
  {
    const int64_t size = DiskSizeBytes(0);
    const int64_t free = DiskFreeBytes(0);
    PutFixed1(ReportStream, PercentOf(free, size), 10);
  }
  PutText(ReportStream, kPercent);
  EndReportLine(8);

  PutText(ReportStream, kUsedPercent);
  {
    const int64_t size = DiskSizeBytes(0);
    const int64_t free = DiskFreeBytes(0);
    // The size is asked again, after the free space: each figure is a fresh
    // question, and the used share is the size of that moment less the free.
    const int64_t used = DiskSizeBytes(0) - free;
    PutFixed1(ReportStream, PercentOf(used, size), 10);
  }
  PutText(ReportStream, kPercent);
  EndReportLine(9);

  CurrentDirectory(0, 255, DirBuf);
  PutText(ReportStream, kDirectory);
  PutStr(ReportStream, DirBuf);
  EndReportLine(10);

  Str255 name, value;
  StrAssignText(name, kPathName);
  PutText(ReportStream, kPath);
  EnvValue(name, value);
  PutStr(ReportStream, value);
  EndReportLine(11);

  const uint16_t version = GetDosVersion();
  PutText(ReportStream, kVersion);
  PutInt(ReportStream, version & 0xFF, 8);
  PutText(ReportStream, ".");
  PutInt(ReportStream, version >> 8, 0);
  EndReportLine(12);

  PutText(ReportStream, kColumns);
  PutInt(ReportStream, ScreenColumns(), 8);
  EndReportLine(13);

  PutText(ReportStream, kRows);
  PutInt(ReportStream, ScreenRows(), 8);
  EndReportLine(14);

  {
    // The search and the expansion work on the system's own bytes; only
    // the full name written is code page 437.
    static SysPath program;
    Str255 list, full;
    ProgramPath(program);
    EnvValue(name, list);
    // A name that fills all its room may have been cut, and a cut name
    // names no file: it is shown as given, the name the program was found
    // under.
    if (program.len < kSysPath) FindOnPath(program, list, Found);
    else Found = program;
    PutText(ReportStream, kProgram);
    ExpandPath(Found, full);
    PutStr(ReportStream, full);
  }
  EndReportLine(15);

  PutText(ReportStream, kEntries);
  PutInt(ReportStream, EnvEntryCount(), 8);
  PutText(ReportStream, kPieces);
  EndReportLine(16);

  const int32_t entries = EnvEntryCount();
  for (int32_t i = 1; i <= entries; i++) {
    PutText(ReportStream, kEntry);
    PutInt(ReportStream, i, 3);
    PutText(ReportStream, "  ");
    EnvEntry(i, value);
    PutStr(ReportStream, value);
    EndReportLine(17, static_cast<uint16_t>(i));
  }

  PutText(ReportStream, kRule);
  EndReportLine(18);
  PutText(ReportStream, kCredit);
  PutText(ReportStream, kRelease);
  EndReportLine(19);

  FlushStream(ReportStream);
  Check(kPlaceFlush, 0);
  CloseStream(ReportStream);
  Check(kPlaceClose, 0);
  EndProgram(0);
}

// Ends a line of the report; a write that failed in it stops the report.
static void EndReportLine(uint16_t line, uint16_t entry) {
  EndLine(ReportStream);
  Check(line, entry);
}

// A date or a time: three numbers without padding, "." between them.
static void PutDotted(uint16_t a, uint16_t b, uint16_t c) {
  PutInt(ReportStream, a, 0);
  PutText(ReportStream, ".");
  PutInt(ReportStream, b, 0);
  PutText(ReportStream, ".");
  PutInt(ReportStream, c, 0);
}

static void PutDiskKilobytes(int64_t bytes) {
  PutInt(ReportStream, bytes / 1024, 8);  // truncated toward zero: -1 gives 0
  PutText(ReportStream, kKilobytes);
}

// The error stop: what the stream still holds is dropped, and
// "Runtime error NNN at PPPP:EEEE." goes straight to standard output a byte
// at a time; PPPP is the place of the check (the line number, or one of the
// kPlace values), EEEE the environment entry's number on its lines. Standard
// output is what failed, so the same stop is said on standard error too.
static void Check(uint16_t place, uint16_t entry) {
  const int err = IoResult(ReportStream);
  if (err != 0) RuntimeErrorStop(err, ReportStream.kind, place, entry, kStopped);
}
