#pragma once

#include "ThreadHandle.h"
#include "WakeSignal.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// Hands the answers of a drive's oscilloscope polling to their consumer on a thread of
// its own: the answers arrive in task callbacks, inside the manager's lock, where a
// consumer that takes the trend's lock or posts to windows must not run.
class COscilloRelay {
public:
    using Sink = std::function<void(uint32_t reg, uint32_t count, const uint16_t* words)>;
    // Answers kept for a consumer that falls behind; older ones are dropped first.
    static constexpr size_t kMaxQueued = 256;

    COscilloRelay() = default;
    ~COscilloRelay();
    COscilloRelay(const COscilloRelay&) = delete;
    COscilloRelay& operator=(const COscilloRelay&) = delete;

    // Starts the consumer's thread (a running one is stopped first); false when the sink
    // is empty or no thread could be started.
    bool Start(Sink sink);
    // Ends the thread once the answer in hand is consumed and drops the queued ones.
    // From the consumer itself it only asks the thread to end.
    void Stop();
    bool IsRunning() const { return m_running.load(); }
    // Copies an answer for the consumer; false while stopped.
    bool Push(uint32_t reg, uint32_t count, const uint16_t* words);
    // Answers dropped because the consumer fell behind.
    uint64_t Dropped() const { return m_dropped.load(); }

private:
    struct tagAnswer {
        uint32_t nRegister;
        std::vector<uint16_t> words;
    };
    void Run();
    bool Pop(tagAnswer& answer);

    Sink m_sink; // set only while the thread is not running
    std::atomic<bool> m_running{false};
    std::atomic<uint64_t> m_dropped{0};
    std::mutex m_mutex;
    std::deque<tagAnswer> m_queue;
    CWakeSignal m_wake;
    CThreadHandle m_thread;
};
