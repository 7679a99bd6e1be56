#pragma once

#include <atomic>
#include <cstdint>

// When the next state record of a machine object is due: the first one at once, then
// after the record interval, and at once when the clock passed midnight. Times are
// milliseconds of the day. The interval may be changed from another thread than the one
// that records.
class CRecordClock {
public:
    explicit CRecordClock(uint32_t intervalMs) : m_interval(intervalMs) {}

    void SetInterval(uint32_t intervalMs) { m_interval = intervalMs; }
    uint32_t Interval() const { return m_interval; }

    bool IsDue(uint32_t nowMs) const;
    void Recorded(uint32_t nowMs);
    // Milliseconds until a record is due (0 when it is), at most until midnight.
    uint32_t MsUntilDue(uint32_t nowMs) const;

private:
    std::atomic<uint32_t> m_interval;
    bool m_recorded = false;
    uint32_t m_last = 0;
};
