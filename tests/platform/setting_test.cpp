// The password setting's rules over the fake backend: which place counts,
// what a file must hold, the comparison and what is stored; and the hash
// line routines of the backends that compute the hash themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lock/settingtexts.h"
#include "platform/hashline.h"
#include "platform/setting.h"
#include "platform/system.h"
#include "tests/fake/fake.h"
#include "tests/fake/fake_setting.h"

namespace {

// Drives the load, match, store and fault-telling calls of the password setting through a fake
// system, then the hash line routines with salt and derivation functions passed in. A test sets
// FakeSetting's places and failures, calls the setting code, and reads the outcome from the return
// value, from FakeSetting's records and from the lines gathered in Fake.messages. These fakes and
// the loaded setting are shared state, so they are reset before each table case, and what Matches
// and FaultLine answer depends on the last load. The Pbkdf2Line tests use none of that state and
// need no fixture.
const std::string kHeader = "# SALPO: salasanan tiiviste (salpo-asetus)\n";

// The length goes along with the bytes, so a password with a byte 0 inside reaches the comparison
// whole.
bool Matches(const std::string& password) {
  return PasswordSettingMatches(reinterpret_cast<const uint8_t*>(password.data()),
                                static_cast<int>(password.size()));
}

// Returns 0 or the error code; after a success where names the file written.
int Store(const std::string& password, Str255& where) {
  return StorePasswordSetting(kSalpoSettingTexts, reinterpret_cast<const uint8_t*>(password.data()),
                              static_cast<int>(password.size()), where);
}

// The fault line said after the last load, or "" when none was said.
std::string FaultLine() {
  // Cleared first, so that the joined text is this fault alone; afterwards Fake.messages still
  // holds it, and callers look there for the stream it went to.
  Fake.messages.clear();
  SayPasswordSettingFault(kSalpoSettingTexts);
  return SaidJoined();
}

// Gives each test a fresh fake. The table tests also call SetUp themselves for each case, since a
// case would otherwise inherit the places, chunk size, errors and messages of the one before.
class Setting : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    ResetFakeSetting();
  }
  // Loads a user's file holding the text, before the shipped setting.
  bool LoadFile(const std::string& text) {
    // Only place 0 is replaced; the shipped setting stays at place 1, so a bad user's file that
    // fell through to it would show up as a load that succeeds.
    FakeSetting.places[0] = {kSettingOpen, text, "oma"};
    const bool loaded = LoadPasswordSetting();
    // Checked after failed loads as well as good ones: each way out of the load has to close the
    // file.
    EXPECT_EQ(FakeSetting.open, 0) << "the file is closed again";
    return loaded;
  }
};

// Only an absent file lets the search go on. Any other state of the first place settles the
// matter, even a fault, so asked stays {0} and the shipped password never quietly stands in for a
// user's own broken setting.
TEST_F(Setting, TheFirstPlaceThatHoldsAnythingIsTheSetting) {
  // Copied before the loop, where SetUp and then the case's own list replace the places.
  const FakePlace shipped = FakeSetting.places[1];
  const struct {
    std::vector<FakePlace> places;
    bool loads;
    std::vector<int> asked;
    std::string fault;
  } kCases[] = {
      {{{kSettingAbsent, "", "oma"}, shipped}, true, {0, 1}, ""},
      {{{kSettingOpen, FakeHash("OMA") + "\n", "oma"}, shipped}, true, {0}, ""},
      {{{kSettingNotOwned, "", "oma"}, shipped}, false, {0},
       "SALPO: asetustiedosto kuuluu toiselle k\x84ytt\x84j\x84lle: oma"},
      {{{kSettingFolderWritable, "", "/koti"}, shipped}, false, {0},
       "SALPO: muut voivat kirjoittaa asetuksen polulla olevaan kansioon: /koti"},
      {{{kSettingNoHome, "", ""}, shipped}, false, {0},
       "SALPO: k\x84ytt\x84j\x84n kotihakemistoa ei l\x94ydy, joten omaa asetusta ei voi etsi\x84."},
      {{{kSettingOpen, "WODFEN3\n", "oma"}, shipped}, false, {0},
       "SALPO: asetustiedoston tiiviste ei ole kokonainen tai sen menetelm\x84\x84 ei tunneta: oma"},
      {{{kSettingAbsent, "", "oma"}, {kSettingAbsent, "", "toimitettu"}}, false, {0, 1},
       "SALPO: asetusta ei l\x94ytynyt mist\x84\x84n."},
      {{{kSettingNoConfigFolder, "", "/xdg"}, shipped}, false, {0},
       "SALPO: ASETUKSET nime\x84\x84 kansion, jota ei ole: /xdg"},
      {{{kSettingFolderGroupWritable, "", "/koti"}, shipped}, false, {0},
       "SALPO: asetuksen polulla olevaan kansioon voivat kirjoittaa muutkin sen ryhm\x84n "
       "j\x84senet: /koti"},
  };
  for (const auto& c : kCases) {
    SetUp();
    FakeSetting.places = c.places;
    EXPECT_EQ(LoadPasswordSetting(), c.loads) << c.fault;
    EXPECT_EQ(FakeSetting.asked, c.asked) << c.fault;
    EXPECT_EQ(FaultLine(), c.fault);
    // WODFEN3 is the shipped setting's password. It may match only where the load succeeded by
    // passing an absent first place; in the second case the load succeeds too, but with the hash
    // of OMA.
    EXPECT_EQ(Matches("WODFEN3"), c.loads && c.places[0].state == kSettingAbsent) << c.fault;
    if (!c.loads) {
      // FaultLine has just cleared the messages and said the fault anew, so the first message is
      // the fault line.
      EXPECT_EQ(Fake.messages.at(0).first, 2) << "on standard error";
    }
  }
}

TEST_F(Setting, FileLines) {
  const std::string hash = FakeHash("OMA");
  std::string upper = hash;
  // Starts at the last '$', so only the digest changes case; the salt before it is text that goes
  // into the hash and must stay as it is.
  for (size_t i = upper.rfind('$'); i < upper.size(); i++) upper[i] = static_cast<char>(toupper(upper[i]));
  const std::string comments(40, '#');
  // Each line is 2 + 40 + 1 = 43 bytes, so the loop stops after 26 lines, at 1,118 bytes.
  std::string manyComments;
  while (manyComments.size() < 1100) manyComments += "# " + comments + "\n";
  // The 3 taken off are the '#' and the two line ends: 1 + (65536 - hash - 3) + 1, then the hash
  // and its line end, make 65,536 bytes exactly. The next case puts one more '#' in front to pass
  // the limit.
  const std::string bigComment = "#" + std::string(65536 - hash.size() - 3, 'x') + "\n";
  const struct {
    std::string text;
    SettingState state;
    const char* why;
  } kCases[] = {
      {kHeader + hash + "\n", kSettingOpen, "as stored"},
      {hash, kSettingOpen, "no line end"},
      {"\xEF\xBB\xBF" + hash + "\r\n", kSettingOpen, "a byte-order mark and CR LF"},
      {"\xEF\xBB\xBF# kommentti\r\n" + hash + "\r\n", kSettingOpen, "a byte-order mark before a comment"},
      {manyComments + hash + "\n", kSettingOpen, "over 1,023 bytes of comments first"},
      {bigComment + hash + "\n", kSettingOpen, "64 KiB in all"},
      {"#" + bigComment + hash + "\n", kSettingTooBig, "one byte over 64 KiB"},
      {kHeader + upper + "\n", kSettingOpen, "hex digits in upper case"},
      {"\n  \t\n  " + hash + " \t \r\n\n# loppu\n", kSettingOpen, "blank lines and blanks around"},
      {"", kSettingNoHash, "an empty file"},
      {kHeader + "\n   \n", kSettingNoHash, "comments and blanks only"},
      {"$fake$s4lt$\n", kSettingBadHash, "a salt alone"},
      {hash.substr(0, hash.size() - 1) + "\n", kSettingBadHash, "a cut hash"},
      {hash + "0\n", kSettingBadHash, "a hash one digit too long"},
      {"$fake$" + std::string(300, 's') + "$0123456789abcdef\n", kSettingBadHash, "a line of 300"},
      {hash + "\n" + FakeHash("MUU") + "\n", kSettingTwoHashes, "a second hash line"},
      {hash + "\nWODFEN3\n", kSettingTwoHashes, "a line after the hash"},
      {std::string("# \0\n", 4) + hash + "\n", kSettingZeroByte, "a byte 0 in a comment"},
      {"\xEF\xBB" + hash + "\n", kSettingBadHash, "two bytes of a byte-order mark are text"},
      {kHeader + hash + "\r\n\x1a", kSettingOpen, "Ctrl-Z after the last line, as copy con leaves"},
      {hash + "\x1a", kSettingOpen, "Ctrl-Z right after the hash"},
      {"\x1a" + hash + "\n", kSettingNoHash, "Ctrl-Z before everything"},
      {hash + "\r\n\x1a" + FakeHash("MUU") + std::string("\n\0", 2), kSettingOpen, "nothing after Ctrl-Z is read"},
      {"\xEF\xBB\xBF\x1a", kSettingNoHash, "Ctrl-Z right after a byte-order mark"},
  };
  for (const auto& c : kCases) {
    // One byte at a time splits the byte-order mark, CR LF and the hash itself between reads, so
    // the reader must carry its state over from one read to the next.
    for (int chunk : {1, 128}) {  // a read may give one byte at a time
      // Must come before chunk is set, since it resets the fake.
      SetUp();
      FakeSetting.chunk = chunk;
      const bool ok = c.state == kSettingOpen;
      EXPECT_EQ(LoadFile(c.text), ok) << c.why;
      EXPECT_EQ(Matches("OMA"), ok) << c.why;
      if (!ok) {
        // The fault has to name the file at its end, whichever rule the file broke.
        EXPECT_NE(FaultLine().find(": oma"), std::string::npos) << c.why;
      }
    }
  }
  SetUp();
  // The file's text is sound, so the failed read alone can be what refuses it.
  FakeSetting.readError = kErrGeneral;
  EXPECT_FALSE(LoadFile(kHeader + hash + "\n"));
  EXPECT_EQ(FaultLine(), "SALPO: asetusta ei voi lukea: oma");
}

TEST_F(Setting, ComparesTheWholeHashOfASoundPassword) {
  ASSERT_TRUE(LoadFile(FakeHash("OMA") + "\n"));
  EXPECT_TRUE(Matches("OMA"));
  // A shortened password, a lengthened one and one in another case.
  for (const std::string& wrong : {std::string("OM"), std::string("OMAA"), std::string("oma")})
    EXPECT_FALSE(Matches(wrong)) << wrong;
  // Taken after the wrong passwords above, which may be hashed; from here on the count must stand
  // still.
  const int before = FakeSetting.hashes;
  EXPECT_FALSE(Matches(""));
  // Cut at its byte 0 this would be OMA, the right password; the explicit length 4 keeps the zero
  // in the string.
  EXPECT_FALSE(Matches(std::string("OMA\0", 4)));
  EXPECT_FALSE(Matches(std::string("\0OMA", 4)));
  EXPECT_EQ(FakeSetting.hashes, before) << "neither is ever hashed";

  // A failed load leaves nothing loaded.
  EXPECT_FALSE(LoadFile("WODFEN3\n"));
  // The hash from the earlier good load is gone.
  EXPECT_FALSE(Matches("OMA"));
  // Neither the file's bare text nor the shipped setting, whose password this is, counts after the
  // failure.
  EXPECT_FALSE(Matches("WODFEN3"));
}

// How to mend a fault, for salpo-asetus to say of what it wrote.
TEST_F(Setting, MendNamesTheFaultsFileOrFolderAndTheCompanion) {
  // Ends every mend, whatever the fault.
  const std::string again = "Aseta salasana sitten uudelleen ohjelmalla asettaja.";
  const struct {
    SettingState state;
    std::string mend;
  } kCases[] = {
      {kSettingFolderWritable, "Korjaus: poista muilta kirjoitusoikeus kansioon, esimerkiksi chmod go-w /k"},
      {kSettingFolderGroupWritable, "Korjaus: poista muilta kirjoitusoikeus kansioon, esimerkiksi chmod go-w /k"},
      {kSettingGroupWritable, "Korjaus: poista muilta kirjoitusoikeus tiedostoon, esimerkiksi chmod go-w /k"},
      {kSettingLinkNowhere, "Korjaus: poista tai korjaa /k"},
      {kSettingUnreadable, "Korjaus: tarkista /k"},
  };
  for (const auto& c : kCases) {
    SetUp();
    // The one place is named /k, which serves as the file or the folder according to the state.
    FakeSetting.places = {{c.state, "", "/k"}};
    EXPECT_FALSE(LoadPasswordSetting());
    SayPasswordSettingMend(kSalpoSettingTexts);
    EXPECT_EQ(SaidJoined(), std::string(c.mend) + " " + again);
    for (const auto& m : Fake.messages) EXPECT_EQ(m.first, 2) << c.mend;
  }
  // With the fake reset the shipped setting loads, so there is no fault left to mend.
  SetUp();
  EXPECT_TRUE(LoadPasswordSetting());
  SayPasswordSettingMend(kSalpoSettingTexts);
  EXPECT_TRUE(Fake.messages.empty()) << "nothing to mend";
}

TEST_F(Setting, StoresTheHeaderAndOneHashLine) {
  Str255 where;
  // Ends in a byte above 7Fh, which must be hashed as it stands.
  const std::string password = "UUSI\x8E";
  ASSERT_EQ(Store(password, where), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(where.text), where.len), "oma");
  // The salt is n3w, the one a new hash takes, not the s4lt of the other hashes here.
  EXPECT_EQ(FakeSetting.replaced, kHeader + FakeHash(password, "n3w") + "\n");
  EXPECT_TRUE(Fake.messages.empty());
  ASSERT_TRUE(LoadFile(FakeSetting.replaced)) << "what is stored loads";
  EXPECT_TRUE(Matches(password));

  // Emptied so that anything a refused password wrote would show.
  FakeSetting.replaced.clear();
  for (const std::string& bad : {std::string(""), std::string("A\0B", 3)}) {
    EXPECT_NE(Store(bad, where), 0);
    EXPECT_EQ(FakeSetting.replaced, "") << "nothing replaced";
  }

  // Permissions are tightened and then the write fails: the caller gets the write's own error, and
  // the tightening is still told.
  FakeSetting.tighten = true;
  FakeSetting.replaceError = kErrDiskFull;
  EXPECT_EQ(Store("X", where), kErrDiskFull);
  ASSERT_FALSE(Fake.messages.empty());
  for (const auto& m : Fake.messages) EXPECT_EQ(m.first, 1) << "the tightening is said on standard output";
}

// The line routines that the Windows and DOS backends build their hash on,
// over a salt and a derivation of the test's own.
bool SaltOfAbs(uint8_t* salt) {
  for (int i = 0; i < kPbkdf2SaltBytes; i++) salt[i] = 0xAB;
  return true;
}
// Besides standing for a system with no salt to give, it shows that a line made like an old one
// never asks for a salt.
bool NoSalt(uint8_t*) { return false; }
// Every byte of the hash: the text's first byte ^ the rounds' low byte ^ the salt's byte.
bool XorDerive(const uint8_t* text, int, const uint8_t* salt, uint32_t rounds, uint8_t* hash) {
  // The salt's 16 bytes are used twice over to fill the 32 of the hash. The cast keeps only the
  // low byte of the rounds.
  for (int i = 0; i < kPbkdf2HashBytes; i++)
    hash[i] = static_cast<uint8_t>(text[0] ^ rounds ^ salt[i % kPbkdf2SaltBytes]);
  return true;
}
bool NoDerive(const uint8_t*, int, const uint8_t*, uint32_t, uint8_t*) { return false; }

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

// The line MakePbkdf2Line makes (200 rounds for a new one), or "" for none.
std::string NewLine(const std::string& text, const std::string* like, Pbkdf2Salt salt,
                    Pbkdf2Derive derive, int cap = kPbkdf2LineRoom) {
  char out[kPbkdf2LineRoom] = {};
  // A refusal must return 0, since n is used directly as the string's length. The buffer is of
  // full size whatever cap says, so a small cap tests the check alone.
  const int n = MakePbkdf2Line(reinterpret_cast<const uint8_t*>(text.data()),
                               static_cast<int>(text.size()), like ? like->c_str() : nullptr, 200,
                               salt, derive, out, cap);
  return std::string(out, static_cast<size_t>(n));
}

TEST(Pbkdf2Line, ANewLineTakesTheRoundsAndAFreshSaltAnOldLineItsOwn) {
  // 'A' is 41h, 200 is C8h: 41h ^ C8h ^ ABh = 22h.
  EXPECT_EQ(NewLine("A", nullptr, SaltOfAbs, XorDerive),
            "$pbkdf2-sha256$200$" + Repeat("ab", 16) + "$" + Repeat("22", 32));
  // The old line's rounds (3) and salt (12h), in either case of hex; no
  // fresh salt is asked for: 41h ^ 03h ^ 12h = 50h.
  const std::string like = "$pbkdf2-sha256$3$" + Repeat("12", 16) + "$" + Repeat("FF", 32);
  // NoSalt would make the line fail if it were called, and the 200 rounds passed in give way to
  // the old line's 3.
  EXPECT_EQ(NewLine("A", &like, NoSalt, XorDerive),
            "$pbkdf2-sha256$3$" + Repeat("12", 16) + "$" + Repeat("50", 32));

  // Well formed but for its 0 rounds, so that count alone makes it unusable.
  const std::string noRounds = "$pbkdf2-sha256$0$" + Repeat("12", 16) + "$" + Repeat("ff", 32);
  const struct {
    std::string text;
    const std::string* like;
    Pbkdf2Salt salt;
    Pbkdf2Derive derive;
    int cap;
    const char* why;
  } kNone[] = {
      {"", nullptr, SaltOfAbs, XorDerive, kPbkdf2LineRoom, "an empty password"},
      {"A", nullptr, SaltOfAbs, XorDerive, kPbkdf2LineRoom - 1, "too little room"},
      {"A", &noRounds, SaltOfAbs, XorDerive, kPbkdf2LineRoom, "an old line that is no line"},
      {"A", nullptr, NoSalt, XorDerive, kPbkdf2LineRoom, "no salt to be had"},
      {"A", nullptr, SaltOfAbs, NoDerive, kPbkdf2LineRoom, "the system cannot derive"},
  };
  for (const auto& c : kNone)
    EXPECT_EQ(NewLine(c.text, c.like, c.salt, c.derive, c.cap), "") << c.why;
}

TEST(Pbkdf2Line, AUsableLineIsBroughtIntoTheWrittenForm) {
  // A leading zero in the rounds and hex in mixed case are accepted but rewritten in place: 115
  // characters become 114, and n must come back as the new length.
  std::string line = "$pbkdf2-sha256$07$" + Repeat("AB", 16) + "$" + Repeat("Cd", 32);
  char buf[256] = {};
  line.copy(buf, line.size());
  int n = static_cast<int>(line.size());
  ASSERT_TRUE(Pbkdf2LineUsable(buf, &n));
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)),
            "$pbkdf2-sha256$7$" + Repeat("ab", 16) + "$" + Repeat("cd", 32));
  // A trailing blank, a digit too few and another method's name.
  for (const std::string& bad : {line + " ", line.substr(0, line.size() - 1),
                                 "$pbkdf2-sha512$7$" + Repeat("ab", 16) + "$" + Repeat("cd", 32)}) {
    char b[256] = {};
    bad.copy(b, bad.size());
    int m = static_cast<int>(bad.size());
    EXPECT_FALSE(Pbkdf2LineUsable(b, &m)) << bad;
  }
}

TEST(Pbkdf2Line, LineEndsBecomeCrLfWhileTheyFit) {
  // The text is 7 bytes with two line ends, so it grows to 9; a cap of 8 is one short. Empty text
  // fits even in no room, giving 0 and not -1.
  const struct {
    std::string text;
    int cap;
    int length;  // -1: does not fit
    std::string written;
  } kCases[] = {
      {"# a\n$h\n", 32, 9, "# a\r\n$h\r\n"},
      {"no end", 32, 6, "no end"},
      {"", 0, 0, ""},
      {"# a\n$h\n", 8, -1, ""},
  };
  for (const auto& c : kCases) {
    uint8_t out[32] = {};
    const int n = WithCrLf(reinterpret_cast<const uint8_t*>(c.text.data()),
                           static_cast<int>(c.text.size()), out, c.cap);
    EXPECT_EQ(n, c.length) << c.text;
    // After a refusal the content of out is not looked at.
    if (n >= 0) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(n)), c.written);
    }
  }
}

}  // namespace
