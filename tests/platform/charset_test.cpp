// The code page 437 table against glibc's iconv, and the UTF-8 decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "tests/support/cp437.h"

namespace {

TEST(Cp437, EveryByteIsTheCharacterIconvGives) {
  for (int b = 0; b < 256; b++) {
    const std::optional<std::string> got = Convert("UTF-32LE", "CP437", std::string(1, static_cast<char>(b)));
    ASSERT_TRUE(got.has_value() && got->size() == 4) << b;
    uint32_t point = 0;
    std::memcpy(&point, got->data(), 4);
    EXPECT_EQ(Cp437Unicode[b], point) << "byte " << b;
    EXPECT_EQ(Cp437FromUnicode(point), b) << "and back, byte " << b;
  }
}

TEST(Cp437, Utf8RoundTripOfEveryByte) {
  uint8_t all[256], utf8[256 * 3], back[256];
  for (int b = 0; b < 256; b++) all[b] = static_cast<uint8_t>(b);
  const int n = Cp437ToUtf8(all, 256, utf8);
  int used = 0;
  ASSERT_EQ(Utf8ToCp437(utf8, n, back, 256, &used, false), 256);
  EXPECT_EQ(used, n);
  EXPECT_EQ(std::memcmp(all, back, 256), 0);
}

TEST(Cp437, Utf8DecodingOfOddInput) {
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
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.out) << c.why;
    EXPECT_EQ(used, c.used) << c.why;
  }
}

}  // namespace
