// Lines for a person broken to fit an 80-column screen: at most 79
// characters a line, broken between words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/fake/fake.h"

// Sends text through Say and SayJoined and compares the lines that the fake platform recorded,
// each a pair of the number passed and the text. The lengths sit on both sides of the limit: 70 +
// 1 + 8 is 79 and fits, 70 + 1 + 9 is 80 and breaks.
TEST(Say, LongLinesBreakBetweenWords) {
  const std::string w70(70, 'a'), w79(79, 'b'), w100(100, 'c');
  const struct {
    std::string line;
    std::vector<std::string> shown;
    const char* why;
  } kCases[] = {
      {"", {""}, "an empty line stays one"},
      {w79, {w79}, "79 characters fit"},
      {w79 + "x", {w79, "x"}, "a word of 80 is broken where the line ends"},
      {w70 + " abcdefgh", {w70 + " abcdefgh"}, "79 with a blank fit"},
      {w70 + " abcdefghi", {w70, "abcdefghi"}, "80: the last word goes to the next line"},
      {w70 + "    abcdefghij", {w70, "abcdefghij"}, "the blanks at the break go"},
      {"ab " + w100, {"ab", w100.substr(0, 79), w100.substr(79)}, "a long word on its own lines"},
      {w79 + " " + w79 + " z", {w79, w79, "z"}, "three lines"},
  };
  for (const auto& c : kCases) {
    // Fake is shared, so without this the lines of earlier cases would be counted too.
    ResetFake();
    Say(2, c.line.c_str());
    std::vector<std::string> shown;
    for (const auto& m : Fake.messages) shown.push_back(m.second);
    EXPECT_EQ(shown, c.shown) << c.why;
  }
  ResetFake();
  // The pieces add up to 80 only when joined, and the second line must keep the number 1.
  SayJoined(1, w70.c_str(), " ", "abcdefghi");
  ASSERT_EQ(Fake.messages.size(), 2u) << "SayJoined breaks the same way";
  EXPECT_EQ(Fake.messages[1], (std::pair<int, std::string>(1, "abcdefghi")));
}
