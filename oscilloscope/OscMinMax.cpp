/*
 * Keeps a min/max pyramid over one ring so ranges can be found without scanning every sample.
 * Level 0 holds the range of each 16-sample leaf, and each higher level combines 4 entries of the
 * level below, up to one entry for the whole ring. BlockWritten rescans the 4 leaves of one block
 * and recomputes only their ancestors. Rebuild and Clear redo every level. Range reads whole
 * aligned entries from the pyramid and scans only the partial leaves at the two ends, so it is
 * only correct while the ring's writers call BlockWritten or Rebuild after each write.
 */
#include "OscMinMax.h"

#include <algorithm>

namespace {

// Leaves in the ring; the assertion below makes leaves tile the ring and a block exactly, so a
// block never shares a leaf with its neighbour.
constexpr int64_t kLeaves = kOscRingSamples / COscMinMax::kLeafSamples;
static_assert(kOscRingSamples % COscMinMax::kLeafSamples == 0 &&
                  kOscBlockSamples % COscMinMax::kLeafSamples == 0,
              "leaves tile both the ring and a block");

// Inclusive scan that skips EMPTY_SAMPLE; with lo > hi or only empty samples it returns an empty
// range (min > max), which Add of another range leaves without effect.
tagMinMax ScanSamples(const int32_t* ring, int64_t lo, int64_t hi) {
    tagMinMax range;
    for (int64_t i = lo; i <= hi; ++i)
        if (ring[i] != EMPTY_SAMPLE)
            range.Add(ring[i]);
    return range;
}

tagMinMax ScanLeaf(const int32_t* ring, int64_t leaf) {
    return ScanSamples(ring, leaf * COscMinMax::kLeafSamples,
                       leaf * COscMinMax::kLeafSamples + COscMinMax::kLeafSamples - 1);
}

} // namespace

// Sizes shrink by ceiling division by 4, e.g. 10 leaves give levels of 10, 3 and 1. The break is
// needed because (1 + 3) / 4 is again 1.
COscMinMax::COscMinMax() {
    for (int64_t size = kLeaves; size >= 1; size = (size + kFanOut - 1) / kFanOut) {
        m_levels.emplace_back(static_cast<size_t>(size));
        if (size == 1)
            break;
    }
}

// Entry index of a level covers entries 4 index … 4 index + 3 of the level below; the last group
// is clipped to the size of the level below when it does not divide by 4.
void COscMinMax::Combine(int level, int64_t index) {
    const std::vector<tagMinMax>& below = m_levels[level - 1];
    tagMinMax range;
    const int64_t first = index * kFanOut;
    const int64_t last = std::min<int64_t>(first + kFanOut, int64_t(below.size()));
    for (int64_t i = first; i < last; ++i)
        range.Add(below[i]);
    m_levels[level][index] = range;
}

// With 64-sample blocks and 16-sample leaves, block 2 rescans leaves 8 … 11. Dividing by 4 then
// gives ancestors 2 … 2 on level 1 and 0 … 0 on level 2. A negative block or one past the ring is
// ignored.
void COscMinMax::BlockWritten(const int32_t* ring, int64_t block) {
    constexpr int64_t leavesPerBlock = kOscBlockSamples / kLeafSamples;
    if (block < 0 || block * leavesPerBlock >= kLeaves)
        return;
    int64_t first = block * leavesPerBlock;
    int64_t last = first + leavesPerBlock - 1;
    for (int64_t leaf = first; leaf <= last; ++leaf)
        m_levels[0][leaf] = ScanLeaf(ring, leaf);
    for (size_t level = 1; level < m_levels.size(); ++level) {
        first /= kFanOut;
        last /= kFanOut;
        for (int64_t i = first; i <= last; ++i)
            Combine(static_cast<int>(level), i);
    }
}

void COscMinMax::Rebuild(const int32_t* ring) {
    for (int64_t leaf = 0; leaf < kLeaves; ++leaf)
        m_levels[0][leaf] = ScanLeaf(ring, leaf);
    for (size_t level = 1; level < m_levels.size(); ++level)
        for (int64_t i = 0; i < int64_t(m_levels[level].size()); ++i)
            Combine(static_cast<int>(level), i);
}

// Resets every entry to the empty range, which matches a ring of EMPTY_SAMPLE without scanning it.
void COscMinMax::Clear() {
    for (std::vector<tagMinMax>& level : m_levels)
        std::fill(level.begin(), level.end(), tagMinMax{});
}

// Samples up to the first leaf boundary, then the largest aligned entries that fit,
// then the samples after the last whole leaf.
tagMinMax COscMinMax::Range(const int32_t* ring, int64_t lo, int64_t hi) const {
    if (lo > hi)
        return {};
    // Example: lo 5 and hi 100 give firstLeaf 1 and endLeaf 6. Samples 5 … 15 are scanned, leaves
    // 1 … 5 come from the pyramid, and samples 96 … 100 are scanned.
    const int64_t firstLeaf = (lo + kLeafSamples - 1) / kLeafSamples;
    const int64_t endLeaf = (hi + 1) / kLeafSamples; // one past the last whole leaf
    // No whole leaf lies inside lo … hi, so a plain scan is cheaper.
    if (firstLeaf >= endLeaf)
        return ScanSamples(ring, lo, hi);
    tagMinMax range = ScanSamples(ring, lo, firstLeaf * kLeafSamples - 1);
    int64_t leaf = firstLeaf;
    while (leaf < endLeaf) {
        size_t level = 0;
        int64_t span = 1;
        // Climbs while the leaf is aligned to the larger span and that span ends by endLeaf. From
        // leaf 4 to endLeaf 21 this takes level-1 entries 1, 2, 3 and 4, then leaf 20 from level
        // 0.
        while (level + 1 < m_levels.size() && leaf % (span * kFanOut) == 0 &&
               leaf + span * kFanOut <= endLeaf) {
            ++level;
            span *= kFanOut;
        }
        range.Add(m_levels[level][leaf / span]);
        leaf += span;
    }
    // When hi + 1 is a leaf boundary the tail scan starts past hi and adds nothing.
    range.Add(ScanSamples(ring, endLeaf * kLeafSamples, hi));
    return range;
}
