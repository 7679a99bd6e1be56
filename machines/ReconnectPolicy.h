#pragma once

#include <cstdint>

// Whether a lost drive is probed on this pass of the reconnect thread: at every pass when
// the machine object is alone on its link; otherwise only when the retry time has passed
// since the last probe, so a lost drive does not slow the working drives of a shared bus.
class CReconnectPolicy {
public:
    static constexpr uint32_t kPassMs = 200;

    bool IsAttemptDue(uint32_t nowMs, int32_t linkUsers, uint32_t retryTimeMs) const;
    void Attempted(uint32_t nowMs);

private:
    bool m_attempted = false;
    uint32_t m_last = 0;
};
