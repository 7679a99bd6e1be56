#pragma once

#include <cstdint>
#include <mutex>

// What the trend shows of the rings, as one consistent reading.
struct tagTrendView {
    int32_t nNewest = -1; // ring index of the newest sample, -1 when none
    int32_t nTotal = 0;   // samples held per channel, 0 … kOscRingSamples
    int32_t nSpan = 0;    // samples across the plot width
    bool bFrozen = false;
};

// The trend's view of the rings: newest index, total count and screen span under the
// trend's lock. The stream callback advances it; drawing reads it once per paint.
class CTrendState {
public:
    static constexpr int32_t kDefaultSpan = 20000; // 10 s at 32 ms per block

    // Shows everything up to block `commonKey` (the newest block every receiving channel
    // has delivered), unless frozen.
    void Advance(uint32_t commonKey);
    void SetSpan(int32_t span);
    void SetFrozen(bool frozen);
    // No samples: newest -1, total 0 (the span and the frozen flag stay).
    void Reset();
    // Puts the view at a given newest index and total count (replay, stored runs).
    void SetNewest(int32_t newest, int32_t total);
    tagTrendView View() const;

private:
    mutable std::mutex m_lock;
    tagTrendView m_view{-1, 0, kDefaultSpan, false};
};
