/*
 * Keeps a flag under a mutex so a notification sent before anyone waits is not lost, and each wait
 * consumes it.
 */
#include "WakeSignal.h"

void CWakeSignal::Notify() {
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_cond.notify_one();
}

bool CWakeSignal::WaitFor(std::chrono::milliseconds timeout) {
    return WaitUntil(std::chrono::steady_clock::now() + timeout);
}

bool CWakeSignal::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    const bool woken = m_cond.wait_until(lock, deadline, [this] { return m_signalled; });
    // Clearing the flag consumes the notification, so the next wait sleeps again.
    m_signalled = false;
    return woken;
}
