/*
 * Holds one broken-down time under a mutex. Now returns a copy, Set replaces it, and AdvanceMs
 * adds milliseconds by converting through time_t.
 */
#include "ManualClock.h"

#include <ctime>

CManualClock::CManualClock(const tagLocalTime& start) : m_now(start) {}

tagLocalTime CManualClock::Now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void CManualClock::Set(const tagLocalTime& time) {
    std::lock_guard lock(m_mutex);
    m_now = time;
}

void CManualClock::AdvanceMs(uint64_t ms) {
    std::lock_guard lock(m_mutex);
    const uint64_t total = static_cast<uint64_t>(m_now.nMillisecond) + ms;
    // Example: 800 ms plus 450 gives 250 here, and total / 1000 carries 1 second below.
    m_now.nMillisecond = static_cast<int>(total % 1000);
    // timegm/gmtime_r do the calendar carry without any time zone shifting the fields.
    std::tm t{};
    t.tm_year = m_now.nYear - 1900;
    t.tm_mon = m_now.nMonth - 1;
    t.tm_mday = m_now.nDay;
    t.tm_hour = m_now.nHour;
    t.tm_min = m_now.nMinute;
    t.tm_sec = m_now.nSecond;
    const std::time_t seconds = timegm(&t) + static_cast<std::time_t>(total / 1000);
    // gmtime_r also recomputes the day of week, so nDayOfWeek stays right after a carry.
    gmtime_r(&seconds, &t);
    m_now = tagLocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,          t.tm_hour,
                         t.tm_min,         t.tm_sec,     m_now.nMillisecond, t.tm_wday};
}
