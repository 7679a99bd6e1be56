#include "TrendState.h"

#include "OscDefine.h"

#include <algorithm>

void CTrendState::Advance(uint32_t commonKey) {
    // In 64 bits: 64 × key passes 2^32 after about 24 days of streaming.
    const uint64_t samples = (uint64_t(commonKey) + 1) * kOscBlockSamples;
    std::lock_guard lock(m_lock);
    if (m_view.bFrozen)
        return;
    // The newest sample is the last one of the block, also when that block ends exactly
    // at the end of the ring.
    m_view.nNewest = static_cast<int32_t>((samples - 1) % kOscRingSamples);
    m_view.nTotal = static_cast<int32_t>(std::min<uint64_t>(samples, kOscRingSamples));
}

void CTrendState::SetSpan(int32_t span) {
    std::lock_guard lock(m_lock);
    m_view.nSpan = span;
}

void CTrendState::SetFrozen(bool frozen) {
    std::lock_guard lock(m_lock);
    m_view.bFrozen = frozen;
}

void CTrendState::Reset() {
    std::lock_guard lock(m_lock);
    m_view.nNewest = -1;
    m_view.nTotal = 0;
}

void CTrendState::SetNewest(int32_t newest, int32_t total) {
    std::lock_guard lock(m_lock);
    m_view.nNewest = std::clamp(newest, -1, kOscRingSamples - 1);
    m_view.nTotal = std::clamp(total, 0, kOscRingSamples);
}

tagTrendView CTrendState::View() const {
    std::lock_guard lock(m_lock);
    return m_view;
}
