#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// The simulator's time in milliseconds since start. Real mode follows the steady clock;
// deterministic mode only moves by a fixed step for every request a drive receives, so
// that a test sees the same values for the same requests.
class CSimClock {
public:
    // stepMs 0: real time.
    explicit CSimClock(uint32_t stepMs);

    uint64_t Now() const;
    // Called once for every request received.
    void OnRequest();
    bool IsDeterministic() const { return m_step != 0; }

private:
    const uint32_t m_step;
    const std::chrono::steady_clock::time_point m_start;
    std::atomic<uint64_t> m_requestTime{0};
};
