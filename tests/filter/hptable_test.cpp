// The translation table against glibc's own character sets: a byte that
// keeps its character must be the same character in HP Roman-8 as in code
// page 437.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "filter/hptable.h"
#include "tests/support/cp437.h"

// One byte in the named character set as UTF-8, or "" when it has none.
static std::string Character(const char* charset, uint8_t byte) {
  return Convert("UTF-8", charset, std::string(1, static_cast<char>(byte))).value_or("");
}

class HpTableTest : public ::testing::Test {
 protected:
  void SetUp() override { InitHpTable(); }
};

// The letters and signs that the printer has too.
static const uint8_t kKept[] = {129, 132, 134, 142, 143, 145, 146, 148, 153, 154,
                                155, 156, 171, 172, 174, 175, 237, 241, 248, 254};

TEST_F(HpTableTest, TranslatedBytesKeepTheirCharacter) {
  for (const uint8_t b : kKept) {
    const uint8_t to = HpTable[b];
    ASSERT_GE(to, 128) << int{b};
    const std::string want = Character("CP437", static_cast<uint8_t>(b));
    const std::string got = Character("HP-ROMAN8", to);
    ASSERT_FALSE(got.empty()) << int{b} << " -> " << int{to};
    if (b == 156) {
      EXPECT_EQ(got, "\u20A4") << "the pound sign prints as the lira sign";
    } else if (b == 237) {
      EXPECT_EQ(want, "\u03C6");
      EXPECT_EQ(got, "\u00F8") << "phi prints as o with a stroke";
    } else {
      EXPECT_EQ(got, want) << int{b} << " -> " << int{to};
    }
  }
  EXPECT_EQ(std::count_if(HpTable + 128, HpTable + 256, [](uint8_t v) { return v >= 128; }), 20);
}

TEST_F(HpTableTest, StraightBoxLinesBecomeAscii) {
  EXPECT_EQ(HpTable[179], '|');  // single vertical
  EXPECT_EQ(HpTable[186], '|');  // double vertical
  EXPECT_EQ(HpTable[196], '-');  // single horizontal
  EXPECT_EQ(HpTable[205], '=');  // double horizontal
}

TEST_F(HpTableTest, EveryOtherHighByteIsABlank) {
  int blanks = 0;
  for (int b = 128; b < 256; b++) {
    const bool listed = HpTable[b] >= 128 || b == 179 || b == 186 || b == 196 || b == 205;
    if (!listed) {
      EXPECT_EQ(HpTable[b], ' ') << b;
      blanks++;
    }
  }
  EXPECT_EQ(blanks, 104);
  EXPECT_EQ(HpTable[130], ' ') << "e acute exists in Roman-8 but is not translated";
  EXPECT_EQ(HpTable[255], ' ');
}

TEST_F(HpTableTest, LowBytesAreTheirOwn) {
  for (int b = 0; b < 128; b++) EXPECT_EQ(HpTable[b], b);
}

TEST_F(HpTableTest, FillingAgainGivesTheSameTable) {
  uint8_t first[256];
  std::copy(HpTable, HpTable + 256, first);
  HpTable[65] = 0;
  InitHpTable();
  EXPECT_TRUE(std::equal(first, first + 256, HpTable));
}
