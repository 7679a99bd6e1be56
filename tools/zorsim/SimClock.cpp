/*
 * Reports milliseconds either as steady-clock time since construction or, with a nonzero step, as
 * a counter that only OnRequest advances.
 */
#include "SimClock.h"

CSimClock::CSimClock(uint32_t stepMs) : m_step(stepMs), m_start(std::chrono::steady_clock::now()) {}

uint64_t CSimClock::Now() const {
    if (m_step != 0)
        return m_requestTime.load();
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void CSimClock::OnRequest() {
    if (m_step != 0)
        m_requestTime += m_step;
}
