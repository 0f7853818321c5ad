// The built lasu-utf8 run as a process: the printer's bytes for UTF-8 text
// as it really comes (decomposed, typographic, with CR LF and a byte order
// mark), the same in every locale, and its lines and codes on failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"

namespace {

struct Result {
  int code;
  std::string out, err;
};

// Runs lasu-utf8 with the arguments in dir, its input from the file (or a
// pipe fed with the bytes when piped), its output to a file (or to out).
Result PrintUtf8(const TempDir& dir, const std::vector<std::string>& args, const std::string& input,
           const std::string& locale = "LANG=C", bool piped = false,
           const char* out = nullptr) {
  WriteFile(dir / "stdin", input);
  int feed[2] = {-1, -1};
  if (piped) {
    EXPECT_EQ(pipe(feed), 0);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(120);
    const int in = piped ? feed[0] : open((dir / "stdin").c_str(), O_RDONLY);
    const int o = open(out != nullptr ? out : (dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(121);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (piped) close(feed[1]);
    std::vector<char*> argv = {const_cast<char*>(LASU_UTF8)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* env[] = {locale.c_str(), "PATH=/usr/bin:/bin", nullptr};
    execve(LASU_UTF8, argv.data(), const_cast<char**>(env));
    _exit(122);
  }
  if (piped) {
    close(feed[0]);
    // Written from a thread: the program may stop reading at a bad byte.
    std::thread writer([&] {
      for (size_t at = 0; at < input.size();) {
        const ssize_t n = write(feed[1], input.data() + at, input.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      close(feed[1]);
    });
    const int code = Wait(pid);
    writer.join();
    return {code, ReadFile(dir / "stdout"), ReadFile(dir / "stderr")};
  }
  const int code = Wait(pid);
  return {code, out != nullptr ? "" : ReadFile(dir / "stdout"), ReadFile(dir / "stderr")};
}

const std::string kStart = "\x1b" "E" "\x1b(8U";
const std::string kEnd = "\x1b" "E";

// Each text, read from standard input, and the bytes the printer gets
// between the reset and Roman-8 before and the reset after; in the C
// locale, in a Finnish UTF-8 one and in a Latin-1 one alike. In Roman-8,
// ä is 204, ö 206, å 212, Ä 216, Ö 218, Å 208, ü 207, ø 214.
TEST(LasuUtf8Binary, TextAsItComesPrintsTheSameInEveryLocale) {
  const struct {
    const char* what;
    std::string in, printed;
  } cases[] = {
      {"decomposed ä", "a\xcc\x88iti\n", "\xcc" "iti\r\n"},
      {"decomposed letters of Finnish", "A\xcc\x8a" "O\xcc\x88" "A\xcc\x88 u\xcc\x88\n", "\xd0\xda\xd8 \xcf\r\n"},
      {"decomposed é prints as e, as é does", "e\xcc\x81 \xc3\xa9\n", "e e\r\n"},
      {"a mark without a letter of that form is dropped", "q\xcc\x88 \xcc\x88x\n", "q x\r\n"},
      {"a second mark is dropped", "a\xcc\x88\xcc\x81\n", "\xcc\r\n"},
      {"Ø O, ø ø, € EUR, ß ss", "\xc3\x98 \xc3\xb8 5 \xe2\x82\xac Stra\xc3\x9f" "e\n", "O \xd6 5 EUR Strasse\r\n"},
      {"typographic quotes, dashes, ellipsis",
       "\xe2\x80\x9cLainaus\xe2\x80\x9d \xe2\x80\x98x\xe2\x80\x99 1\xe2\x80\x93" "2 a\xe2\x80\x94" "b\xe2\x80\xa6\n",
       "\"Lainaus\" 'x' 1-2 a-b...\r\n"},
      {"letters of Latin Extended-A", "Dvo\xc5\x99\xc3\xa1k \xc5\x81\xc3\xb3" "d\xc5\xba \xc5\x92uvre\n", "Dvorak Lodz OEuvre\r\n"},
      {"what has no look-alike", "\xf0\x9f\x98\x80 \xd0\x96\n", "? ?\r\n"},
      {"a byte order mark and a zero width space", "\xef\xbb\xbfHei\xe2\x80\x8b!\n", "Hei!\r\n"},
      {"CR LF kept single, CRs before an LF as one", "a\r\nb\r\r\nc\n", "a\r\nb\r\nc\r\n"},
      {"a CR inside a line stays", "ab\rcd\n", "ab\rcd\r\n"},
      {"Ctrl-Z dropped", "a\x1a" "b\n", "ab\r\n"},
      {"a last line without LF gets its CR", "a\nb", "a\r\nb\r"},
      {"printer commands pass", "\x1b&l1O\fx\n", "\x1b&l1O\fx\r\n"},
      {"empty", "", ""},
  };
  TempDir dir;
  for (const char* locale : {"LANG=C", "LC_ALL=fi_FI.UTF-8", "LANG=fi_FI"}) {
    for (const auto& c : cases) {
      const Result r = PrintUtf8(dir, {}, c.in, locale);
      EXPECT_EQ(r.code, 0) << c.what << " in " << locale;
      EXPECT_EQ(r.out, kStart + c.printed + kEnd) << c.what << " in " << locale;
      EXPECT_EQ(r.err, "") << c.what;
    }
  }
}

// Where a read ends inside a character, or between a letter and its mark,
// the next read goes on with it; files are joined line to line.
TEST(LasuUtf8Binary, ReadsAndFilesJoinWhereTheTextDoes) {
  TempDir dir;
  const std::string fill(65535, 'x');
  for (const std::string& cut : {fill + "a\xcc\x88", fill + "\xc3\xa4", fill.substr(1) + "\xe2\x80\x9c"}) {
    WriteFile(dir / "cut.txt", cut + "\n");
    const Result r = PrintUtf8(dir, {"cut.txt"}, "");
    const std::string mark = cut.back() == '\x9c' ? "\"" : "\xcc";
    EXPECT_EQ(r.out, kStart + cut.substr(0, cut.find_first_not_of('x')) + mark + "\r\n" + kEnd);
  }
  WriteFile(dir / "eka nimi.txt", "Yks\xc3\xa4");  // no LF: the next file's line starts anew
  WriteFile(dir / "toka.txt", "kaks\n");
  const Result r = PrintUtf8(dir, {"eka nimi.txt", "-", "toka.txt"}, "kolme\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kStart + "Yks\xcc\r\nkolme\r\nkaks\r\n" + kEnd);
}

const std::string kNothingPrinted =
    "lasu-utf8: teksti\xc3\xa4 ei voitu lukea tai muuntaa koodisivulle 437, eik\xc3\xa4 "
    "mit\xc3\xa4\xc3\xa4n tulostettu\n";

// Every failure says its cause in a line of its own, with its own code,
// and prints nothing: a bad or missing second file stops the first too.
TEST(LasuUtf8Binary, FailuresPrintNothingAndSayWhy) {
  TempDir dir;
  WriteFile(dir / "hyva.txt", "Hyv\xc3\xa4\n");
  WriteFile(dir / "rikki.txt", "Hyv\xc3\xa4\n\xc3(\n");
  WriteFile(dir / "utf16.txt", std::string("\xff\xfeH\0i\0", 6));
  ASSERT_EQ(mkdir((dir / "kansio").c_str(), 0700), 0);
  const struct {
    std::vector<std::string> args;
    const char* input;
    int code;
    std::string line;
  } cases[] = {
      {{"hyva.txt", "rikki.txt"}, "", 1, "lasu-utf8: rikki.txt: rivi 2 ei ole UTF-8-teksti\xc3\xa4\n"},
      {{}, "ok\n\xed\xa0\x80\n", 1, "lasu-utf8: vakiosy\xc3\xb6te: rivi 2 ei ole UTF-8-teksti\xc3\xa4\n"},
      {{}, "\xc0\xaf", 1, "lasu-utf8: vakiosy\xc3\xb6te: rivi 1 ei ole UTF-8-teksti\xc3\xa4\n"},
      {{}, "cut \xe2\x82", 1, "lasu-utf8: vakiosy\xc3\xb6te: rivi 1 ei ole UTF-8-teksti\xc3\xa4\n"},
      {{"utf16.txt"}, "", 1, "lasu-utf8: utf16.txt on UTF-16-teksti\xc3\xa4, ei UTF-8:aa\n"},
      {{"hyva.txt", "puuttuu.txt"}, "", 2,
       "lasu-utf8: tiedostoa puuttuu.txt ei voitu lukea, virhe 2: tiedostoa ei l\xc3\xb6ydy\n"},
      {{"ei/ole.txt"}, "", 2, "lasu-utf8: tiedostoa ei/ole.txt ei voitu lukea, virhe 2: tiedostoa ei l\xc3\xb6ydy\n"},
      {{"hyva.txt/x"}, "", 3,
       "lasu-utf8: tiedostoa hyva.txt/x ei voitu lukea, virhe 3: hakemistoa ei l\xc3\xb6ydy\n"},
      {{"kansio"}, "", 5, "lasu-utf8: tiedostoa kansio ei voitu lukea, virhe 5: p\xc3\xa4\xc3\xa4sy estetty\n"},
  };
  for (const auto& c : cases) {
    for (bool piped : {false, true}) {
      const Result r = PrintUtf8(dir, c.args, c.input, "LC_ALL=C.UTF-8", piped);
      EXPECT_EQ(r.code, c.code) << c.line;
      EXPECT_EQ(r.out, "") << c.line;
      EXPECT_EQ(r.err, c.line + kNothingPrinted);
    }
  }
  // In the locale's set: Latin-1 for fi_FI.
  const Result r = PrintUtf8(dir, {"puuttuu.txt"}, "", "LANG=fi_FI");
  EXPECT_EQ(r.err,
            "lasu-utf8: tiedostoa puuttuu.txt ei voitu lukea, virhe 2: tiedostoa ei l\xf6ydy\n"
            "lasu-utf8: teksti\xe4 ei voitu lukea tai muuntaa koodisivulle 437, eik\xe4 mit\xe4\xe4n tulostettu\n");
}

// A pipe is held back up to 1 MiB of printed bytes; beyond that printing
// begins, and a bad byte later stops it with a line that says so.
TEST(LasuUtf8Binary, APipeIsHeldBackUpToItsBuffer) {
  TempDir dir;
  std::string line(99, 'x');
  line += '\n';
  std::string longer;
  while (longer.size() < 1200000) longer += line;
  const Result r = PrintUtf8(dir, {}, longer + "\xff\n", "LC_ALL=C.UTF-8", true);
  EXPECT_EQ(r.code, 1);
  EXPECT_GE(r.out.size(), 1u << 20);
  EXPECT_EQ(r.out.compare(0, kStart.size() + 101, kStart + std::string(99, 'x') + "\r\n"), 0);
  EXPECT_EQ(r.err, "lasu-utf8: vakiosy\xc3\xb6te: rivi 12001 ei ole UTF-8-teksti\xc3\xa4\n"
                   "lasu-utf8: teksti tulostui vain virheeseen asti\n");
  // The same text read from a file is checked whole first: nothing printed.
  const Result file = PrintUtf8(dir, {}, longer + "\xff\n", "LC_ALL=C.UTF-8", false);
  EXPECT_EQ(file.code, 1);
  EXPECT_EQ(file.out, "");
}

TEST(LasuUtf8Binary, AFullDiskHasItsOwnLineAndCode) {
  TempDir dir;
  const Result r = PrintUtf8(dir, {}, "Hyv\xc3\xa4\n", "LC_ALL=C.UTF-8", false, "/dev/full");
  EXPECT_EQ(r.code, 101);
  EXPECT_EQ(r.err, "lasu-utf8: tulostus keskeytyi, virhe 101: levy on t\xc3\xa4ynn\xc3\xa4\n");
}

TEST(LasuUtf8Binary, HelpAndVersion) {
  TempDir dir;
  const Result help = PrintUtf8(dir, {"--help"}, "ei luettu\n", "LC_ALL=C.UTF-8");
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("K\xc3\xa4ytt\xc3\xb6: lasu-utf8 [TIEDOSTO...] | lp -o raw\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("man lasu-utf8\n"), std::string::npos);
  const Result version = PrintUtf8(dir, {"--version"}, "", "LANG=C");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("lasu-utf8 (LASU) ", 0), 0u) << version.out;
}

}  // namespace
