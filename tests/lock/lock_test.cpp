// The normalisation, and the lock's routine over the fake console: scripted
// key values in, the console calls out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lock/salpo.h"
#include "lock/upcase.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_console.h"
#include "tests/fake/fake_setting.h"
#include "tests/support/strings.h"

// Checks the folding of letters in code page 437, then the whole lock, with scripted keys going in
// and recorded calls and messages coming out. A run leaves its arguments and keys in the globals
// Fake and FakeConsole, calls Salpo() and turns the way it ended into a number. The tests judge
// that number together with the lists the fakes filled meanwhile. Those globals outlive a run, so
// what a case sets must come after a reset and before its run.
static const std::string k45 = "abcdefghij" "klmnopqrst" "uvwxyz\x86\x84\x94" "0123" "456789abcd" "efghi";

TEST(UpCase, Table) {
  struct {
    // A \x escape takes in every hex digit that follows, so a literal is closed and reopened
    // before a digit or a letter a to f, as in "\x94" "9". Texts with a byte 0 inside are given
    // their length, or they would end there.
    std::string text, normalised, why;
  } const kCases[] = {
      {"a", "A", "first letter"},
      {"z", "Z", "last letter"},
      {"`{@[", "`{@[", "neighbours of both letter ranges stay"},
      {"\x86\x84\x94", "\x8F\x8E\x99", "a-ring, a-umlaut, o-umlaut"},
      {"\x8F\x8E\x99", "\x8F\x8E\x99", "their capitals stay"},
      {"\x81\x82", "\x81\x82", "u-umlaut and e-acute have no partner"},
      {std::string("\0\x03\x08\x09\x0D\x1B", 6), std::string("\0\x03\x08\x09\x0D\x1B", 6),
       "control codes stay"},
      {"", "", "empty text"},
      {"s\x84ilp\x94" "9", "S\x8EILP\x99" "9", "lower-case password with a digit"},
      {"S\x8EILP\x99" "9", "S\x8EILP\x99" "9", "the same in upper case"},
      {k45, "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8F\x8E\x99" "0123456789A", "45 characters keep 40"},
      {k45.substr(0, 40) + "zzzzz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8F\x8E\x99" "0123456789A",
       "differences after the 40th do not count"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(T(UpCaseStr(S(c.text))), c.normalised) << c.why;
    // Single characters are compared only as far as the normalised text reaches. In the k45 rows
    // that is 40 characters, the last at index 39 being the A after the ten digits; higher indexes
    // would run off its end.
    for (size_t i = 0; i < c.text.size() && i < 40; i++)
      EXPECT_EQ(UpCaseFi(static_cast<uint8_t>(c.text[i])), static_cast<uint8_t>(c.normalised[i]))
          << c.why;
  }
}

class Lock : public ::testing::Test {
 protected:
  // GoogleTest calls this once before each TEST_F. The table tests call it again for each row,
  // since calls and messages left by one row would otherwise be judged with the next.
  void SetUp() override {
    ResetFake();
    ResetFakeConsole();
  }
  // Runs the lock over the keys: its exit code, or -1 when it still waits.
  int Run(const std::vector<std::string>& args, const std::string& keys) {
    Fake.args = args;
    FakeConsole.keys = keys;
    try {
      return RunToExit([] { Salpo(); });
    } catch (const FakeKeysUsedUp&) {
      // A lock still waiting would poll for ever once the script is empty. The fake's exception
      // breaks that off, and -1 then means neither opened nor refused.
      return -1;
    }
  }
  // Counts cleared screens: one at the start, and one more after each wrong attempt or lost
  // screen.
  int Drawings() const {
    int n = 0;
    for (const std::string& c : FakeConsole.calls) n += c == "ClearScreen";
    return n;
  }
};

TEST_F(Lock, UnlocksOnlyWithThePassword) {
  struct {
    std::vector<std::string> args;
    // Code page 437 bytes, with \r ending an attempt. For the argument \x81x the normalised
    // password is \x81X: the attempt \x9AX keeps its \x9A and fails, the next one matches, and
    // that makes two drawings.
    std::string keys;
    int drawings;  // until the password unlocked it, or when the keys ran out
    bool unlocks;
    const char* why;
  } const kCases[] = {
      {{}, "wodfen3\r", 1, true, "no argument: the setting, typed in lower case"},
      {{}, "WODFEN3\r", 1, true, "the setting typed as stored"},
      {{"p\x86\x84\x94"}, "P\x8F\x8E\x99\r", 1, true, "lower-case argument typed in capitals"},
      {{"P\x8F\x8E\x99"}, "p\x86\x84\x94\r", 1, true, "capitals typed in lower case"},
      {{"\x81x"}, "\x9AX\r\x81X\r", 2, true, "u-umlaut only as itself"},
      {{k45}, k45.substr(0, 40) + "\r", 1, true, "45 characters: the first 40 typed"},
      {{k45}, k45 + "\r", 1, true, "45 characters: all typed"},
      {{std::string(50, 'a') + "\xFF"}, std::string(40, 'A') + "\r", 1, true,
       "past the 40th, a character without a form is not judged"},
      {{std::string(255, '\x84') + "\xFF"}, std::string(40, '\x8E') + "\r", 1, true,
       "nor past the 255th: one rule for every length"},
      {{"abc"}, "abcd\rabc\r", 2, true, "one character too many"},
      {{"abc"}, "abx\bc\rabc\r", 2, true, "Backspace is appended, not obeyed"},
      {{"abc"}, "\rabc\r", 2, true, "Enter with nothing typed"},
      {{"abc"}, "ab\rabc\r", 2, true, "a failed attempt is forgotten"},
      {{"abc"}, std::string("abc\0;\r", 6) + "abc\r", 2, true, "F1 adds 0 and its scan code"},
      {{"abc"}, "\x03\x1a\x1c\rabc\r", 2, true, "break keys are appended like letters"},
      {{"abc"}, "abd\r", 2, false, "a wrong attempt: drawn again and waiting"},
  };
  for (const auto& c : kCases) {
    SetUp();
    const int code = Run(c.args, c.keys);
    EXPECT_EQ(code, c.unlocks ? kExitUnlocked : -1) << c.why;
    // The exit code alone does not tell which attempt opened the lock. Were "abcd" accepted for
    // "abc", the code would still be kExitUnlocked, but with one drawing instead of two.
    EXPECT_EQ(Drawings(), c.drawings) << c.why;
  }
}

TEST_F(Lock, RunsInOrder) {
  ASSERT_EQ(Run({"a"}, "a\r"), kExitUnlocked);
  std::vector<std::string> names;  // the calls without the texts written
  // Both kinds of write are cut to their first nine characters, WriteText or WriteLine, so the
  // wording of the screen may change freely. The closing "oikein." stays whole, to pin where it
  // comes.
  for (const std::string& c : FakeConsole.calls)
    names.push_back(c.rfind("Write", 0) == 0 && c != "WriteText   oikein." ? c.substr(0, 9) : c);
  std::vector<std::string> expected = {"HideCommandLine", "BreakKeyOff", "ClearScreen",
                                       "WriteLine"};
  for (const char* piece : {"WriteText", "WriteText", "WriteLine", "WriteText", "WriteText"})
    expected.push_back(piece);
  // Rows 3 to 22 make 20 calls.
  for (int row = 3; row <= 22; row++) expected.push_back("WriteLine");
  // The cursor is placed once a drawing: a key writes nothing.
  expected.push_back("PlaceCursor 34 21");
  // Two keys were typed, the a and Enter. For each the lock must ask again after a "no" and fetch
  // a code only after a "yes".
  for (int key = 0; key < 2; key++)
    for (const char* step : {"KeyWaiting no", "KeyWaiting yes", "NextKeyCode"})
      expected.push_back(step);
  for (const char* step : {"WriteText   oikein.", "PlaceCursor 1 23", "ConsoleEnd"})
    expected.push_back(step);
  EXPECT_EQ(names, expected);
  // InitScreen goes into a list of its own, so this shows that it ran once, not where it fell
  // among the console calls.
  EXPECT_EQ(Fake.calls, std::vector<std::string>{"InitScreen"});
}

// What came while a wrong attempt was judged is dropped before the screen is
// drawn again; a loss has dropped it already.
TEST_F(Lock, AWrongAttemptDropsWhatWasTypedMeanwhile) {
  // The screen is lost after one key, the a. What remains of the first attempt is "bd", which is
  // wrong, and "abc" then opens: three drawings, with DropTypedKeys only before the last.
  FakeConsole.lostBefore = 1;
  EXPECT_EQ(Run({"abc"}, "abd\rabc\r"), kExitUnlocked);
  std::vector<std::string> steps;
  for (const std::string& c : FakeConsole.calls)
    if (c == "ScreenLost" || c == "DropTypedKeys" || c == "ClearScreen") steps.push_back(c);
  EXPECT_EQ(steps, (std::vector<std::string>{"ClearScreen", "ScreenLost", "ClearScreen",
                                             "DropTypedKeys", "ClearScreen"}));
  EXPECT_EQ(Fake.calls, (std::vector<std::string>{"InitScreen", "InitScreen"}))
      << "measured again after the loss, not after the wrong attempt";
}

TEST_F(Lock, ALostScreenIsDrawnAnewAndItsAttemptForgotten) {
  // The loss comes after "ab", which is forgotten, so the following "abc" opens the lock. Had the
  // two been kept, the attempt would read "ababc" and fail.
  FakeConsole.lostBefore = 2;
  EXPECT_EQ(Run({"abc"}, "ababc\r"), kExitUnlocked);
  EXPECT_EQ(Drawings(), 2);

  SetUp();
  FakeConsole.lostBefore = 1;
  EXPECT_EQ(Run({"abc"}, "abc\r"), -1) << "the a before the loss does not count";
  EXPECT_EQ(Drawings(), 3) << "drawn, lost, and drawn after the wrong bc";
}

// Every refusal comes before the terminal or the display is taken: nothing
// was locked.
TEST_F(Lock, RefusesWithoutTerminalOrSetting) {
  struct {
    ConsoleTake take;
    int code;
    const char* line;
  } const kConsoles[] = {
      {kNoConsole, kExitNoTerminal, "SALPO: p\x84\x84tett\x84 ei ole, joten mit\x84\x84n ei lukittu."},
      {kConsoleInBackground, kExitNoTerminal,
       "SALPO: ohjelma ajetaan taustalla, joten mit\x84\x84n ei lukittu."},
      {kConsoleSwitchedElsewhere, kExitNotHeld,
       "SALPO: konsolin vaihtoa ohjaa toinen ohjelma, joten mit\x84\x84n ei lukittu."},
      {kConsoleNoKeymap, kExitNotHeld,
       "SALPO: n\x84pp\x84imist\x94n asettelua ei saatu luettua, joten mit\x84\x84n ei lukittu."},
      {kConsoleDisplayBusy, kExitNotHeld,
       "SALPO: n\x84yt\x94n n\x84pp\x84imist\x94\x84 ja hiirt\x84 ei saatu haltuun, joten "
       "mit\x84\x84n ei lukittu."},
      {kConsoleWayland, kExitNotHeld,
       "SALPO: Wayland-ty\x94p\x94yt\x84\x84 ei voi lukita ohjelmalla, joten mit\x84\x84n ei "
       "lukittu; lukitse ty\x94p\x94yt\x84 sen omalla lukolla (esimerkiksi Super+L)."},
      {kConsoleOneWindow, kExitNotHeld,
       "SALPO: tmuxin tai screenin yhden ikkunan lukko ei est\x84isi avaamasta uutta ikkunaa, joten "
       "mit\x84\x84n ei lukittu. Lukitse koko istunto: tmuxissa tmux set -g lock-command salpo ja "
       "tmux lock-client, screeniss\x84 LOCKPRG=salpo screen ja Ctrl-A x."},
  };
  for (const auto& c : kConsoles) {
    SetUp();
    FakeConsole.take = c.take;
    EXPECT_EQ(Run({"abc"}, "abc\r"), c.code) << c.line;
    // The list ends before any ClearScreen, which shows that the refusal came before the screen
    // was touched.
    EXPECT_EQ(FakeConsole.calls, (std::vector<std::string>{"HideCommandLine", "BreakKeyOff"}));
    ASSERT_FALSE(Fake.messages.empty());
    for (const auto& m : Fake.messages) EXPECT_EQ(m.first, 2);
    // A long refusal is said in several messages, so they are compared joined, whatever the line
    // breaks.
    EXPECT_EQ(SaidJoined(), c.line);
  }

  // A quoted password with a blank, or any two words, locks nothing rather
  // than take the setting, whose password may be the shipped one; nor does
  // an argument without a word, as "$SANA" gives with the variable unset.
  const std::string twoWords = "SALPO: salasanan on oltava yksi sana, joten mit\x84\x84n ei lukittu.";
  const std::string empty =
      "SALPO: komentorivill\x84 on tyhj\x84 salasana, joten mit\x84\x84n ei lukittu.";
  const struct {
    std::vector<std::string> args;
    const std::string& line;
  } kWords[] = {
      {{"oma sana"}, twoWords}, {{"abc", "def"}, twoWords}, {{"a", "b", "c"}, twoWords},
      {{""}, empty},            {{" \t"}, empty},           {{"", "abc"}, empty},
      {{"abc", ""}, empty},
  };
  for (const auto& c : kWords) {
    SetUp();
    // The keys typed are the setting's password. If a bad argument fell through to the setting,
    // the run would end in kExitUnlocked.
    EXPECT_EQ(Run(c.args, "wodfen3\r"), kExitBadWord) << c.args[0];
    // Arguments are judged before BreakKeyOff and before the setting is loaded. An empty one
    // outranks the count: {"", "abc"} gets the line for an empty password, not the one for two
    // words.
    EXPECT_EQ(FakeConsole.calls, std::vector<std::string>{"HideCommandLine"}) << c.args[0];
    ASSERT_EQ(Fake.messages.size(), 1u);
    EXPECT_EQ(Fake.messages[0].second, c.line);
  }
  // Where the tail comes whole as typed, its blanks make no empty word.
  for (const char* tail : {"", "   ", " abc "}) {
    SetUp();
    Fake.wholeTail = true;
    // A tail of blanks alone counts as no argument and leads to the setting, while " abc " gives
    // the password abc. The same blanks as a separate argument, " \t" above, are refused.
    EXPECT_EQ(Run({tail}, std::string(tail) == " abc " ? "abc\r" : "wodfen3\r"), kExitUnlocked) << '"' << tail << '"';
  }

  SetUp();
  FakeSetting.places = {{kSettingNotOwned, "", "oma"}};
  EXPECT_EQ(Run({}, "wodfen3\r"), kExitNoSetting);
  // The setting is read before BreakKeyOff, so a bad one is refused with the break keys untouched.
  EXPECT_EQ(FakeConsole.calls, (std::vector<std::string>{"HideCommandLine", "LoadPasswordSetting"}));
  EXPECT_EQ(SaidJoined(),
            "SALPO: salasanan asetus ei kelpaa eik\x84 salasanaa annettu, joten mit\x84\x84n ei "
            "lukittu. SALPO: asetustiedosto kuuluu toiselle k\x84ytt\x84j\x84lle: oma Anna salasana "
            "komentorivill\x84 tai aseta oma ohjelmalla asettaja.");

  SetUp();
  FakeSetting.places = {{kSettingNotOwned, "", "oma"}};
  EXPECT_EQ(Run({"abc"}, "abc\r"), kExitUnlocked) << "an argument needs no setting";

  // Where the system keeps the command line from the program, a word would
  // stay readable to others for the whole lock: it is refused, pointing to
  // the setting, and no word still locks with the setting.
  SetUp();
  FakeConsole.lineKept = true;
  EXPECT_EQ(Run({"abc"}, "abc\r"), kExitBadWord);
  EXPECT_EQ(FakeConsole.calls, std::vector<std::string>{"HideCommandLine"});
  EXPECT_EQ(SaidJoined(),
            "SALPO: t\x84\x84ll\x84 komentorivin sana n\x84kyy muille ohjelmille koko lukituksen "
            "ajan, joten mit\x84\x84n ei lukittu. Aseta salasana ohjelmalla asettaja ja k\x84ynnist\x84 "
            "SALPO ilman sanaa.");
  SetUp();
  FakeConsole.lineKept = true;
  EXPECT_EQ(Run({}, "wodfen3\r"), kExitUnlocked);

  SetUp();  // the fake system's 0xFF is a character that code page 437 lacks
  // The fake turns 0xFF into "?". Typing "a?b" shows that this replacement never becomes the
  // password, which would let a different word open the lock.
  EXPECT_EQ(Run({"a\xFF" "b"}, "a?b\r"), kExitBadWord);
  EXPECT_EQ(FakeConsole.calls, std::vector<std::string>{"HideCommandLine"});
  EXPECT_EQ(SaidJoined(),
            "SALPO: salasanassa on merkki, jota koodisivulla 437 ei ole, joten mit\x84\x84n ei lukittu.");
  // Joined, the text is 84 characters, too long for one line of 79.
  EXPECT_EQ(Fake.messages.size(), 2u) << "said on two lines of at most 79";
}
