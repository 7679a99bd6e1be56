/*
 * Reads local time from an installed IClockSource or, when none is set, from the system clock
 * broken down by localtime_r. The source pointer is atomic, so SetSource may run while other
 * threads call Now. MillisecondOfDay works on whichever time Now returns.
 */
#include "LocalClock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {

std::atomic<const IClockSource*> g_source{nullptr};

// The local time of one second. Converting walks the time zone rules, and the link
// threads ask many times a second, so each thread keeps the second it converted last.
struct tagConvertedSecond {
    // Starts at -1 so a thread's first call converts.
    std::time_t seconds = -1;
    std::tm local{};
};
thread_local tagConvertedSecond t_lastSecond;

tagLocalTime SystemNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The fraction of the current second, 0 to 999, taken apart from the cached whole seconds.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        now.time_since_epoch() - std::chrono::seconds(seconds))
                        .count();
    if (t_lastSecond.seconds != seconds) {
        localtime_r(&seconds, &t_lastSecond.local);
        t_lastSecond.seconds = seconds;
    }
    const std::tm& local = t_lastSecond.local;
    return tagLocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec,
                        static_cast<int>(ms), local.tm_wday};
}

} // namespace

tagLocalTime CLocalClock::Now() {
    const IClockSource* source = g_source.load(std::memory_order_acquire);
    return source ? source->Now() : SystemNow();
}

uint32_t CLocalClock::MillisecondOfDay() {
    return MillisecondOfDay(Now());
}

uint32_t CLocalClock::MillisecondOfDay(const tagLocalTime& t) {
    // Example: 01:02:03.004 gives ((1*60+2)*60+3)*1000+4 = 3,723,004.
    return static_cast<uint32_t>(((t.nHour * 60 + t.nMinute) * 60 + t.nSecond) * 1000 +
                                 t.nMillisecond);
}

void CLocalClock::SetSource(const IClockSource* source) {
    g_source.store(source, std::memory_order_release);
}
