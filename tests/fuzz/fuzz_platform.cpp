// Fuzz target: the word splitter, the variable lookup, and the path search
// and expansion in both dialects. Nothing may crash or read or write past a
// buffer, and every result must keep to its rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "platform/query.h"
#include "platform/words.h"
#include "tests/fake/fake.h"
#include "tests/support/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string in(reinterpret_cast<const char*>(data + 1), size - 1);

  // Words: each found word lies inside the tail, holds no byte 0 to 32, and
  // there are exactly as many as counted.
  const int n = static_cast<int>(in.size());
  const uint8_t* tail = reinterpret_cast<const uint8_t*>(in.data());
  const int count = CountWordsIn(tail, n);
  for (int k = 1; k <= count + 1; k++) {
    int start = 0, len = 0;
    const bool found = FindWordIn(tail, n, k, &start, &len);
    if (found != (k <= count)) abort();
    if (!found) continue;
    if (start < 0 || len < 1 || start + len > n) abort();
    for (int i = start; i < start + len; i++)
      if (tail[i] <= 32) abort();
    if (start + len < n && tail[start + len] > 32) abort();
  }

  // The rest of the cases take their pieces from lines of the input.
  std::string parts[4];
  size_t at = 0;
  for (std::string& p : parts) {
    const size_t e = in.find('\n', at);
    p = in.substr(at, e == std::string::npos ? std::string::npos : e - at);
    at = e == std::string::npos ? in.size() : e + 1;
  }
  ResetFake();
  Fake.environment = {parts[0], parts[1], parts[2]};
  Fake.currentDrive = 1 + data[0] % 26;
  Fake.driveDirs = {{Fake.currentDrive, parts[2].substr(0, 255)}, {0, parts[2].substr(0, 255)}};
  Fake.files = {parts[0].substr(0, 255), parts[1].substr(0, 255)};

  Str255 out;
  EnvValue(S(parts[3]), out);
  if (out.len > 0) {  // a value is the rest of an entry after an "=", cut to 255
    bool inEntry = false;
    const std::string v(reinterpret_cast<char*>(out.text), out.len);
    for (std::string e : Fake.environment) {
      for (char& c : e)
        if (c == '\xFF') c = '?';  // the fake system's character without a form
      for (size_t at = e.find('='); at != std::string::npos; at = e.find('=', at + 1))
        inEntry |= e.compare(at + 1, 255, v) == 0;
    }
    if (!inEntry) abort();
  }

  const PathDialect& d = (data[0] & 1) != 0 ? kDosPaths : kPosixPaths;
  SysPath found;
  FindOnPathIn(d, FakeProbe, P(parts[3]), P(parts[1]), found);
  if (found.len > 0 &&
      Fake.files.count(std::string(reinterpret_cast<char*>(found.text), found.len)) == 0)
    abort();  // a hit is a name the probe said was a file
  ExpandPathIn(d, FakeProbe, P(parts[3]), found);
  if (found.len == 0 || found.len > d.longest) abort();  // at least the root, at most the longest
  ExpandPathIn(kDosPaths, FakeProbe, P(parts[0]), found);
  if (found.len < 3 || found.text[1] != ':') abort();
  return 0;
}
