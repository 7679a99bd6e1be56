#pragma once

#include "TrendState.h"

#include <cstdint>
#include <optional>

// A single-shot trigger: armed on one channel with a level and an edge, it watches the
// samples as they arrive and fires once the first crossing has as many samples after it
// as the part of the span behind the pre-trigger fraction; the display then freezes with
// the crossing at that fraction from the left edge.
class COscTrigger {
public:
    struct tagSetup {
        int nChannel = 0;
        int32_t nLevel = 0; // raw units
        bool bRising = true;
        float fPre = 0.25f; // part of the span before the crossing, 0 … 1
    };

    // Arms on the samples after the view's newest one.
    void Arm(const tagSetup& setup, const tagTrendView& view);
    void Disarm() { m_armed = false; }
    bool Armed() const { return m_armed; }
    const tagSetup& Setup() const { return m_setup; }
    // Ring index of the crossing, once one was seen.
    std::optional<int32_t> Crossing() const { return m_crossing; }

    // Looks at the samples of the channel's ring that arrived up to view.nNewest. When
    // the trigger fires it disarms and returns the newest index to show.
    std::optional<int32_t> Scan(const int32_t* ring, const tagTrendView& view);

private:
    bool Crosses(int32_t previous, int32_t sample) const;

    tagSetup m_setup;
    bool m_armed = false;
    int32_t m_scanned = -1; // last ring index looked at
    int32_t m_previous = 0; // its sample (EMPTY_SAMPLE when none)
    std::optional<int32_t> m_crossing;
};
