#pragma once

#include <functional>
#include <vector>

// A calendar date of the history views.
struct tagHistoryDate {
    int nYear = 0;
    int nMonth = 0; // 1 to 12
    int nDay = 0;   // 1 to the month's length

    bool operator==(const tagHistoryDate&) const = default;
};

// The date bar of the history views: the shown date and its moves (today, previous and
// next day, a chosen date). Every move asks the view to show the new date and keeps the
// old one when that fails, so the bar never names a day whose rows are not shown.
class CHistoryDate {
public:
    // Shows the records of a date; false when they could not be read.
    using ShowDay = std::function<bool(const tagHistoryDate&)>;

    static bool IsLeapYear(int year);
    // Days of a month (0 for a month outside 1 to 12).
    static int DaysInMonth(int year, int month);
    static bool IsValid(const tagHistoryDate& date);
    // The date days later (earlier when negative), across month and year ends.
    static tagHistoryDate AddDays(tagHistoryDate date, int days);
    // The days from one date to another, both included; empty when a date is invalid, the
    // end lies before the start, or the range holds more than maxDays days.
    static std::vector<tagHistoryDate> Range(const tagHistoryDate& from, const tagHistoryDate& to,
                                             int maxDays);

    explicit CHistoryDate(ShowDay show) : m_show(std::move(show)) {}

    const tagHistoryDate& Date() const { return m_date; }
    // The local clock's date.
    bool Today();
    bool Previous() { return Show(AddDays(m_date, -1)); }
    bool Next() { return Show(AddDays(m_date, 1)); }
    // Shows a date; an invalid date, or one whose records cannot be read, leaves the kept
    // date as it was and returns false.
    bool Show(const tagHistoryDate& date);

private:
    ShowDay m_show;
    tagHistoryDate m_date;
};
