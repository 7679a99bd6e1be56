#pragma once

#include <cstdint>

// A moment of local time, broken down as the C library gives it.
struct tagLocalTime {
    int nYear;   // e.g. 2026
    int nMonth;  // 1 to 12
    int nDay;    // 1 to 31
    int nHour;   // 0 to 23
    int nMinute; // 0 to 59
    int nSecond; // 0 to 59
    int nMillisecond;
    int nDayOfWeek; // 0 Sunday to 6 Saturday
};

// Where local time comes from; tests install their own source.
class IClockSource {
public:
    virtual ~IClockSource() = default;
    virtual tagLocalTime Now() const = 0;
};

// The one clock seam of the system: every reading of local time and of milliseconds
// since local midnight goes through it.
class CLocalClock {
public:
    static constexpr uint32_t kMillisecondsPerDay = 86'400'000;

    static tagLocalTime Now();
    static uint32_t MillisecondOfDay();
    static uint32_t MillisecondOfDay(const tagLocalTime& time);

    // Installs a source (nullptr restores the system clock). The source must outlive
    // its installation; callable from any thread.
    static void SetSource(const IClockSource* source);
};
