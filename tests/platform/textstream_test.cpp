// Text streams over the fake handles: when bytes are handed on, and what an
// error does.
#include <gtest/gtest.h>

#include "platform/system.h"
#include "platform/textstream.h"
#include "tests/fake/fake.h"

namespace {

// Runs text streams against the Fake record, which each test resets before it opens a stream, and
// compares the sizes of the requests with what was put in. This helper sends the output: 40
// characters and CR LF make 42 bytes a line, so seven lines give two requests of 128 and leave 38
// for the flush. The input tests fill Fake.input and read until AtEnd.
void WriteLines(TextStream& f, int lines) {
  for (int i = 0; i < lines; i++) {
    PutText(f, "0123456789012345678901234567890123456789");  // 40 bytes
    EndLine(f);
  }
}

TEST(TextStream, FileGetsBlocksOf128AndTheRestAtTheFlush) {
  ResetFake();
  TextStream f;
  OpenStdOutput(f);
  WriteLines(f, 7);  // 7 x 42 = 294 bytes
  EXPECT_EQ(Fake.writes, (std::vector<int>{128, 128}));
  FlushStream(f);
  EXPECT_EQ(Fake.writes, (std::vector<int>{128, 128, 38}));
  EXPECT_EQ(Fake.output.size(), 294u);
  EXPECT_EQ(Fake.output.substr(40, 2), "\r\n");
  EXPECT_EQ(Fake.output.find('\x1a'), std::string::npos);
}

TEST(TextStream, DeviceGetsEveryWriteStatement) {
  ResetFake();
  Fake.kind[1] = kHandleDevice;
  TextStream f;
  OpenStdOutput(f);
  WriteLines(f, 4);
  EXPECT_EQ(Fake.writes, (std::vector<int>{42, 42, 42, 42}));
  PutByte(f, 'a');
  EndWrite(f);
  EXPECT_EQ(Fake.writes.back(), 1);
}

TEST(TextStream, ErrorIsKeptAndLaterWritesDroppedUntilAsked) {
  ResetFake();
  Fake.failRequest = 0;
  Fake.failTake = 100;
  Fake.writeError = 101;
  TextStream f;
  OpenStdOutput(f);
  // The four lines are 168 bytes, so 40 are still to come when the first request fails. A second
  // request, here or at the flush, would mean that the kept error no longer stops output.
  WriteLines(f, 4);  // the first block of 128 finds room for 100
  EXPECT_EQ(Fake.writes, (std::vector<int>{128}));
  EXPECT_EQ(Fake.output.size(), 100u);
  FlushStream(f);
  EXPECT_EQ(Fake.writes.size(), 1u) << "nothing more is handed on";
  EXPECT_EQ(IoResult(f), 101);
  EXPECT_EQ(IoResult(f), 0) << "asking clears it";
}

TEST(TextStream, OpeningAHandleThatIsNotThereIsAnError) {
  ResetFake();
  Fake.openError = 6;
  TextStream f;
  OpenStdOutput(f);
  EXPECT_EQ(IoResult(f), 6);
}

TEST(TextStream, InputEndsAtTheFirst26WithoutReadingOn) {
  ResetFake();
  // The literal is in two pieces because a \x escape takes every hex digit after it, and C and D
  // are hex digits.
  Fake.input = std::string("AB\x1a" "CD") + std::string(300, 'x');
  TextStream f;
  OpenStdInput(f);
  std::string got;
  while (!AtEnd(f)) got += static_cast<char>(GetByte(f));
  EXPECT_EQ(got, "AB");
  EXPECT_TRUE(AtEnd(f));
  EXPECT_EQ(Fake.inputPos, 128u) << "one read request of 128";
}

TEST(TextStream, InputEndsWhenAReadDeliversNothingOrFails) {
  ResetFake();
  Fake.input = std::string(200, 'y');
  TextStream f;
  OpenStdInput(f);
  int n = 0;
  while (!AtEnd(f)) {
    GetByte(f);
    n++;
  }
  EXPECT_EQ(n, 200);
  ResetFake();
  Fake.readError = 5;
  OpenStdInput(f);
  EXPECT_TRUE(AtEnd(f));
}

}  // namespace
