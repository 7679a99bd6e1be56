/*
 * Arm stores the setup and starts scanning after the view's newest index. Each Scan walks the
 * newly arrived ring samples up to the first edge crossing, then waits until enough samples follow
 * it before disarming and returning the newest index to show.
 */
#include "OscTrigger.h"

#include "OscDefine.h"

#include <algorithm>
#include <cmath>

void COscTrigger::Arm(const tagSetup& setup, const tagTrendView& view) {
    m_setup = setup;
    // Clamping fPre to 0 … 1 keeps the count of samples wanted after the crossing in Scan between
    // zero and the span.
    m_setup.fPre = std::clamp(setup.fPre, 0.0f, 1.0f);
    m_armed = true;
    m_scanned = view.nNewest;
    // With no previous sample, the first new sample cannot count as a crossing.
    m_previous = EMPTY_SAMPLE;
    m_crossing.reset();
}

bool COscTrigger::Crosses(int32_t previous, int32_t sample) const {
    if (previous == EMPTY_SAMPLE || sample == EMPTY_SAMPLE)
        return false;
    return m_setup.bRising ? previous < m_setup.nLevel && sample >= m_setup.nLevel
                           : previous > m_setup.nLevel && sample <= m_setup.nLevel;
}

std::optional<int32_t> COscTrigger::Scan(const int32_t* ring, const tagTrendView& view) {
    if (!m_armed || !ring || view.nNewest < 0)
        return std::nullopt;
    // Samples that arrived since the last scan, at most one ring's worth.
    const int64_t fresh = std::min<int64_t>(
        ((int64_t(view.nNewest) - m_scanned) % kOscRingSamples + kOscRingSamples) % kOscRingSamples,
        kOscRingSamples);
    for (int64_t k = 1; k <= fresh && !m_crossing; ++k) {
        const int32_t index = static_cast<int32_t>((m_scanned + k) % kOscRingSamples);
        const int32_t sample = ring[index];
        if (Crosses(m_previous, sample))
            m_crossing = index;
        m_previous = sample;
    }
    m_scanned = view.nNewest;
    if (!m_crossing)
        return std::nullopt;
    // Example: span 1000 and fPre 0.25 give 750; a crossing at index 100 fires once nNewest
    // reaches 850, which is returned.
    const int64_t after = std::llround(double(view.nSpan) * (1.0 - m_setup.fPre));
    const int64_t arrived =
        ((int64_t(view.nNewest) - *m_crossing) % kOscRingSamples + kOscRingSamples) %
        kOscRingSamples;
    if (arrived < after)
        return std::nullopt;
    m_armed = false;
    return static_cast<int32_t>((*m_crossing + after) % kOscRingSamples);
}
