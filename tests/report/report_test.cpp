// The report with the fake system: its layout byte for byte, the drive
// arithmetic, the order of the questions, and the error stop.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/system.h"
#include "report/katsaus.h"
#include "tests/fake/fake.h"
#include "tests/support/cp437.h"
#include "tests/support/files.h"

namespace {

// Runs the whole report against the fake system and compares what it wrote, asked and returned
// with fixed expectations. A test calls ExampleMachine, changes single fields of Fake, lets
// RunToExit run Katsaus to its exit code, and then reads the output, calls, writes and messages
// back from Fake. That order matters, since ExampleMachine resets the shared record and would wipe
// earlier changes. Expected text stands here in readable letters with plain newlines; Cp437Lines
// turns it into the code page 437 bytes and CR LF that the report writes.
const char kExample[] =
    "============================  Tilastotietoja  ================================\n"
    "                Päivämäärä on 5.7.1991\n"
    "                    Tänään on perjantai\n"
    "                Kellonaika on 9.5.7\n"
    "           Vapaata työmuistia   523376 tavua\n"
    "     Työlevyllä vapaata tilaa    12056 KB\n"
    "                Työlevyn koko    32656 KB\n"
    "              Levyllä vapaana       36.9 % \n"
    "             Levyllä käytössä       63.1 % \n"
    "              Työhakemisto on C:\\TYO\n"
    "                     Polku on C:\\DOS;C:\\TYO\n"
    "          DOS:in versionumero        3.30\n"
    "  Merkkejä kuvaruudun rivillä       80\n"
    "          Rivejä kuvaruudulla       25\n"
    "              Tämä ohjelma on C:\\TYO\\KATSAUS.EXE\n"
    "           Ympäristömuuttujia        3 kpl\n"
    "                 Muuttuja   1  COMSPEC=C:\\COMMAND.COM\n"
    "                 Muuttuja   2  PATH=C:\\DOS;C:\\TYO\n"
    "                 Muuttuja   3  PROMPT=$P$G\n"
    "==============================================================================\n"
    "Tilastotietoja tietokoneesi tilasta. Versio 1.01\n";

// The example's machine: 5 July 1991, drive C: in \TYO, three entries.
void ExampleMachine() {
  ResetFake();
  // Drive 3 is C:, and its directory is given without the leading backslash; the report shows it
  // as C:\TYO. The date, memory and disk figures of the example are not set here but are those
  // ResetFake leaves.
  Fake.driveDirs = {{3, "TYO"}};
  Fake.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\TYO", "PROMPT=$P$G"};
  Fake.programPath = "C:\\TYO\\KATSAUS.EXE";
  Fake.files = {"C:\\TYO\\KATSAUS.EXE"};
}

TEST(Report, TheExampleByteForByte) {
  ExampleMachine();
  EXPECT_EQ(RunToExit(Katsaus), 0);
  EXPECT_EQ(Fake.output, Cp437Lines(kExample));
}

TEST(Report, AsksEachQuestionWhereItsLineIsWritten) {
  ExampleMachine();
  RunToExit(Katsaus);
  const auto& c = Fake.calls;
  // The breaks are taken over before the screen is measured, so a Ctrl-C
  // during the measurement ends the program with 255 too.
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[0], "TakeOverBreaks noting the break key");
  EXPECT_EQ(c[1], "InitScreen");
  EXPECT_EQ(std::count(c.begin(), c.end(), "DiskFreeBytes"), 3);
  EXPECT_EQ(std::count(c.begin(), c.end(), "DiskSizeBytes"), 4);
  // Line 10 asks for the current drive; line 15 starts the search with the
  // program's own name.
  const std::vector<std::string> order = {"GetDateAndClock", "FreeMemory",
                                          "CurrentDrive", "GetDosVersion", "ProgramPath",
                                          "IsFile"};
  auto at = c.begin();
  for (const std::string& q : order) {
    // Each search starts at the previous hit, so a question asked only before its predecessor is
    // not found. Other calls may lie between the two.
    at = std::find(at, c.end(), q);
    ASSERT_NE(at, c.end()) << q << " asked out of order";
  }
  // Line 9: size, free, size again.
  const std::vector<std::string> drive(c.begin() + (std::find(c.begin(), c.end(), "FreeMemory") - c.begin()) + 1,
                                       std::find(c.begin(), c.end(), "CurrentDrive"));
  EXPECT_EQ(drive, (std::vector<std::string>{"DiskFreeBytes", "DiskSizeBytes", "DiskSizeBytes",
                                             "DiskFreeBytes", "DiskSizeBytes", "DiskFreeBytes",
                                             "DiskSizeBytes"}));
}

TEST(Report, DriveFigures) {
  // Sizes are in bytes and kilobytes are cut, not rounded: 1023 bytes show as 0 KB, and -1 gives 0
  // as well. Each percentage is rounded by itself, so the two need not add up to 100: one
  // sixteenth is 6.25 and 93.75, shown as 6.3 and 93.8. In the last case free times 100 would not
  // fit in 64 signed bits.
  struct {
    int64_t free, size;
    const char* lines;  // lines 6 to 9
    const char* why;
  } cases[] = {
      {-1, -1,
       "     Työlevyllä vapaata tilaa        0 KB\n                Työlevyn koko        0 KB\n"
       "              Levyllä vapaana      100.0 % \n             Levyllä käytössä        0.0 % \n",
       "a drive that cannot be read"},
      {1 << 20, 1 << 20,
       "     Työlevyllä vapaata tilaa     1024 KB\n                Työlevyn koko     1024 KB\n"
       "              Levyllä vapaana      100.0 % \n             Levyllä käytössä        0.0 % \n",
       "the whole drive free"},
      {65536, 16 * 65536,
       "     Työlevyllä vapaata tilaa       64 KB\n                Työlevyn koko     1024 KB\n"
       "              Levyllä vapaana        6.3 % \n             Levyllä käytössä       93.8 % \n",
       "one sixteenth free: half up, never to even"},
      {1023, 4000000000000,
       "     Työlevyllä vapaata tilaa        0 KB\n                Työlevyn koko 3906250000 KB\n"
       "              Levyllä vapaana        0.0 % \n             Levyllä käytössä      100.0 % \n",
       "a drive past 2^31 bytes, and a number wider than its field"},
      {512 * 128 * 1000, int64_t{512} * 128 * 65535,
       "     Työlevyllä vapaata tilaa    64000 KB\n                Työlevyn koko  4194240 KB\n"
       "              Levyllä vapaana        1.5 % \n             Levyllä käytössä       98.5 % \n",
       "a DOS drive of 65,535 clusters of 64 KB: past 2^32 bytes, no wrap"},
      {int64_t{65534} * 65535 * 65535, int64_t{65534} * 65535 * 65535,
       "     Työlevyllä vapaata tilaa 274861130047 KB\n                Työlevyn koko 274861130047 KB\n"
       "              Levyllä vapaana      100.0 % \n             Levyllä käytössä        0.0 % \n",
       "the largest figures int 21h 36h can give"},
      {INT64_MAX / 4, INT64_MAX,
       "     Työlevyllä vapaata tilaa 2251799813685247 KB\n                Työlevyn koko 9007199254740991 KB\n"
       "              Levyllä vapaana       25.0 % \n             Levyllä käytössä       75.0 % \n",
       "8 EiB or more: the backend's figures stop at the largest signed 64-bit count"},
  };
  for (const auto& c : cases) {
    ExampleMachine();
    Fake.diskFree = c.free;
    Fake.diskSize = c.size;
    RunToExit(Katsaus);
    const auto lines = Lines(Fake.output);
    ASSERT_GE(lines.size(), 9u);
    std::string got;
    for (size_t i = 5; i < 9; i++) got.append(lines[i]).append("\r\n");
    EXPECT_EQ(got, Cp437Lines(c.lines)) << c.why;
  }
}

TEST(Report, EmptyEnvironment) {
  ExampleMachine();
  Fake.environment.clear();
  EXPECT_EQ(RunToExit(Katsaus), 0);
  const auto lines = Lines(Fake.output);
  // Sixteen lines come before the list of entries and two after it, so a report has 18 lines plus
  // one for each entry.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[10], "                     Polku on ") << "PATH absent: the caption alone";
  EXPECT_EQ(lines[15], Lines(Cp437Lines("           Ympäristömuuttujia        0 kpl\n"))[0]);
  EXPECT_EQ(lines[16], std::string(78, '='));
}

TEST(Report, EntryNumbersPast999AreWrittenWhole) {
  ExampleMachine();
  Fake.environment.clear();
  for (int i = 1; i <= 1000; i++) {
    std::string entry = "E";
    entry.append(std::to_string(i)).append("=x");
    Fake.environment.push_back(entry);
  }
  RunToExit(Katsaus);
  const auto lines = Lines(Fake.output);
  ASSERT_EQ(lines.size(), 1018u);
  // Entry n is at index 15 + n, so 999 is at 16 + 998. The number is right-aligned in three
  // places; 1000 needs four and pushes the text after it one place to the right.
  EXPECT_EQ(lines[16 + 998], "                 Muuttuja 999  E999=x");
  EXPECT_EQ(lines[16 + 999], "                 Muuttuja 1000  E1000=x");
}

// The whole report walks the environment a few times over (two counts, two
// lookups of PATH, the listing), never once for each entry.
TEST(Report, TheEnvironmentIsWalkedAFewTimesNotOnceAnEntry) {
  ExampleMachine();
  Fake.environment.assign(1000, "E=x");
  EXPECT_EQ(RunToExit(Katsaus), 0);
  // Five walks of 1000 entries are expected and the bound leaves room for one more. A listing that
  // started from the first entry for each number would take 1 + 2 + ... + 1000 = 500,500 steps.
  EXPECT_LE(Fake.envSteps, 6 * 1000);
}

TEST(Environment, EntriesAskedInAnyOrder) {
  ExampleMachine();
  const struct {
    int32_t i;
    // Numbers start at 1. The order mixes steps back, repeats and numbers outside 1 to 3, so an
    // answer must not depend on the one asked before it; outside the range the result is an empty
    // string.
    const char* entry;
  } asks[] = {{3, "PROMPT=$P$G"}, {1, "COMSPEC=C:\\COMMAND.COM"}, {3, "PROMPT=$P$G"},
              {2, "PATH=C:\\DOS;C:\\TYO"}, {2, "PATH=C:\\DOS;C:\\TYO"}, {4, ""},
              {3, "PROMPT=$P$G"}, {5, ""}, {0, ""}, {-1, ""}, {1, "COMSPEC=C:\\COMMAND.COM"}};
  Str255 out;
  for (const auto& a : asks) {
    EnvEntry(a.i, out);
    // The length comes from len, so the comparison does not depend on a zero byte after the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.text), out.len), a.entry) << a.i;
  }
  EXPECT_EQ(EnvEntryCount(), 3);
}

TEST(Report, DeviceGetsEachLineAtOnceAndAFileBlocksOf128) {
  ExampleMachine();
  Fake.kind[1] = kHandleDevice;
  RunToExit(Katsaus);
  const auto lines = Lines(Fake.output);
  ASSERT_EQ(Fake.writes.size(), lines.size());
  // The 2 is the CR LF that Lines removed: a device gets the line and its end in one request.
  for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(Fake.writes[i], static_cast<int>(lines[i].size()) + 2);

  ExampleMachine();
  RunToExit(Katsaus);
  const int total = static_cast<int>(Fake.output.size());
  std::vector<int> blocks(static_cast<size_t>(total / 128), 128);
  // The rest goes out at the flush. The example is 1000 bytes, so seven blocks of 128 are followed
  // by one of 104; a length divisible by 128 would make this expect a request of 0 bytes.
  blocks.push_back(total % 128);
  EXPECT_EQ(Fake.writes, blocks);
}

TEST(Report, ErrorStop) {
  ExampleMachine();
  RunToExit(Katsaus);
  const std::string whole = Fake.output;
  const auto lines = Lines(whole);
  // Where lines 5 and 17 (the second environment entry) begin.
  size_t line5 = 0, entry2 = 0;
  for (size_t i = 0; i < 17; i++) {
    if (i == 4) line5 = entry2;
    entry2 += lines[i].size() + 2;
  }
  // Requests are numbered from 0, so the seven full blocks are 0 to 6 and the flush is number 7.
  const int flushRequest = static_cast<int>(whole.size() / 128);

  struct {
    uint8_t kind;
    int openError, failRequest, failTake, error;
    size_t before;  // how much of the report reached the output
    const char* message;
    const char* said;  // on standard error
    const char* why;
  } cases[] = {
      {kHandleRegular, 6, -1, 0, 6, 0, "Runtime error 006 at 0000:0000.\r\n",
       "6: tiedostokahva ei kelpaa", "at the opening"},
      {kHandleDevice, 0, 4, 10, 101, line5 + 10, "Runtime error 101 at 0005:0000.\r\n",
       "101: levy on t\x84ynn\x84", "in the middle of line 5, on a full disk"},
      {kHandleDevice, 0, 17, 0, 109, entry2, "Runtime error 109 at 0011:0002.\r\n",
       "109: putken lukija on lopettanut", "on the second environment line, a closed pipe"},
      {kHandleRegular, 0, flushRequest, 3, 152, static_cast<size_t>(flushRequest) * 128 + 3,
       "Runtime error 152 at 0014:0000.\r\n", "152: laite ei ole valmis", "at the flush"},
      {kHandleDevice, 0, 0, 0, 159, 0, "Runtime error 159 at 0001:0000.\r\n",
       "159: kirjoittimen paperi on loppunut", "a printer out of paper"},
      {kHandleDevice, 0, 2, 0, 1234, lines[0].size() + lines[1].size() + 4,
       "Runtime error 234 at 0003:0000.\r\n", "1234: tuntematon virhe",
       "an error number of four digits, its last three shown"},
  };
  for (const auto& c : cases) {
    ExampleMachine();
    Fake.kind[1] = c.kind;
    Fake.openError = c.openError;
    Fake.failRequest = c.failRequest;
    Fake.failTake = c.failTake;
    Fake.writeError = c.error;
    // The exit code is the whole error number, even where the message has room for only three
    // digits: 1234 is returned but written as 234.
    EXPECT_EQ(RunToExit(Katsaus), c.error) << c.why;
    std::string expected = whole.substr(0, c.before);
    expected.append(c.message);
    // The output keeps what the failed request still took, and the message follows directly, even
    // in the middle of a line.
    EXPECT_EQ(Fake.output, expected) << c.why;
    // The message goes a byte at a time, after the failed request.
    const size_t failed = c.failRequest < 0 ? 0 : static_cast<size_t>(c.failRequest) + 1;
    // The message is 33 bytes with its CR LF, hence 33 requests of one byte. Before them come the
    // requests up to and including the failed one, or none when the opening failed.
    EXPECT_EQ(Fake.writes.size(), failed + 33) << c.why;
    // Standard output is what failed: standard error says so too.
    ASSERT_EQ(Fake.messages.size(), 1u) << c.why;
    EXPECT_EQ(Fake.messages[0].first, 2) << c.why;
    EXPECT_EQ(Fake.messages[0].second, std::string("KATSAUS: raportti keskeytyi, virhe ") + c.said)
        << c.why;
  }
}

}  // namespace
