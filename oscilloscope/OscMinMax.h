#pragma once

#include "OscDefine.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

// Smallest and largest non-empty sample of a stretch; empty when min > max.
struct tagMinMax {
    int32_t min = std::numeric_limits<int32_t>::max();
    int32_t max = std::numeric_limits<int32_t>::min();

    bool Empty() const { return min > max; }
    void Add(int32_t v) {
        min = v < min ? v : min;
        max = v > max ? v : max;
    }
    void Add(const tagMinMax& other) {
        min = other.min < min ? other.min : min;
        max = other.max > max ? other.max : max;
    }
};

// A min/max pyramid over one ring: the range of every 16 samples, of every 64, of
// every 256 … up to the whole ring. Kept up to date block by block as the intake
// stores them, it lets the trend find the range of a pixel column of 1,280 samples
// from a few dozen entries instead of every sample.
class COscMinMax {
public:
    static constexpr int64_t kLeafSamples = 16;
    static constexpr int64_t kFanOut = 4;

    COscMinMax();

    // After samples of block b (ring indexes 64 b … 64 b + 63) were written.
    void BlockWritten(const int32_t* ring, int64_t block);
    // After the whole ring was written.
    void Rebuild(const int32_t* ring);
    // After the ring was filled with EMPTY_SAMPLE.
    void Clear();
    // The range of ring indexes lo … hi (inclusive, 0 <= lo, hi < kOscRingSamples).
    tagMinMax Range(const int32_t* ring, int64_t lo, int64_t hi) const;

private:
    void Combine(int level, int64_t index);

    std::vector<std::vector<tagMinMax>> m_levels; // level 0: one entry per leaf
};
