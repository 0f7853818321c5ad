// The filter's requests and failures over the fake system: what each read
// takes, the size of every write, and where a failure stops it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/hptable.h"
#include "filter/lasu.h"
#include "platform/system.h"
#include "platform/textstream.h"
#include "tests/fake/fake.h"

static std::string Repeat(const std::string& piece, size_t n) {
  std::string s;
  while (s.size() < n) s += piece;
  s.resize(n);
  return s;
}

struct RequestCase {
  const char* why;
  uint8_t kind;        // of standard output
  std::string input;
  int failRequest;     // the write request (from 0) that fails; -1 none
  int writeError;
  int exitCode;
  std::vector<int> writes;  // to standard output, in order
  size_t taken;        // input bytes that read requests delivered
};

static const std::string kText = Repeat("abc\r\n", 300);

static const RequestCase kRequests[] = {
    {"to a file in blocks of 128 and the rest at the flush", kHandleRegular, kText, -1, 0,
     0, {128, 128, 44}, 300},
    {"to a pipe the same", 0, kText, -1, 0, 0, {128, 128, 44}, 300},
    {"to a device every byte alone", kHandleDevice, "ab\r\n", -1, 0, 0, {1, 1, 1, 1}, 4},
    {"byte 26 ends the input with no further read", kHandleRegular,
     std::string("0123456789\x1a", 11) + Repeat("x", 989), -1, 0, 0, {10}, 128},
    {"empty input, no write at all", kHandleRegular, "", -1, 0, 0, {}, 0},
    {"a full disk stops the filter at the failed block", kHandleRegular, Repeat("x", 10000), 1,
     101, 101, {128, 128}, 256},
    {"a closed pipe stops it at the first block", 0, Repeat("x", 10000), 0, 109, 109, {128}, 128},
    {"a printer not ready stops it at that byte", kHandleDevice, Repeat("x", 10000), 5, 152, 152,
     {1, 1, 1, 1, 1, 1}, 128},
    {"a full disk at the flush", kHandleRegular, Repeat("x", 100), 0, 101, 101, {100}, 100},
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.why; }

class FilterRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(FilterRequests, WritesAndReads) {
  const RequestCase& c = GetParam();
  ResetFake();
  Fake.kind[1] = c.kind;
  Fake.input = c.input;
  Fake.failRequest = c.failRequest;
  Fake.writeError = c.writeError;
  EXPECT_EQ(RunToExit(Lasu), c.exitCode) << c.why;
  // A failure says so in one line on standard error.
  EXPECT_EQ(Fake.messages.size(), c.exitCode != 0 ? 1u : 0u) << c.why;
  EXPECT_EQ(Fake.writes, c.writes) << c.why;
  EXPECT_EQ(Fake.inputPos, c.taken) << c.why;
  ASSERT_FALSE(Fake.calls.empty());
  EXPECT_EQ(Fake.calls.front(), "TakeOverBreaks") << "breaks are taken over before any request";
}

INSTANTIATE_TEST_SUITE_P(Lasu, FilterRequests, ::testing::ValuesIn(kRequests));

// A refused read stops the filter as a refused write does: what came before
// it is written, then one line and the error number.
struct ReadFailureCase {
  const char* why;
  uint8_t kind;        // of standard output
  size_t failAt;       // input delivered before the reads fail
  int readError;
  std::string output;
};

static const ReadFailureCase kReadFailures[] = {
    {"refused at once (a directory)", kHandleRegular, 0, 5, ""},
    {"a read fault after 300 bytes: they are written", kHandleRegular, 300, 161, Repeat("x", 300)},
    {"the same to a device", kHandleDevice, 3, 161, "xxx"},
};

TEST(LasuFake, RefusedReadStopsAfterWritingWhatCameBefore) {
  for (const ReadFailureCase& c : kReadFailures) {
    ResetFake();
    Fake.kind[1] = c.kind;
    Fake.input = Repeat("x", 1000);
    Fake.readError = c.readError;
    Fake.readFailAt = c.failAt;
    EXPECT_EQ(RunToExit(Lasu), c.readError) << c.why;
    EXPECT_EQ(Fake.output, c.output) << c.why;
    ASSERT_EQ(Fake.messages.size(), 1u) << c.why;
    EXPECT_EQ(Fake.messages[0].first, 2) << c.why;
    EXPECT_EQ(Fake.messages[0].second.rfind("LASU: luku keskeytyi, virhe ", 0), 0u)
        << c.why << ": " << Fake.messages[0].second;
  }
}

// Standard output that cannot be opened: the error, and not a byte read,
// with or without the help asked.
TEST(LasuFake, UnusableOutputReadsNothing) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"?"}}) {
    ResetFake();
    Fake.args = args;
    Fake.input = "abc";
    Fake.openError = 6;
    EXPECT_EQ(RunToExit(Lasu), 6);
    EXPECT_EQ(Fake.inputPos, 0u);
    ASSERT_EQ(Fake.messages.size(), 1u);
    EXPECT_EQ(Fake.messages[0].second, "LASU: tulostus keskeytyi, virhe 6: tiedostokahva ei kelpaa");
  }
}

TEST(LasuFakeHelp, OneRequestPerLineToADeviceAndNoInputRead) {
  ResetFake();
  Fake.args = {"?"};
  Fake.kind[1] = kHandleDevice;
  Fake.input = "never read";
  EXPECT_EQ(RunToExit(Lasu), 0);
  EXPECT_EQ(Fake.writes.size(), 23u);
  EXPECT_EQ(Fake.inputPos, 0u);
  size_t at = 0;
  for (const int n : Fake.writes) {
    EXPECT_EQ(Fake.output.substr(at + static_cast<size_t>(n) - 2, 2), "\r\n");
    at += static_cast<size_t>(n);
  }
}

TEST(LasuFakeHelp, FailedWriteDropsTheRestAndEndsWithTheError) {
  ResetFake();
  Fake.args = {"?"};
  Fake.kind[1] = kHandleDevice;
  Fake.failRequest = 2;
  Fake.writeError = 152;
  EXPECT_EQ(RunToExit(Lasu), 152);
  EXPECT_EQ(Fake.writes.size(), 3u) << "no request after the failed one";
  ASSERT_EQ(Fake.messages.size(), 1u);
  EXPECT_EQ(Fake.messages[0].second, "LASU: tulostus keskeytyi, virhe 152: laite ei ole valmis");
}

// A printer or disk that fails with a critical error: each error that a
// device's write can give is named, out of paper too.
TEST(LasuFake, EveryCriticalErrorOfADeviceIsNamed) {
  const struct {
    int err;
    const char* name;
  } cases[] = {
      {150, "levy on kirjoitussuojattu"},  {152, "laite ei ole valmis"},
      {159, "kirjoittimen paperi on loppunut"}, {160, "kirjoitusvirhe laitteessa"},
      {161, "lukuvirhe laitteessa"},       {162, "yleinen virhe"},
      {155, "tuntematon virhe"},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake.input = "abc";
    Fake.kind[1] = kHandleDevice;
    Fake.failRequest = 0;
    Fake.writeError = c.err;
    EXPECT_EQ(RunToExit(Lasu), c.err);
    ASSERT_EQ(Fake.messages.size(), 1u) << c.err;
    EXPECT_EQ(Fake.messages[0].second,
              "LASU: tulostus keskeytyi, virhe " + std::to_string(c.err) + ": " + c.name);
  }
}

// The filter hands whole runs of bytes through the table at once. It must
// give exactly what taking and putting the bytes one at a time gives: the
// same bytes, the same write requests and the same input taken, wherever
// the byte 26, the block ends and a failure fall.
struct PlainResult {
  std::string output;
  std::vector<int> writes;
  size_t taken;
};

static PlainResult OneByteAtATime() {
  TextStream in, out;
  OpenStdInput(in);
  OpenStdOutput(out);
  InitHpTable();
  while (out.result == 0 && !AtEnd(in)) PutByte(out, HpTable[GetByte(in)]);
  FlushStream(out);
  return {Fake.output, Fake.writes, Fake.inputPos};
}

TEST(LasuFake, RunsThroughTheTableGiveWhatSingleBytesGive) {
  std::string allBytes;
  for (int b = 0; b < 256; b++)
    if (b != 26) allBytes += static_cast<char>(b);
  const struct {
    std::string input;
    uint8_t kind;
    int failRequest;
    const char* why;
  } cases[] = {
      {"", kHandleRegular, -1, "nothing"},
      {Repeat(allBytes, 1000), kHandleRegular, -1, "every byte but 26, blocks out of step with reads"},
      {Repeat("x", 127), 0, -1, "one short of a block"},
      {Repeat("x", 128), 0, -1, "exactly a block"},
      {Repeat("x", 129), 0, -1, "one past a block"},
      {Repeat("y", 127) + "\x1a" + "zz", kHandleRegular, -1, "26 at the end of the first read"},
      {Repeat("y", 128) + "\x1a", kHandleRegular, -1, "26 at the start of the second read"},
      {Repeat("y", 300) + "\x1a\x1a", kHandleRegular, -1, "two 26 in a row"},
      {Repeat(allBytes, 2000), kHandleRegular, 3, "a failure in the middle"},
      {Repeat("x", 100), kHandleRegular, 0, "a failure at the flush"},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake.input = c.input;
    Fake.kind[1] = c.kind;
    Fake.failRequest = c.failRequest;
    const PlainResult plain = OneByteAtATime();
    ResetFake();
    Fake.input = c.input;
    Fake.kind[1] = c.kind;
    Fake.failRequest = c.failRequest;
    RunToExit(Lasu);
    EXPECT_EQ(Fake.output, plain.output) << c.why;
    EXPECT_EQ(Fake.writes, plain.writes) << c.why;
    EXPECT_EQ(Fake.inputPos, plain.taken) << c.why;
  }
}
