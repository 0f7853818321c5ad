// Short strings, command-line words, the number forms and the variable
// lookup.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/query.h"
#include "platform/textstream.h"
#include "platform/words.h"
#include "tests/fake/fake.h"
#include "tests/platform/test_util.h"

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
    const char* why;
  } cases[] = {
      {{}, 0, "", "", "no arguments"},
      {{"?"}, 1, "?", "", "one word"},
      {{" \t? \t"}, 1, "?", "", "blanks and tabs around"},
      {{"a b"}, 2, "a", "b", "a quoted blank still separates"},
      {{"a", "", "b"}, 2, "a", "b", "an empty argument is no word"},
      {{"a\x01\x1f\x20" "b"}, 2, "a", "b", "control bytes separate"},
      {{"\x84!x"}, 1, "\x84!x", "", "bytes above 32 belong to the word"},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake.args = c.args;
    EXPECT_EQ(WordCount(), c.count) << c.why;
    Str255 w;
    Word(1, w);
    EXPECT_EQ(T(w), c.first) << c.why;
    Word(2, w);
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
}

TEST(EnvValue, LooksUpTheKeyByteForByte) {
  ResetFake();
  const std::string long40(40, 'V');
  Fake.environment = {"Path=lower", "PATHX=x", "PATH=C:\\DOS", "EMPTY=", "A=1=2",
                      std::string(31, 'V') + "=thirty-one"};
  struct {
    std::string name;
    const char* value;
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
  };
  for (const auto& c : cases) {
    Str255 out;
    EnvValue(S(c.name), out);
    EXPECT_EQ(T(out), c.value) << c.why;
  }
}

}  // namespace
