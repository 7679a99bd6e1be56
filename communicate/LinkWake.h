#pragma once

#include "EventFd.h"

#include <atomic>
#include <chrono>

class CCommuBase;

// The wake-up of a manager's worker. Any thread may notify it; a notification given
// while the worker does not wait is kept for its next wait. Over a link that lets its
// waiter read, the waiting worker also reads the link's answers and delivers them
// itself, so that an answer wakes one thread, not the link's receive thread and then
// the worker.
class CLinkWake {
public:
    // The link whose answers the waits read, where it lets them; before it connects.
    void Watch(CCommuBase* link);

    void Notify();
    // Waits until notified or the time has passed; true when notified.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);

private:
    // Reads what the link has; a link that reports readable but gives nothing (it
    // went away, or closed meanwhile) is left alone for a while instead of spun on.
    void ReadLink(std::chrono::steady_clock::time_point now);

    CEventFd m_event;
    std::atomic<bool> m_signalled{false};
    // Set while the waiter reads: it looks at the flag before it waits again, so a
    // notification then needs no write to the event.
    std::atomic<bool> m_reading{false};
    CCommuBase* m_link = nullptr;
    std::chrono::steady_clock::time_point m_quietUntil{};
};
