/*
 * Wakes a worker through an event fd plus a flag that keeps a notification until the next wait
 * consumes it. While it waits, the worker also polls the watched link's answer descriptor and
 * reads the answers itself. After a failed read, ReadLink leaves the link out of the polls for a
 * short pause.
 */
#include "LinkWake.h"

#include "CommuBase.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// A link whose other end went away reports an error at once: look again after this.
constexpr auto kErrorPause = std::chrono::milliseconds(20);

// Splits a non-negative duration into seconds and nanoseconds for ppoll; e.g. 1.5 s gives {1,
// 500000000}.
timespec TimespecOf(Clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

} // namespace

void CLinkWake::Watch(CCommuBase* link) {
    m_link = link != nullptr && link->LetWaiterRead() ? link : nullptr;
}

void CLinkWake::Notify() {
    // The exchange makes repeated notifications cost one event write; a waiter that is reading
    // checks the flag before polling again, so no write is needed then.
    if (m_signalled.exchange(true) || m_reading.load())
        return;
    m_event.Signal();
}

bool CLinkWake::WaitFor(std::chrono::milliseconds timeout) {
    return WaitUntil(Clock::now() + timeout);
}

bool CLinkWake::WaitUntil(Clock::time_point deadline) {
    while (true) {
        if (m_signalled.exchange(false))
            return true;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        // During the pause after a failed read the link is left out of the poll; -1 also stands
        // for no link.
        const bool quiet = now < m_quietUntil;
        const int linkFd = m_link != nullptr && !quiet ? m_link->AnswerFd() : -1;
        pollfd fds[2] = {{m_event.Fd(), POLLIN, 0}, {linkFd, POLLIN, 0}};
        // A quiet wait ends no later than the pause, so the link is polled again then; e.g.
        // deadline in 1 s and pause ending in 20 ms sleeps 20 ms.
        const timespec wait =
            TimespecOf((quiet ? std::min(deadline, m_quietUntil) : deadline) - now);
        if (ppoll(fds, linkFd >= 0 ? 2 : 1, &wait, nullptr) < 0 && errno != EINTR)
            return false;
        // Draining the event keeps the next ppoll from returning at once; the flag, not the event,
        // carries the notification.
        if (fds[0].revents & POLLIN)
            m_event.Reset();
        if (linkFd >= 0 && fds[1].revents != 0)
            ReadLink(now);
    }
}

void CLinkWake::ReadLink(Clock::time_point now) {
    m_reading = true;
    const bool read = m_link->ReadAnswers();
    m_reading = false;
    if (!read)
        m_quietUntil = now + kErrorPause;
}
