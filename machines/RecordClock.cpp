/*
 * Decides when the next record is due from the interval and the time of day of the last Recorded
 * call; IsDue is simply MsUntilDue reaching zero.
 */
#include "RecordClock.h"

#include "LocalClock.h"

#include <algorithm>

bool CRecordClock::IsDue(uint32_t nowMs) const {
    return MsUntilDue(nowMs) == 0;
}

void CRecordClock::Recorded(uint32_t nowMs) {
    m_recorded = true;
    m_last = nowMs;
}

uint32_t CRecordClock::MsUntilDue(uint32_t nowMs) const {
    // A time earlier than the last record, as after midnight, makes a record due at once.
    if (!m_recorded || nowMs < m_last)
        return 0;
    const uint32_t elapsed = nowMs - m_last;
    const uint32_t interval = m_interval;
    if (elapsed >= interval)
        return 0;
    const uint32_t toMidnight =
        nowMs < CLocalClock::kMillisecondsPerDay ? CLocalClock::kMillisecondsPerDay - nowMs : 1;
    return std::min(interval - elapsed, toMidnight);
}
