/*
 * Keeps posted messages in a mutex-guarded deque in arrival order; PostMessage wakes waiting
 * takers through a condition variable.
 */
#include "MessageQueue.h"

void CMessageQueue::PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(tagPostedMessage{nMessage, wParam, lParam});
    }
    // Notified after the lock is released, so a woken taker does not block on it at once.
    m_cond.notify_all();
}

std::optional<tagPostedMessage> CMessageQueue::Take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The predicate ignores spurious wake-ups and returns at once when a message is already
    // queued; a timeout with an empty queue gives nothing.
    if (!m_cond.wait_for(lock, timeout, [this] { return !m_messages.empty(); }))
        return std::nullopt;
    const tagPostedMessage message = m_messages.front();
    m_messages.pop_front();
    return message;
}

size_t CMessageQueue::Count() const {
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}
