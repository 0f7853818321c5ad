// Linked into every GoogleTest program (test_program): each test that
// skips (GTEST_SKIP) prints its reason on one line of its own,
// "SKIP: Suite.Test: reason", the form in which every skipping test of the
// tree gives its reason, so that test.sh collects them all with one grep.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The reason is kept as the skip is reported and printed as the test ends,
// with the test's name: the unit test's lock is held while a result is
// reported, so its current test is not asked for there.
class SkipLine : public testing::EmptyTestEventListener {
  std::string reason_;
  bool skipped_ = false;

  void OnTestStart(const testing::TestInfo&) override {
    reason_.clear();
    skipped_ = false;
  }
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.skipped() || skipped_) return;
    skipped_ = true;
    reason_ = result.message();
    for (char& c : reason_)
      if (c == '\n' || c == '\r') c = ' ';
    while (!reason_.empty() && reason_.back() == ' ') reason_.pop_back();
  }
  void OnTestEnd(const testing::TestInfo& test) override {
    if (!skipped_) return;
    std::printf("SKIP: %s.%s: %s\n", test.test_suite_name(), test.name(),
                reason_.empty() ? "(no reason given)" : reason_.c_str());
    std::fflush(stdout);
  }
};

const bool kAdded = (testing::UnitTest::GetInstance()->listeners().Append(new SkipLine), true);

}  // namespace
