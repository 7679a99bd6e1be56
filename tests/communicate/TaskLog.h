#pragma once

// Task completions as a test sees them, and a task record builder.

#include "CommuDefine.h"
#include "LinkTestSupport.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace linktest {

inline constexpr uint32_t kDrive = Loopback(2);

struct tagDone {
    uint32_t key;
    uint8_t result;
    std::vector<uint16_t> words;
};

// Collects task completions; an optional hook runs inside the callback.
class CDoneLog {
public:
    static void OnDone(void* user, uint32_t key, uint32_t, uint8_t, uint32_t, uint32_t count,
                       uint16_t* data, uint32_t, enCommuType, enCommuState, uint8_t result) {
        auto* self = static_cast<CDoneLog*>(user);
        if (self->hook)
            self->hook(key);
        // Notified under the lock: a waiter may destroy the log as soon as it wakes.
        std::lock_guard lock(self->m_mutex);
        self->m_done.push_back({key, result, std::vector<uint16_t>(data, data + count)});
        self->m_cond.notify_all();
    }
    bool Wait(size_t n, std::chrono::milliseconds timeout = kPatience) {
        std::unique_lock lock(m_mutex);
        return m_cond.wait_for(lock, timeout, [&] { return m_done.size() >= n; });
    }
    std::vector<tagDone> Done() {
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    std::function<void(uint32_t)> hook;

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<tagDone> m_done;
};

inline tagTaskItem Task(CDoneLog& log, enTaskType type, uint32_t key, uint32_t cycle = 0,
                        uint16_t timeout = 100, uint8_t retry = 1, uint8_t function = 3,
                        uint32_t count = 1, uint32_t dev = kDrive) {
    tagTaskItem t{};
    t.enType = type;
    t.nKey = key;
    t.nCycleTime = cycle;
    t.wTimeOut = timeout;
    t.byRetry = retry;
    t.pfnCallBack = CDoneLog::OnDone;
    t.pUser = &log;
    t.nDevAddr = dev;
    t.byFunCode = function;
    t.nCount = count;
    return t;
}

} // namespace linktest
