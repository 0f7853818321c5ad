// Short strings, command-line words, the number forms and the variable
// lookup.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/query.h"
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
  };
  for (const auto& c : cases) {
    char out[400];
    const int n = FormatFixed1(c.value, out);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.text) << c.value;
  }
  char out[400];
  EXPECT_EQ(std::string(out, static_cast<size_t>(FormatFixed1(NAN, out))), "NaN");
  EXPECT_EQ(std::string(out, static_cast<size_t>(FormatFixed1(-INFINITY, out))), "-Inf");
  EXPECT_EQ(std::string(out, static_cast<size_t>(FormatFixed1(-0.01, out))), "0.0");
}

// The form the numbers had when they were made by the C library's own
// conversion: the reference that the whole-number form is held against.
static std::string LibraryFixed1(double value) {
  if (std::isnan(value)) return "NaN";
  std::string sign = value < 0 ? "-" : "";
  if (std::isinf(value)) return sign + "Inf";
  if (value == 0) return "0.0";
  char sci[32];
  std::snprintf(sci, sizeof sci, "%.11e", std::fabs(value));
  uint64_t m = 0;
  for (const char* s = sci; *s != 'e'; s++)
    if (*s != '.') m = m * 10 + static_cast<uint64_t>(*s - '0');
  const int e = std::atoi(sci + 14);
  char text[400];
  if (e > 16) {
    std::snprintf(text, sizeof text, "%.1f", std::fabs(value));
    return sign + text;
  }
  uint64_t tenths = 0;
  if (e - 10 >= 0) {
    tenths = m;
    for (int i = 0; i < e - 10; i++) tenths *= 10;
  } else if (10 - e <= 12) {
    uint64_t p = 1;
    for (int i = 0; i < 10 - e; i++) p *= 10;
    tenths = (m + p / 2) / p;
  }
  if (tenths == 0) return "0.0";  // never "-0.0"
  std::snprintf(text, sizeof text, "%llu.%llu", static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10));
  return sign + text;
}

static std::string Fixed1(double value) {
  char out[400];
  return std::string(out, static_cast<size_t>(FormatFixed1(value, out)));
}

TEST(FormatFixed1, AgreesWithTheLibraryConversionOnEveryKindOfValue) {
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
    ASSERT_EQ(Fixed1(v), LibraryFixed1(v)) << std::hexfloat << v;
  }
  const double edges[] = {DBL_MAX, -DBL_MAX, DBL_MIN, 4.9e-324, 0.05, 0.049999999999999,
                          99.95, 99.949999999999, 9.99999999999995e16, 1e17, 123456789012.5};
  for (double v : edges) EXPECT_EQ(Fixed1(v), LibraryFixed1(v)) << std::hexfloat << v;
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
