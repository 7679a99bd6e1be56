#pragma once

#include "MessageTarget.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

struct tagPostedMessage {
    uint32_t nMessage;
    uintptr_t wParam;
    intptr_t lParam;
};

// A message target that keeps posted messages in order until they are taken; what
// tests and windowless tools use in place of a window.
class CMessageQueue : public IMessageTarget {
public:
    void PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) override;

    // The oldest message, waiting up to timeout for one to arrive.
    std::optional<tagPostedMessage> Take(std::chrono::milliseconds timeout);
    size_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<tagPostedMessage> m_messages;
};
