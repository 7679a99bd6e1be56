#include "OscMinMax.h"

#include <algorithm>

namespace {

constexpr int64_t kBlocks = kOscRingSamples / kOscBlockSamples;

tagMinMax ScanSamples(const int32_t* ring, int64_t lo, int64_t hi) {
    tagMinMax range;
    for (int64_t i = lo; i <= hi; ++i)
        if (ring[i] != EMPTY_SAMPLE)
            range.Add(ring[i]);
    return range;
}

} // namespace

COscMinMax::COscMinMax() {
    for (int64_t size = kBlocks; size >= 1; size = (size + kFanOut - 1) / kFanOut) {
        m_levels.emplace_back(static_cast<size_t>(size));
        if (size == 1)
            break;
    }
}

void COscMinMax::Combine(int level, int64_t index) {
    const std::vector<tagMinMax>& below = m_levels[level - 1];
    tagMinMax range;
    const int64_t first = index * kFanOut;
    const int64_t last = std::min<int64_t>(first + kFanOut, int64_t(below.size()));
    for (int64_t i = first; i < last; ++i)
        range.Add(below[i]);
    m_levels[level][index] = range;
}

void COscMinMax::BlockWritten(const int32_t* ring, int64_t block) {
    if (block < 0 || block >= kBlocks)
        return;
    m_levels[0][block] = ScanSamples(ring, block * kOscBlockSamples,
                                     block * kOscBlockSamples + kOscBlockSamples - 1);
    int64_t index = block;
    for (size_t level = 1; level < m_levels.size(); ++level) {
        index /= kFanOut;
        Combine(static_cast<int>(level), index);
    }
}

void COscMinMax::Rebuild(const int32_t* ring) {
    for (int64_t b = 0; b < kBlocks; ++b)
        m_levels[0][b] =
            ScanSamples(ring, b * kOscBlockSamples, b * kOscBlockSamples + kOscBlockSamples - 1);
    for (size_t level = 1; level < m_levels.size(); ++level)
        for (int64_t i = 0; i < int64_t(m_levels[level].size()); ++i)
            Combine(static_cast<int>(level), i);
}

void COscMinMax::Clear() {
    for (std::vector<tagMinMax>& level : m_levels)
        std::fill(level.begin(), level.end(), tagMinMax{});
}

// Samples up to the first block boundary, then the largest aligned entries that fit,
// then the samples after the last whole block.
tagMinMax COscMinMax::Range(const int32_t* ring, int64_t lo, int64_t hi) const {
    tagMinMax range;
    if (lo > hi)
        return range;
    const int64_t firstBlock = (lo + kOscBlockSamples - 1) / kOscBlockSamples;
    const int64_t endBlock = (hi + 1) / kOscBlockSamples; // one past the last whole block
    if (firstBlock >= endBlock)
        return ScanSamples(ring, lo, hi);
    range.Add(ScanSamples(ring, lo, firstBlock * kOscBlockSamples - 1));
    int64_t block = firstBlock;
    while (block < endBlock) {
        size_t level = 0;
        int64_t span = 1;
        while (level + 1 < m_levels.size() && block % (span * kFanOut) == 0 &&
               block + span * kFanOut <= endBlock) {
            ++level;
            span *= kFanOut;
        }
        range.Add(m_levels[level][block / span]);
        block += span;
    }
    range.Add(ScanSamples(ring, endBlock * kOscBlockSamples, hi));
    return range;
}
