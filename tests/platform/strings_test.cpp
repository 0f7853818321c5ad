// Short strings, command-line words, the number forms and the variable
// lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/query.h"
#include "platform/numbers.h"
#include "platform/textstream.h"
#include "platform/words.h"
#include "tests/fake/fake.h"
#include "tests/support/strings.h"

namespace {

TEST(ShortStr, KeepsTheFirstCharactersUpToItsCapacity) {
  ShortStr<5> s;
  StrAssignText(s, "abcdefg");
  EXPECT_EQ(T(s), "abcde");
  StrAppend(s, 'x');
  EXPECT_EQ(T(s), "abcde") << "appending to a full string changes nothing";
  ShortStr<40> a, b;
  StrAssignText(a, "ab");
  StrAssignText(b, "abc");
  EXPECT_FALSE(StrEqual(a, b));
  b.len = 2;
  EXPECT_TRUE(StrEqual(a, b));
}

TEST(Words, SplitAtRunsOfBytes0To32) {
  struct {
    std::vector<std::string> args;
    int count;
    const char* first;
    const char* second;
    bool exact;  // of the first word
    const char* why;
  } cases[] = {
      {{}, 0, "", "", true, "no arguments"},
      {{"?"}, 1, "?", "", true, "one word"},
      {{" \t? \t"}, 1, "?", "", true, "blanks and tabs around"},
      {{"a b"}, 2, "a", "b", true, "a quoted blank still separates"},
      {{"a", "", "b"}, 2, "a", "b", true, "an empty argument is no word"},
      {{"a\x01\x1f\x20" "b"}, 2, "a", "b", true, "control bytes separate"},
      {{"\x84!x"}, 1, "\x84!x", "", true, "bytes above 32 belong to the word"},
      {{"\xFF", "?"}, 2, "?", "?", false, "a character without a form is shown as ? but is not ?"},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake.args = c.args;
    EXPECT_EQ(WordCount(), c.count) << c.why;
    Str255 w;
    EXPECT_EQ(Word(1, w), c.exact) << c.why;
    EXPECT_EQ(T(w), c.first) << c.why;
    EXPECT_TRUE(Word(2, w)) << c.why;
    EXPECT_EQ(T(w), c.second) << c.why;
  }
}

static std::string Fixed1(double value) {
  DoubleBits bits;
  std::memcpy(&bits.bits, &value, sizeof value);
  char out[400];
  return std::string(out, static_cast<size_t>(FormatFixed1(bits, out)));
}

TEST(FormatFixed1, TwelveDigitsThenHalfUp) {
  struct {
    double value;
    const char* text;
  } cases[] = {
      {12.25, "12.3"},  {6.25, "6.3"},   {93.75, "93.8"},  {99.96, "100.0"},
      {0.0, "0.0"},     {-0.0, "0.0"},   {0.04, "0.0"},    {0.05, "0.1"},
      {0.5, "0.5"},     {1e-30, "0.0"},  {-12.25, "-12.3"}, {100.0, "100.0"},
      {36.9183, "36.9"}, {0.15, "0.2"},  {2.675, "2.7"},   {123456.78, "123456.8"},
      {1e20, "100000000000000000000.0"},
      // Twelve digits at every size: 2^70 is 1180591620717411303424.
      {0x1p70, "1180591620720000000000.0"}, {-0x1p70, "-1180591620720000000000.0"},
      {123456789012345678901.0, "123456789012000000000.0"},
      {9.99999999999995e16, "100000000000000000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fixed1(c.value), c.text) << c.value;
  EXPECT_EQ(Fixed1(NAN), "NaN");
  EXPECT_EQ(Fixed1(-INFINITY), "-Inf");
  EXPECT_EQ(Fixed1(-0.01), "0.0");
  EXPECT_EQ(Fixed1(DBL_MAX), "179769313486" + std::string(297, '0') + ".0");
}

// The percentage as the report once worked it out, in the processor's own
// double arithmetic: the reference for the whole-number form.
static double DoublePercent(int64_t part, int64_t whole) {
  return static_cast<double>(part) / static_cast<double>(whole) * 100;
}

static void ExpectSamePercent(int64_t part, int64_t whole) {
  const double want = DoublePercent(part, whole);
  const DoubleBits got = PercentOf(part, whole);
  double value;
  std::memcpy(&value, &got.bits, sizeof value);
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(value)) << part << " / " << whole;
    return;
  }
  uint64_t bits;
  std::memcpy(&bits, &want, sizeof bits);
  ASSERT_EQ(got.bits, bits) << part << " / " << whole << ": " << std::hexfloat << value << " for " << want;
}

TEST(PercentOf, TheReportsFiguresAsTheDoubleArithmeticGaveThem) {
  char out[400];
  struct {
    int64_t part, whole;
    const char* text;
  } cases[] = {
      {12345344, 33439744, "36.9"},  // the example report's drive
      {33439744 - 12345344, 33439744, "63.1"},
      {-1, -1, "100.0"},            // a drive that cannot be read
      {0, -1, "0.0"},               // its used share: -0 is written 0.0
      {33439744, 33439744, "100.0"}, {0, 33439744, "0.0"},
      {1, 16, "6.3"},  {15, 16, "93.8"},  // 6.25 and 93.75 round up
      {1, 3, "33.3"},  {2, 3, "66.7"},  {-5, 100, "-5.0"},
      {INT64_MAX, 1, "922337203685000000000.0"},
      {INT64_MIN, -1, "922337203685000000000.0"},
      {1, INT64_MAX, "0.0"},
      {0, 0, "NaN"},  {5, 0, "Inf"},  {-5, 0, "-Inf"},
  };
  for (const auto& c : cases) {
    ExpectSamePercent(c.part, c.whole);
    EXPECT_EQ(std::string(out, static_cast<size_t>(FormatFixed1(PercentOf(c.part, c.whole), out))), c.text)
        << c.part << " / " << c.whole;
  }
  // Drives of every size: whole numbers of every width, free shares near
  // the size and far below it, the figures of clusters and sectors.
  std::mt19937_64 random(1991);
  for (int i = 0; i < 400000; i++) {
    const int64_t whole = static_cast<int64_t>(random() >> (random() % 64));
    int64_t part;
    switch (i % 4) {
      case 0: part = whole == 0 ? 0 : static_cast<int64_t>(random() % static_cast<uint64_t>(whole)); break;
      case 1: part = whole - static_cast<int64_t>(random() % 1000); break;
      case 2: part = static_cast<int64_t>(random()); break;  // any sign and width
      default: {
        const int64_t cluster = static_cast<int64_t>(512 << (random() % 8));
        const int64_t clusters = static_cast<int64_t>(random() % 65536);
        part = cluster * static_cast<int64_t>(random() % (static_cast<uint64_t>(clusters) + 1));
        ExpectSamePercent(part, cluster * clusters);
        part = cluster * clusters - part;
        break;
      }
    }
    ExpectSamePercent(part, whole);
    ExpectSamePercent(part, -whole);
  }
}

// Adds one at digits[at] of a decimal numeral, carrying to the left; a
// carry out of the first digit puts a new "1" in front. Returns whether it
// did.
static bool AddOneAt(std::string& digits, int at) {
  for (int i = at; i >= 0; i--) {
    if (digits[static_cast<size_t>(i)] != '9') {
      digits[static_cast<size_t>(i)]++;
      return false;
    }
    digits[static_cast<size_t>(i)] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

// The reference the whole-number form is held against, worked out on the
// value's exact decimal digits (a double of 2^k times a 53-bit fraction has
// at most 53 - k decimals, and the C library's conversion gives them all):
// twelve significant digits, to nearest, an exact tie to the even digit;
// then one decimal, the second deciding, 5 or more rounding up.
static std::string ExactFixed1(double value) {
  if (std::isnan(value)) return "NaN";
  const std::string sign = value < 0 ? "-" : "";
  if (std::isinf(value)) return sign + "Inf";
  int k;
  std::frexp(value, &k);
  static char exact[1500];
  std::snprintf(exact, sizeof exact, "%.*f", std::clamp(53 - k, 1, 1074), std::fabs(value));
  std::string digits = exact;
  const size_t dot = digits.find('.');
  digits.erase(dot, 1);
  int point = static_cast<int>(dot);  // digits before the decimal point
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0.0";
  // Twelve significant digits; all after them become zeros.
  const size_t cut = first + 12;
  if (cut < digits.size()) {
    const char next = digits[cut];
    const bool more = digits.find_first_not_of('0', cut + 1) != std::string::npos;
    const bool up = next > '5' || (next == '5' && (more || (digits[cut - 1] - '0') % 2 == 1));
    std::fill(digits.begin() + static_cast<std::ptrdiff_t>(cut), digits.end(), '0');
    if (up && AddOneAt(digits, static_cast<int>(cut) - 1)) point++;
  }
  // One decimal: the second decides.
  digits.resize(static_cast<size_t>(point) + 2, '0');
  const bool up = digits[static_cast<size_t>(point) + 1] >= '5';
  digits.pop_back();
  if (up && AddOneAt(digits, point)) point++;
  std::string integer = digits.substr(0, static_cast<size_t>(point));
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (integer.empty()) integer = "0";
  const std::string text = integer + "." + digits[static_cast<size_t>(point)];
  return text == "0.0" ? text : sign + text;  // never "-0.0"
}

TEST(FormatFixed1, AgreesWithTheExactDecimalsOnEveryKindOfValue) {
  std::mt19937_64 random(1991);
  for (int i = 0; i < 200000; i++) {
    double v;
    const uint64_t bits = random();
    switch (i % 4) {
      case 0: std::memcpy(&v, &bits, sizeof v); break;           // any double at all
      case 1: v = static_cast<double>(bits % 2000001) / 20000 - 50; break;  // percentages
      case 2: v = static_cast<double>(bits % 1000000) / 1000 + 0.05; break;  // near ties
      default: v = std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(bits % 140) - 100);
    }
    ASSERT_EQ(Fixed1(v), ExactFixed1(v)) << std::hexfloat << v;
  }
  const double edges[] = {DBL_MAX, -DBL_MAX, DBL_MIN, 4.9e-324, 0.05, 0.049999999999999,
                          99.95, 99.949999999999, 9.99999999999995e16, 1e17, 123456789012.5};
  for (double v : edges) EXPECT_EQ(Fixed1(v), ExactFixed1(v)) << std::hexfloat << v;
}

TEST(EnvValue, LooksUpTheKeyByteForByte) {
  ResetFake();
  const std::string long40(40, 'V');
  Fake.environment = {"Path=lower", "PATHX=x", "PATH=C:\\DOS", "EMPTY=", "A=1=2",
                      std::string(31, 'V') + "=thirty-one", "LONG=" + std::string(300, 'v')};
  struct {
    std::string name;
    std::string value;
    const char* why;
  } cases[] = {
      {"PATH", "C:\\DOS", "the first entry whose start is the key"},
      {"path", "C:\\DOS", "a-z taken as A-Z"},
      {"Path", "C:\\DOS", "a stored lower-case name is found by no name"},
      {"PAT", "", "a shorter name is no match"},
      {"EMPTY", "", "empty value"},
      {"MISSING", "", "missing variable"},
      {"A", "1=2", "the rest after the first ="},
      {long40, "thirty-one", "a long name is cut to 31 characters"},
      {"\x84", "", "bytes above 127 unchanged"},
      {"LONG", std::string(255, 'v'), "a value is cut to 255 on its own, not with its name"},
  };
  for (const auto& c : cases) {
    Str255 out;
    EnvValue(S(c.name), out);
    EXPECT_EQ(T(out), c.value) << c.why;
  }
}

TEST(EnvValue, WhereTheSystemIgnoresCaseAStoredNameOfAnyCaseIsFound) {
  ResetFake();
  Fake.envNamesIgnoreCase = true;
  Fake.environment = {"PATHX=x", "Path=C:\\WINDOWS", "PATH=later", "ComSpec=cmd"};
  Str255 out;
  EnvValue(S("PATH"), out);
  EXPECT_EQ(T(out), "C:\\WINDOWS") << "the first entry whose name is PATH in any case";
  EnvValue(S("comspec"), out);
  EXPECT_EQ(T(out), "cmd");
  EnvValue(S("PAT"), out);
  EXPECT_EQ(T(out), "") << "still the whole name";
  EnvEntry(2, out);
  EXPECT_EQ(T(out), "Path=C:\\WINDOWS") << "entries are listed as stored";
}

}  // namespace
