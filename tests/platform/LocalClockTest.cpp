/*
 * Checks CLocalClock's count of milliseconds since local midnight and its replaceable time source,
 * using CManualClock as a clock that moves only when it is advanced.
 */
#include "LocalClock.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalClockTest, MillisecondOfDayCountsFromLocalMidnight) {
    EXPECT_EQ(CLocalClock::MillisecondOfDay(tagLocalTime{2026, 1, 1, 0, 0, 0, 0, 4}), 0u);
    // 13:27:24.512 gives ((13*60+27)*60+24)*1000+512 = 48,444,512.
    EXPECT_EQ(CLocalClock::MillisecondOfDay(tagLocalTime{2026, 1, 1, 13, 27, 24, 512, 4}),
              ((13u * 60 + 27) * 60 + 24) * 1000 + 512);
    EXPECT_EQ(CLocalClock::MillisecondOfDay(tagLocalTime{2026, 1, 1, 23, 59, 59, 999, 4}),
              CLocalClock::kMillisecondsPerDay - 1);
}

// The manual clock starts ten milliseconds before midnight at the end of a year. Advancing it 20
// ms must carry into the next day, month and year, and the weekday goes from 4 to 5. The time is
// taken before SetSource(nullptr) brings back the system clock, which is checked at the end.
TEST(LocalClockTest, InstalledSourceReplacesSystemTimeUntilRemoved) {
    CManualClock clock(tagLocalTime{2026, 12, 31, 23, 59, 59, 990, 4});
    CLocalClock::SetSource(&clock);
    EXPECT_EQ(CLocalClock::MillisecondOfDay(), CLocalClock::kMillisecondsPerDay - 10);
    clock.AdvanceMs(20);
    const tagLocalTime t = CLocalClock::Now();
    CLocalClock::SetSource(nullptr);

    EXPECT_EQ(CLocalClock::MillisecondOfDay(t), 10u);
    EXPECT_EQ(t.nYear, 2027);
    EXPECT_EQ(t.nMonth, 1);
    EXPECT_EQ(t.nDay, 1);
    EXPECT_EQ(t.nDayOfWeek, 5); // 1 January 2027 is a Friday

    const tagLocalTime system = CLocalClock::Now();
    EXPECT_GE(system.nYear, 2024);
    EXPECT_LT(CLocalClock::MillisecondOfDay(system), CLocalClock::kMillisecondsPerDay);
}

// 3,600,000 ms is one hour and 61,001 ms is 1 min 1 s 1 ms. So from 23:00 the clock crosses
// midnight into the leap day and shows 00:01:01.001.
TEST(LocalClockTest, ManualClockCarriesIntoLeapDay) {
    CManualClock clock(tagLocalTime{2028, 2, 28, 23, 0, 0, 0, 1});
    clock.AdvanceMs(3'600'000ull + 61'001);
    const tagLocalTime t = clock.Now();
    EXPECT_EQ(t.nMonth, 2);
    EXPECT_EQ(t.nDay, 29);
    EXPECT_EQ(t.nHour, 0);
    EXPECT_EQ(t.nMinute, 1);
    EXPECT_EQ(t.nSecond, 1);
    EXPECT_EQ(t.nMillisecond, 1);
}

} // namespace
