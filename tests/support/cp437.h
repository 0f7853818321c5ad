// glibc's iconv as the oracle for the tests' expected bytes: text between
// UTF-8 and code page 437 (or any character set iconv knows), so that the
// expected values are not taken from the code under test.
#pragma once
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

// bytes from the character set `from` in the set `to`; nothing when iconv
// does not know the pair (a test failure) or a byte has no character there.
inline std::optional<std::string> Convert(const char* to, const char* from,
                                          const std::string& bytes) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv knows no conversion from " << from << " to " << to;
    return std::nullopt;
  }
  std::string in = bytes;
  std::string out(in.size() * 4 + 4, '\0');  // UTF-32 takes 4 bytes a byte at most
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  const size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return std::nullopt;
  out.resize(out.size() - room);
  return out;
}

// UTF-8 text as code page 437 bytes; every character must have one.
inline std::string Cp437(const std::string& utf8) {
  const std::optional<std::string> out = Convert("CP437", "UTF-8", utf8);
  EXPECT_TRUE(out.has_value()) << "not all of it is in code page 437: " << utf8;
  return out.value_or("");
}

// UTF-8 text with "\n" line ends as the code page 437 bytes with CR LF that
// the programs write.
inline std::string Cp437Lines(const std::string& utf8) {
  std::string crlf;
  for (char c : utf8) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  return Cp437(crlf);
}
