#pragma once

#include "LocalClock.h"

#include <cstdint>
#include <mutex>

// A clock that stands still until it is set or advanced: lets tests run midnight,
// day changes and time-outs deterministically. Thread-safe.
class CManualClock : public IClockSource {
public:
    explicit CManualClock(const tagLocalTime& start);

    tagLocalTime Now() const override;
    void Set(const tagLocalTime& time);
    // Moves on by ms, carrying into seconds, days, months and years.
    void AdvanceMs(uint64_t ms);

private:
    mutable std::mutex m_mutex;
    tagLocalTime m_now;
};
