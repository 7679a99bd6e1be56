#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An auto-reset wake-up: a thread that would otherwise sleep a short while waits here
// and is woken at once when work arrives or it must stop. A notification given while
// nobody waits is kept for the next wait.
class CWakeSignal {
public:
    void Notify();

    // Waits until notified or the time has passed; true when notified.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signalled = false;
};
