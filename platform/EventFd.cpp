/*
 * Wraps a non-blocking eventfd whose counter Signal raises and Reset drains; poll sees the
 * descriptor readable while the counter is nonzero.
 */
#include "EventFd.h"

#include "Logger.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

CEventFd::CEventFd() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (m_fd < 0)
        ZLOG_ERROR("no eventfd: errno " << errno);
}

CEventFd::~CEventFd() {
    if (m_fd >= 0)
        close(m_fd);
}

void CEventFd::Signal() {
    const uint64_t one = 1;
    if (m_fd >= 0 && write(m_fd, &one, sizeof one) < 0)
        ZLOG_DEBUG("eventfd already saturated");
}

void CEventFd::Reset() {
    uint64_t value = 0;
    // Each read takes the whole counter, and the non-blocking descriptor makes the next read fail
    // once it is zero, which ends the loop.
    while (m_fd >= 0 && read(m_fd, &value, sizeof value) > 0) {
    }
}
