/*
 * Checks the calendar helpers of CHistoryDate: adding days, inclusive ranges with a day limit and
 * month lengths. It also checks CHistoryDate as a date bar whose reader callback decides whether a
 * day can be shown. The bar moves only after the reader accepts the new day and keeps its date
 * when the read fails. It refuses invalid dates without reading, and refuses moves before any day
 * is shown.
 */
#include "HistoryDate.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HistoryDateTest, AddDaysCrossesMonthAndYearEnds) {
    struct Case {
        tagHistoryDate from;
        int days;
        tagHistoryDate to;
    };
    // Leap years follow the Gregorian rules: 2024 and 2000 have 29 February, 2100 does not. 31
    // January plus 30 days is 2 March in 2026.
    const Case cases[] = {
        {{2026, 12, 31}, 1, {2027, 1, 1}}, {{2027, 1, 1}, -1, {2026, 12, 31}},
        {{2024, 2, 28}, 1, {2024, 2, 29}}, {{2024, 3, 1}, -1, {2024, 2, 29}},
        {{2026, 3, 1}, -1, {2026, 2, 28}}, {{2100, 2, 28}, 1, {2100, 3, 1}},
        {{2000, 2, 28}, 1, {2000, 2, 29}}, {{2026, 4, 30}, 1, {2026, 5, 1}},
        {{2026, 1, 31}, 30, {2026, 3, 2}}, {{2026, 6, 15}, 0, {2026, 6, 15}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHistoryDate::AddDays(c.from, c.days), c.to)
            << c.from.nYear << "-" << c.from.nMonth << "-" << c.from.nDay << " + " << c.days;
}

TEST(HistoryDateTest, RangeHoldsBothEndsOrNothing) {
    // Ranges count both ends: 30 December to 2 January is 4 days, and all of 2024 is 366. One day
    // over the limit gives nothing.
    const auto days = CHistoryDate::Range({2025, 12, 30}, {2026, 1, 2}, 366);
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[1], (tagHistoryDate{2025, 12, 31}));
    EXPECT_EQ(days[2], (tagHistoryDate{2026, 1, 1}));
    EXPECT_EQ(CHistoryDate::Range({2026, 3, 1}, {2026, 3, 1}, 366).size(), 1u);
    EXPECT_EQ(CHistoryDate::Range({2024, 1, 1}, {2024, 12, 31}, 366).size(), 366u);
    EXPECT_TRUE(CHistoryDate::Range({2024, 1, 1}, {2025, 1, 1}, 366).empty());  // a day too many
    EXPECT_TRUE(CHistoryDate::Range({2026, 3, 2}, {2026, 3, 1}, 366).empty());  // inverted
    EXPECT_TRUE(CHistoryDate::Range({2026, 2, 30}, {2026, 3, 1}, 366).empty()); // invalid
}

TEST(HistoryDateTest, DaysInMonthFollowTheCalendar) {
    EXPECT_EQ(CHistoryDate::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(CHistoryDate::DaysInMonth(2026, 2), 28);
    EXPECT_EQ(CHistoryDate::DaysInMonth(2026, 4), 30);
    EXPECT_EQ(CHistoryDate::DaysInMonth(2026, 12), 31);
    // Months outside 1 to 12 give 0.
    EXPECT_EQ(CHistoryDate::DaysInMonth(2026, 0), 0);
    EXPECT_EQ(CHistoryDate::DaysInMonth(2026, 13), 0);
}

// The date bar over a day source whose answer the test chooses; it logs every day asked.
class HistoryDateBarTest : public ::testing::Test {
protected:
    HistoryDateBarTest() { CLocalClock::SetSource(&m_clock); }
    ~HistoryDateBarTest() override { CLocalClock::SetSource(nullptr); }

    // The clock reads 31 December 2026 at 23:00, so Today shows the year's last day and Next
    // crosses into 2027.
    CManualClock m_clock{tagLocalTime{2026, 12, 31, 23, 0, 0, 0, 4}};
    bool m_readable = true;
    std::vector<tagHistoryDate> m_asked;
    // Logs each day asked and answers with m_readable.
    CHistoryDate m_bar{[this](const tagHistoryDate& date) {
        m_asked.push_back(date);
        return m_readable;
    }};
};

TEST_F(HistoryDateBarTest, TodayThenNextOnLastDayOfYearShowsFirstOfJanuary) {
    ASSERT_TRUE(m_bar.Today());
    EXPECT_EQ(m_bar.Date(), (tagHistoryDate{2026, 12, 31}));
    ASSERT_TRUE(m_bar.Next());
    EXPECT_EQ(m_bar.Date(), (tagHistoryDate{2027, 1, 1}));
    ASSERT_TRUE(m_bar.Previous());
    ASSERT_TRUE(m_bar.Previous());
    EXPECT_EQ(m_bar.Date(), (tagHistoryDate{2026, 12, 30}));
    // Today, Next and the two Previous calls each asked the reader once.
    EXPECT_EQ(m_asked.size(), 4u);
}

TEST_F(HistoryDateBarTest, FailedShowKeepsThePreviousDate) {
    ASSERT_TRUE(m_bar.Show({2026, 3, 1}));
    m_readable = false;
    EXPECT_FALSE(m_bar.Previous());
    EXPECT_FALSE(m_bar.Next());
    EXPECT_FALSE(m_bar.Today());
    EXPECT_FALSE(m_bar.Show({2026, 5, 5}));
    EXPECT_EQ(m_bar.Date(), (tagHistoryDate{2026, 3, 1}));
    // The moves asked for the right days although none could be shown.
    ASSERT_EQ(m_asked.size(), 5u);
    // The failed moves left the date on 1 March, so Previous and Next asked for the days around
    // it. Today asked for the clock's 31 December.
    EXPECT_EQ(m_asked[1], (tagHistoryDate{2026, 2, 28}));
    EXPECT_EQ(m_asked[2], (tagHistoryDate{2026, 3, 2}));
    EXPECT_EQ(m_asked[3], (tagHistoryDate{2026, 12, 31}));
}

TEST_F(HistoryDateBarTest, InvalidDatesAreRefusedWithoutReading) {
    ASSERT_TRUE(m_bar.Show({2026, 2, 28}));
    // 29 February 2026, month 13, 31 April and day 0 are all invalid.
    for (const tagHistoryDate date : {tagHistoryDate{2026, 2, 29}, tagHistoryDate{2026, 13, 1},
                                      tagHistoryDate{2026, 4, 31}, tagHistoryDate{2026, 1, 0}})
        EXPECT_FALSE(m_bar.Show(date));
    EXPECT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_bar.Date(), (tagHistoryDate{2026, 2, 28}));
}

TEST(HistoryDateTest, MovesBeforeAnyDateIsShownAreRefused) {
    int asked = 0;
    // The reader accepts any day it is asked for, so these refusals come from there being no shown
    // date.
    CHistoryDate bar([&](const tagHistoryDate&) { return ++asked > 0; });
    EXPECT_FALSE(bar.Next());
    EXPECT_FALSE(bar.Previous());
    EXPECT_EQ(asked, 0);
}

} // namespace
