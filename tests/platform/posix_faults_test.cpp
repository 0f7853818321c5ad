// The POSIX backend's queries when the system answers what it seldom does:
// a clock beyond any year the report can show, a file system with blocks
// of no size. The C library's time and statvfs are swapped at link time for
// ones that give the test's answer while a test asks for it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <time.h>

#include <cstdint>

#include "platform/query.h"

namespace {
bool FakeClock = false;
time_t Now = 0;
bool FakeDisk = false;
struct statvfs Disk = {};
}  // namespace

extern "C" time_t time(time_t* out) {
  timespec ts = {};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t t = FakeClock ? Now : ts.tv_sec;
  if (out != nullptr) *out = t;
  return t;
}

extern "C" int statvfs(const char* path, struct statvfs* out) {
  if (FakeDisk) {
    *out = Disk;
    return 0;
  }
  using Real = int (*)(const char*, struct statvfs*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "statvfs"));
  return real(path, out);
}

namespace {

TEST(PosixFaults, AClockBeyondTheYearsShownReadsAsNeverSet) {
  setenv("TZ", "UTC", 1);
  tzset();
  constexpr time_t kDay = 86400;
  const struct {
    time_t now;
    DateInfo date;
    ClockInfo clock;
    const char* why;
  } cases[] = {
      {0, {1970, 1, 1, 4}, {0, 0, 0}, "the start of the count, a Thursday"},
      {2 * kDay - 1, {1970, 1, 2, 5}, {23, 59, 59}, "the last second of a day"},
      // 65535-12-31 23:59:59 UTC, the last second a 16-bit year holds.
      {2005949145599, {65535, 12, 31, 2}, {23, 59, 59}, "the last year shown"},
      {2005949145600, {1980, 1, 1, 2}, {0, 0, 0}, "a year of 65,536, which would wrap to 0"},
      {INT64_MAX, {1980, 1, 1, 2}, {0, 0, 0}, "a clock the C library cannot break down"},
      {-62167219201, {1980, 1, 1, 2}, {0, 0, 0}, "a second before the year 0"},
  };
  for (const auto& c : cases) {
    FakeClock = true;
    Now = c.now;
    DateInfo date = {7, 7, 7, 7};
    ClockInfo clock = {7, 7, 7};
    GetDateAndClock(date, clock);
    FakeClock = false;
    EXPECT_EQ(date.year, c.date.year) << c.why;
    EXPECT_EQ(date.month, c.date.month) << c.why;
    EXPECT_EQ(date.day, c.date.day) << c.why;
    EXPECT_EQ(date.dayOfWeek, c.date.dayOfWeek) << c.why;
    EXPECT_EQ(clock.hour, c.clock.hour) << c.why;
    EXPECT_EQ(clock.minute, c.clock.minute) << c.why;
    EXPECT_EQ(clock.second, c.clock.second) << c.why;
  }
}

// A file system that answers blocks of no size (some network and FUSE file
// systems do) is a drive that cannot be read, not one of 0 bytes.
TEST(PosixFaults, BlocksOfNoSizeAreADriveThatCannotBeRead) {
  FakeDisk = true;
  Disk = {};
  Disk.f_blocks = 1000;
  Disk.f_bavail = 500;
  Disk.f_frsize = 0;
  Disk.f_bsize = 4096;
  EXPECT_EQ(DiskFreeBytes(0), -1);
  EXPECT_EQ(DiskSizeBytes(0), -1);
  Disk.f_frsize = 4096;
  EXPECT_EQ(DiskFreeBytes(0), 2048000);
  EXPECT_EQ(DiskSizeBytes(0), 4096000);
  FakeDisk = false;
}

}  // namespace
