// The code page 437 table and the locale's sets against glibc's iconv, the
// UTF-8 decoder, and the set a locale's name gives.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/charsets.h"
#include "platform/cp437.h"
#include "tests/support/cp437.h"

namespace {

// Checks the converters in two ways. Byte sweeps compare all 256 values with what Convert gives
// for the same byte, and feed converted text to the opposite converter, so an error in one
// direction shows even when the output looks plausible. Tables of short cases then pin the exact
// output for malformed or unrepresentable input, where the converters put a question mark and go
// on. The decoders return the number of bytes written and report through a pointer how many input
// bytes they took.
TEST(Cp437, EveryByteIsTheCharacterIconvGives) {
  for (int b = 0; b < 256; b++) {
    // UTF-32LE gives four bytes for one character and no byte order mark, so the result can be
    // copied straight into an integer on a little-endian machine.
    const std::optional<std::string> got = Convert("UTF-32LE", "CP437", std::string(1, static_cast<char>(b)));
    ASSERT_TRUE(got.has_value() && got->size() == 4) << b;
    uint32_t point = 0;
    std::memcpy(&point, got->data(), 4);
    EXPECT_EQ(Cp437Unicode[b], point) << "byte " << b;
    // Holds for every byte only if no two bytes share a character: with a duplicate, the reverse
    // lookup could return just one of them.
    EXPECT_EQ(Cp437FromUnicode(point), b) << "and back, byte " << b;
  }
}

TEST(Cp437, Utf8RoundTripOfEveryByte) {
  // Three bytes of UTF-8 for each byte are enough, since no character of the code page lies above
  // U+FFFF; the box-drawing ones, such as U+2500, need all three.
  uint8_t all[256], utf8[256 * 3], back[256];
  for (int b = 0; b < 256; b++) all[b] = static_cast<uint8_t>(b);
  const int n = Cp437ToUtf8(all, 256, utf8);
  int used = 0;
  ASSERT_EQ(Utf8ToCp437(utf8, n, back, 256, &used, false), 256);
  EXPECT_EQ(used, n);
  EXPECT_EQ(std::memcmp(all, back, 256), 0);
}

TEST(Cp437, Utf8DecodingOfOddInput) {
  // One question mark may stand for several input bytes: E2 82 AC and E0 80 A4 each give one for
  // three bytes, while C0 A4 gives two. With partialOk, the lone C3 at the end is left unread, so
  // used is 1 and the caller can offer it again with the next bytes; without it the byte is taken
  // and used is 2.
  struct {
    std::string in;
    std::string out;
    bool partialOk;
    int used;
    const char* why;
  } cases[] = {
      {"p\xc3\xa4\xc3\xa4sy", "p\x84\x84sy", false, 7, "Finnish letters"},
      {"\xe2\x82\xac", "?", false, 3, "the euro sign has no code page 437 form"},
      {"\xf0\x9f\x98\x80!", "?!", false, 5, "nor has an emoji"},
      {"\x80" "a", "?a", false, 2, "a stray continuation byte"},
      {"\xc3" "a", "?a", false, 2, "a sequence cut short"},
      {"\xc0\xa4", "??", false, 2, "an overlong form"},
      {"\xe0\x80\xa4", "?", false, 3, "an overlong three-byte form"},
      {"a\xc3", "a", true, 1, "an unfinished character waits for more"},
      {"a\xc3", "a?", false, 2, "unless nothing more comes"},
  };
  for (const auto& c : cases) {
    uint8_t out[16];
    int used = 0;
    const int n = Utf8ToCp437(reinterpret_cast<const uint8_t*>(c.in.data()),
                              static_cast<int>(c.in.size()), out, 16, &used, c.partialOk);
    // The output has no terminator to rely on, so the string is built from the returned length.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.out) << c.why;
    EXPECT_EQ(used, c.used) << c.why;
  }
}

// Every byte of each 8-bit set is the character iconv gives it, or no
// character where iconv has none; code page 437 text goes to the set and
// back as iconv takes it.
TEST(Charsets, EveryByteIsTheCharacterIconvGives) {
  const struct {
    Charset set;
    const char* name;
  } sets[] = {{kSetLatin1, "ISO-8859-1"}, {kSetLatin9, "ISO-8859-15"}, {kSetCp437, "CP437"},
              {kSetCp850, "CP850"}, {kSetAscii, "ASCII"}};
  for (const auto& s : sets) {
    for (int b = 0; b < 256; b++) {
      const std::optional<std::string> got = Convert("UTF-32LE", s.name, std::string(1, static_cast<char>(b)));
      // Stays -1 when Convert refuses the byte, as for ASCII from 128 up, and SetUnicode must
      // return the same -1 for no character.
      int32_t point = -1;
      if (got.has_value() && got->size() == 4) std::memcpy(&point, got->data(), 4);
      EXPECT_EQ(SetUnicode(s.set, static_cast<uint8_t>(b)), point) << s.name << " byte " << b;
    }
    uint8_t all[256], out[256 * 3];
    for (int b = 0; b < 256; b++) all[b] = static_cast<uint8_t>(b);
    const int n = Cp437ToSet(s.set, all, 256, out);
    ASSERT_EQ(n, 256) << s.name;
    for (int b = 0; b < 256; b++) {
      // Converted one byte at a time, so that a character the set lacks fails alone and becomes
      // the question mark expected at that position.
      const std::optional<std::string> want = Convert(s.name, "CP437", std::string(1, static_cast<char>(b)));
      EXPECT_EQ(std::string(1, static_cast<char>(out[b])), want.value_or("?")) << s.name << " from " << b;
    }
    int used = 0;
    uint8_t back[256];
    ASSERT_EQ(SetToCp437(s.set, out, 256, back, 256, &used, false), 256);
    for (int b = 0; b < 256; b++) {
      // In ASCII, for example, byte 0x84 went out as a question mark and cannot come back. Byte 63
      // is a question mark itself, so it is still compared.
      if (out[b] == '?' && b != '?') continue;  // no form in the set
      EXPECT_EQ(back[b], b) << s.name << ": " << b << " and back";
    }
  }
}

TEST(Charsets, OddBytesOfASet) {
  struct {
    Charset set;
    std::string in, out;
    bool exact;
  } cases[] = {
      {kSetLatin1, "p\xe4\xe4sy", "p\x84\x84sy", true},
      {kSetLatin9, "\xa4 5", "? 5", false},  // the euro sign, which code page 437 lacks
      {kSetLatin1, "\x85", "?", false},      // a C1 control
      {kSetAscii, "a\xe4", "a?", false},
      {kSetCp850, "\x9b", "?", false},       // ø, which code page 437 lacks
  };
  for (const auto& c : cases) {
    uint8_t out[16];
    int used = 0;
    // Starts as true, so the cases that lose a character pass only if the call itself writes
    // false.
    bool exact = true;
    const int n = SetToCp437(c.set, reinterpret_cast<const uint8_t*>(c.in.data()),
                             static_cast<int>(c.in.size()), out, 16, &used, false, &exact);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.out) << c.in;
    EXPECT_EQ(exact, c.exact) << c.in;
  }
  // A control byte's glyph: in UTF-8, not in Latin-1.
  const uint8_t smile[] = {1};
  uint8_t shown[4];
  // The last argument asks for the glyph of a control byte: 1 becomes U+263A, three bytes in
  // UTF-8, which fit in shown. Latin-1 lacks that character, hence the question mark, and without
  // the argument the byte passes through as the control it is.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(shown), static_cast<size_t>(Cp437ToSet(kSetUtf8, smile, 1, shown, true))), "\u263a");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(shown), static_cast<size_t>(Cp437ToSet(kSetLatin1, smile, 1, shown, true))), "?");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(shown), static_cast<size_t>(Cp437ToSet(kSetLatin1, smile, 1, shown))), "\x01");
}

TEST(Charsets, TheSetOfALocaleName) {
  const struct {
    const char* locale;
    Charset set;
  } cases[] = {
      {"", kSetAscii},
      {"C", kSetAscii},
      {"POSIX", kSetAscii},
      {"C.UTF-8", kSetUtf8},
      {"C.utf8", kSetUtf8},
      {"fi_FI.UTF-8", kSetUtf8},
      {"fi_FI.UTF-8@euro", kSetUtf8},
      {"fi_FI", kSetLatin1},
      {"fi_FI@euro", kSetLatin9},
      {"sv_FI@euro", kSetLatin9},
      // Without a set, what glibc gives the name: a set known here, or
      // ASCII for one that is not (no Latin-1 bytes for a Cyrillic or Greek
      // terminal) and for a name glibc has no locale of.
      {"de_DE", kSetLatin1},
      {"gd_GB", kSetLatin9},
      {"hi_IN", kSetUtf8},
      {"sr_RS@latin", kSetUtf8},
      {"ru_RU", kSetAscii},
      {"el_GR", kSetAscii},
      {"el_GR@euro", kSetAscii},
      {"ja_JP", kSetAscii},
      {"pl_PL", kSetAscii},
      {"fi_F", kSetAscii},
      {"fi_FIN", kSetAscii},
      {"fi", kSetAscii},
      {"fi_FI.ISO-8859-1", kSetLatin1},
      {"fi_FI.iso88591", kSetLatin1},
      {"fi_FI.ISO_8859-1", kSetLatin1},
      {"fi_FI.ISO-8859-15", kSetLatin9},
      {"fi_FI.iso885915@euro", kSetLatin9},
      {"fi_FI.IBM437", kSetCp437},
      {"fi_FI.CP850", kSetCp850},
      {"en_US.ANSI_X3.4-1968", kSetAscii},
      {"ru_RU.KOI8-R", kSetAscii},
      {"fi_FI.UTF-16", kSetAscii},
      {"en_US.IBM037", kSetAscii},
      {"fi_FI.ISO-8859-15-and-a-much-longer-name", kSetAscii},
  };
  for (const auto& c : cases) EXPECT_EQ(LocaleCharset(c.locale), c.set) << c.locale;
}

}  // namespace
