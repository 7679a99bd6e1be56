/*
 * Decides whether a lost drive is probed on this pass from the number of objects on its link and
 * the time of day of the last Attempted call, allowing for the clock restarting at midnight.
 */
#include "ReconnectPolicy.h"

#include "LocalClock.h"

bool CReconnectPolicy::IsAttemptDue(uint32_t nowMs, int32_t linkUsers, uint32_t retryTimeMs) const {
    if (linkUsers <= 1 || !m_attempted)
        return true;
    // Across midnight the time of day starts again from 0.
    const uint32_t elapsed =
        nowMs >= m_last ? nowMs - m_last : nowMs + CLocalClock::kMillisecondsPerDay - m_last;
    return elapsed >= retryTimeMs;
}

void CReconnectPolicy::Attempted(uint32_t nowMs) {
    m_attempted = true;
    m_last = nowMs;
}
