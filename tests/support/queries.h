// What the queries of every real backend answer on any machine, for the
// tests of a backend against its own system (tests/platform,
// tests/windows): the current drive's figures, the memory and the clock,
// each in its range.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/query.h"

inline void ExpectQueriesInRange() {
  const int64_t size = DiskSizeBytes(0), free = DiskFreeBytes(0);
  EXPECT_GT(size, 0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, size);
  EXPECT_GT(FreeMemory(), 0);
  EXPECT_LE(FreeMemory(), 655360);
  DateInfo d;
  ClockInfo c;
  GetDateAndClock(d, c);
  EXPECT_GE(d.year, 2024);
  EXPECT_GE(d.month, 1);
  EXPECT_LE(d.month, 12);
  EXPECT_GE(d.day, 1);
  EXPECT_LE(d.day, 31);
  EXPECT_LE(d.dayOfWeek, 6);
  EXPECT_LE(c.hour, 23);
  EXPECT_LE(c.minute, 59);
  EXPECT_LE(c.second, 59);
}
