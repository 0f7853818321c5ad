// The path search and expansion in both dialects, over a fake file system.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/fake/fake.h"
#include "tests/support/strings.h"

namespace {

// Runs the path search and expansion against the DOS and POSIX rules in one program, with a fake
// probe standing for the file system. A search row lists the files that exist and the names the
// search must try, in order, and both the result and that log are compared. The existing files,
// the drives and the log live in the global Fake, so DosDrives has to run before a case fills in
// its own files. The expansion tests use the same drives but compare the full path alone.
struct SearchCase {
  const char* name;
  const char* list;
  std::vector<std::string> files;
  // Compared as a whole, so an extra, missing or reordered probe fails even when the result is
  // right. The bare name comes first in each row.
  std::vector<std::string> probed;
  // An empty string means that no candidate was a hit.
  const char* found;
  const char* why;
};

// Drives count from 1, and a directory is kept without drive or leading \. Drive 2 gets no entry,
// which makes b: the drive that cannot be read in the expansion cases.
void DosDrives() {
  ResetFake();
  Fake.currentDrive = 3;                  // C:
  Fake.driveDirs = {{1, ""}, {3, "UTILS"}};  // A: at its root, C: in \UTILS
}

TEST(FindOnPath, DosDialect) {
  const SearchCase cases[] = {
      {"X.EXE", "C:\\DOS;A:", {}, {"X.EXE", "C:\\DOS\\X.EXE", "A:X.EXE"}, "", "a drive alone gets no \\"},
      {"X.EXE", ";C:\\BIN", {}, {"X.EXE", "\\X.EXE", "C:\\BIN\\X.EXE"}, "", "empty entry is the root"},
      {"X.EXE", "C:\\BIN\\", {}, {"X.EXE", "C:\\BIN\\X.EXE"}, "", "a \\ at the end is not doubled"},
      {"X.EXE", "C:\\DOS;", {}, {"X.EXE", "C:\\DOS\\X.EXE"}, "", "a ; at the end adds nothing"},
      {"X.EXE", "", {}, {"X.EXE"}, "", "empty list: the name alone"},
      {"X.EXE", " C:\\A;;B", {}, {"X.EXE", " C:\\A\\X.EXE", "\\X.EXE", "B\\X.EXE"}, "", "blanks kept, two ; in a row"},
      {"X.EXE", "c:\\dos;C:\\TYO", {"c:\\dos\\X.EXE", "C:\\TYO\\X.EXE"}, {"X.EXE", "c:\\dos\\X.EXE"}, "c:\\dos\\X.EXE", "first hit, as built"},
      {"X.EXE", "C:\\DOS", {"X.EXE", "C:\\DOS\\X.EXE"}, {"X.EXE"}, "X.EXE", "the name alone first"},
      {"", "C:\\DOS", {}, {"", "C:\\DOS\\"}, "", "empty name"},
      {"A\\X.EXE", "C:\\", {}, {"A\\X.EXE", "C:\\A\\X.EXE"}, "", "the name goes behind every directory"},
  };
  for (const SearchCase& c : cases) {
    DosDrives();
    for (const std::string& f : c.files) Fake.files.insert(f);
    // A fresh path for each case, so that a hit from the row before cannot pass for this row's
    // result.
    SysPath out;
    FindOnPathIn(kDosPaths, FakeProbe, P(c.name), P(c.list), out);
    EXPECT_EQ(T(out), c.found) << c.why;
    EXPECT_EQ(Fake.probed, c.probed) << c.why;
  }
}

TEST(FindOnPath, CandidatePast255IsNeverProbed) {
  DosDrives();
  const std::string dir(250, 'D');
  SysPath out;
  FindOnPathIn(kDosPaths, FakeProbe, P("X.EXE"), P(dir + ";C:\\"), out);
  EXPECT_EQ(Fake.probed, (std::vector<std::string>{"X.EXE", "C:\\X.EXE"}));
}

// Unlike the DOS rules, an empty entry means ./ here, and one at the end of the list counts as
// well.
TEST(FindOnPath, PosixDialect) {
  const SearchCase cases[] = {
      {"x", "/bin:/usr/bin/", {}, {"x", "/bin/x", "/usr/bin/x"}, "", "/ appended once"},
      {"x", ":/bin", {}, {"x", "./x", "/bin/x"}, "", "leading empty entry: current directory"},
      {"x", "/bin::/sbin", {}, {"x", "/bin/x", "./x", "/sbin/x"}, "", "empty entry inside"},
      {"x", "/bin:", {}, {"x", "/bin/x", "./x"}, "", "trailing empty entry"},
      {"x", "/bin;/usr", {}, {"x", "/bin;/usr/x"}, "", "; is an ordinary character"},
      {"x", "/a:/b", {"/b/x"}, {"x", "/a/x", "/b/x"}, "/b/x", "the first hit"},
  };
  for (const SearchCase& c : cases) {
    DosDrives();
    for (const std::string& f : c.files) Fake.files.insert(f);
    SysPath out;
    FindOnPathIn(kPosixPaths, FakeProbe, P(c.name), P(c.list), out);
    EXPECT_EQ(T(out), c.found) << c.why;
    EXPECT_EQ(Fake.probed, c.probed) << c.why;
  }
}

struct ExpandCase {
  const char* name;
  const char* full;
  const char* why;
};

TEST(ExpandPath, DosDialect) {
  const ExpandCase cases[] = {
      {"katsaus.exe", "C:\\UTILS\\KATSAUS.EXE", "relative to the current directory"},
      {"\\dos\\..\\x.com", "C:\\X.COM", ".. removes the directory before it"},
      {"..\\..", "C:\\", ".. never climbs above the root"},
      {".", "C:\\UTILS", "a single dot"},
      {"", "C:\\UTILS\\", "the empty name"},
      {"c:\\dos\\", "C:\\DOS\\", "a \\ at the end stays"},
      {"a:x", "A:\\X", "another drive at its root"},
      {"a:", "A:\\", "a drive alone"},
      {"c:", "C:\\UTILS\\", "the current drive alone"},
      {"b:x", "B:\\X", "a drive that cannot be read: from its root"},
      {"\x84t\x94.txt", "C:\\UTILS\\\x84T\x94.TXT", "letters above 127 keep their case"},
      {"a/b", "C:\\UTILS\\A/B", "/ separates nothing"},
      {"...\\.x", "C:\\UTILS\\...\\.X", "... and .x are names"},
      {"\\a\\.\\b\\.", "C:\\A\\B", ". folded inside and at the end"},
  };
  for (const ExpandCase& c : cases) {
    DosDrives();
    SysPath out;
    ExpandPathIn(kDosPaths, FakeProbe, P(c.name), out);
    EXPECT_EQ(T(out), c.full) << c.why << " (" << c.name << ")";
  }
}

TEST(ExpandPath, PosixDialect) {
  const ExpandCase cases[] = {
      {"a.out", "/home/user/a.out", "relative to the current directory"},
      {"Abc", "/home/user/Abc", "case is kept"},
      {"/usr/bin/../lib/./x", "/usr/lib/x", ". and .. folded"},
      {"../../..", "/", ".. never climbs above the root"},
      {".", "/home/user", "a single dot"},
      {"", "/home/user/", "the empty name"},
      {"/", "/", "the root"},
      {"a\\b", "/home/user/a\\b", "\\ is an ordinary character"},
  };
  for (const ExpandCase& c : cases) {
    DosDrives();
    // Replaces the DOS drives with a single drive 0. Its directory has no leading /, which the
    // expansion puts in front: a.out becomes /home/user/a.out.
    Fake.driveDirs = {{0, "home/user"}};
    Fake.currentDrive = 0;
    SysPath out;
    ExpandPathIn(kPosixPaths, FakeProbe, P(c.name), out);
    EXPECT_EQ(T(out), c.full) << c.why << " (" << c.name << ")";
  }
}

// Uncut, the result would have 3 + 200 + 1 + 200 = 404 characters. The limit leaves 51 of the
// name's 200.
TEST(ExpandPath, ResultIsCutTo255) {
  DosDrives();
  Fake.driveDirs[3] = std::string(200, 'D');
  SysPath out;
  ExpandPathIn(kDosPaths, FakeProbe, P(std::string(200, 'n')), out);
  EXPECT_EQ(out.len, 255);
  // The beginning is intact, so the characters dropped are not taken from the front.
  EXPECT_EQ(T(out).substr(0, 4), "C:\\D");
}

}  // namespace
