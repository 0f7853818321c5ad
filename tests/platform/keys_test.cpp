// The POSIX console's key decoder: bytes typed at a terminal in one read,
// and the PC's key values they give.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/posix/posix.h"

namespace {

// Passes a string to DecodeTerminalKeys as a single read and collects the values it writes, which
// the table then compares with the expected ones. Taking the length from the string lets a typed
// NUL through. Plain keys give one value; extended keys give 0 and a second value, and 0, 0 marks
// input that is no known key.
std::vector<int> Keys(const std::string& typed) {
  uint8_t values[256];
  const int n = DecodeTerminalKeys(reinterpret_cast<const uint8_t*>(typed.data()),
                                   static_cast<int>(typed.size()), values, 256);
  return std::vector<int>(values, values + n);
}

TEST(KeyDecoder, Table) {
  // Must come before the first call of Keys. LC_ALL outranks LANG and LC_CTYPE, so the tester's
  // own locale cannot change the letters expected.
  setenv("LC_ALL", "C.UTF-8", 1);  // read at the first character decoded
  // A byte that cuts a sequence is not swallowed: in ESC [ 1 ; Enter the unfinished part gives 0,
  // 0 and Enter is then decoded afresh as 13. Escape alone or before Enter is 27, but before a
  // letter it means Alt, so ESC x gives 0, 45.
  struct {
    std::string typed;
    std::vector<int> values;
    const char* why;
  } const kCases[] = {
      {"aZ?\r", {'a', 'Z', '?', 13}, "plain characters, a real question mark, Enter"},
      {"\xc3\xa4\xc3\x85", {0x84, 0x8F}, "UTF-8 letters as code page 437"},
      {"\xe2\x82\xac" "a", {0, 0, 'a'}, "a character that code page 437 lacks"},
      {"\xe4\r", {0, 0, 13}, "a Latin-1 byte: no character, and Enter after it still counts"},
      {"\x7f", {8}, "the erase key is Backspace"},
      {std::string("\0", 1), {0, 3}, "Ctrl-@"},
      {"\x1b[A\x1bOB\x1b[D\x1bOC", {0, 72, 0, 80, 0, 75, 0, 77}, "arrows in both forms"},
      {"\x1b[15~\x1b[[A\x1bOP\x1b[24~", {0, 63, 0, 59, 0, 59, 0, 134}, "function keys"},
      {"\x1b[99~\x1b[1;5Z", {0, 0, 0, 0}, "sequences it does not know"},
      {"\x1bOM", {13}, "the keypad's Enter in application mode"},
      {"\x1b[\rabc\r", {0, 0, 13, 'a', 'b', 'c', 13}, "Enter cuts an unfinished ESC ["},
      {"\x1bO\r", {0, 0, 13}, "Enter cuts an unfinished ESC O"},
      {"\x1b[1;\r", {0, 0, 13}, "Enter cuts a sequence inside its numbers"},
      {"\x1b[\x1b[A", {0, 0, 0, 72}, "an Escape cuts it, and starts a key of its own"},
      {"\x1b[\xc3\xa4", {0, 0, 0x84}, "a letter cuts it and is a key of its own"},
      {"\x1b[", {0, 0}, "cut short by the end of the input"},
      {"\x1b", {27}, "a lone Escape"},
      {"\x1b\r", {27, 13}, "Escape, then Enter"},
      {"\x1bx\x1bQ", {0, 45, 0, 16}, "Alt with a letter"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Keys(c.typed), c.values) << c.why;
}

}  // namespace
