/*
 * Calendar arithmetic for the history date bar, plus the bar's kept date. Show only keeps a date
 * once it is valid and the view's callback has shown it. Today, Previous and Next all go through
 * Show.
 */
#include "HistoryDate.h"

#include "LocalClock.h"

bool CHistoryDate::IsLeapYear(int year) {
    // For example 2024 and 2000 are leap years, but 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int CHistoryDate::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool CHistoryDate::IsValid(const tagHistoryDate& date) {
    // A month outside 1 to 12 fails here because DaysInMonth returns 0.
    return date.nYear >= 1 && date.nDay >= 1 && date.nDay <= DaysInMonth(date.nYear, date.nMonth);
}

tagHistoryDate CHistoryDate::AddDays(tagHistoryDate date, int days) {
    // An invalid date is returned unchanged, whatever days is.
    if (!IsValid(date))
        return date;
    // The date moves one day per step, so the work grows with the size of days.
    for (; days > 0; --days) {
        if (++date.nDay > DaysInMonth(date.nYear, date.nMonth)) {
            date.nDay = 1;
            if (++date.nMonth > 12) {
                date.nMonth = 1;
                ++date.nYear;
            }
        }
    }
    for (; days < 0; ++days) {
        if (--date.nDay < 1) {
            if (--date.nMonth < 1) {
                date.nMonth = 12;
                --date.nYear;
            }
            // The day is set after the month steps back, so 1 March 2024 minus one day gives 29
            // February.
            date.nDay = DaysInMonth(date.nYear, date.nMonth);
        }
    }
    return date;
}

std::vector<tagHistoryDate> CHistoryDate::Range(const tagHistoryDate& from,
                                                const tagHistoryDate& to, int maxDays) {
    std::vector<tagHistoryDate> days;
    if (!IsValid(from) || !IsValid(to))
        return days;
    // The walk stops after maxDays dates. An end before the start is therefore never reached and
    // the range comes back empty.
    for (tagHistoryDate day = from; static_cast<int>(days.size()) < maxDays;
         day = AddDays(day, 1)) {
        days.push_back(day);
        if (day == to)
            return days;
    }
    return {}; // the end lies before the start or too far after it
}

bool CHistoryDate::Today() {
    const tagLocalTime now = CLocalClock::Now();
    return Show({now.nYear, now.nMonth, now.nDay});
}

bool CHistoryDate::Show(const tagHistoryDate& date) {
    // With no callback, every date is refused.
    if (!IsValid(date) || !m_show || !m_show(date))
        return false;
    m_date = date;
    return true;
}
