/*
 * Runs a consumer thread that receives oscilloscope answers through a bounded queue. Push copies
 * each answer into the queue under the mutex and signals the wake, but only after Start has set
 * the running flag. Run pops one answer at a time and calls the sink outside the lock. Stop clears
 * the flag and the queue, then wakes the thread so it can see the cleared flag.
 */
#include "OscilloRelay.h"

#include <chrono>

namespace {

// Puts an upper limit on how long an idle thread sleeps between its checks of m_running when no
// wake arrives.
constexpr auto kIdleWait = std::chrono::seconds(1);

} // namespace

COscilloRelay::~COscilloRelay() {
    Stop();
    m_thread.WaitForThreadFinish();
}

bool COscilloRelay::Start(Sink sink) {
    // Refused on the consumer thread, because Start must wait for that same thread to finish.
    if (!sink || m_thread.IsCurrentThread())
        return false;
    Stop();
    m_thread.WaitForThreadFinish(); // one that was asked to end from its consumer
    m_sink = std::move(sink);
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }
    m_running = true;
    if (m_thread.Start([this] { Run(); }, "zor-oscrelay"))
        return true;
    // If the thread fails to start, the flag is reset so Push keeps refusing answers.
    m_running = false;
    return false;
}

void COscilloRelay::Stop() {
    m_running = false;
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }
    m_wake.Notify();
    if (!m_thread.IsCurrentThread())
        m_thread.WaitForThreadFinish();
}

bool COscilloRelay::Push(uint32_t reg, uint32_t count, const uint16_t* words) {
    if (!m_running || words == nullptr)
        return false;
    {
        std::lock_guard lock(m_mutex);
        // When 256 answers are queued, the oldest one is discarded and counted before the new one
        // is appended.
        if (m_queue.size() >= kMaxQueued) {
            m_queue.pop_front();
            ++m_dropped;
        }
        m_queue.push_back({reg, std::vector<uint16_t>(words, words + count)});
    }
    m_wake.Notify();
    return true;
}

bool COscilloRelay::Pop(tagAnswer& answer) {
    std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return false;
    answer = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void COscilloRelay::Run() {
    tagAnswer answer;
    while (m_running) {
        // The sink is called without the mutex, so Push never waits for a slow consumer.
        if (!Pop(answer)) {
            m_wake.WaitFor(kIdleWait);
            continue;
        }
        m_sink(answer.nRegister, static_cast<uint32_t>(answer.words.size()), answer.words.data());
    }
}
