#pragma once

#include "TrendState.h"

#include <cstdint>

// The part of the held samples the trend shows while the display is paused: zoomed by
// the mouse wheel around the pointer and panned by dragging, never beyond the newest or
// the oldest sample held. While it follows the stream it only passes the span through.
class COscViewWindow {
public:
    static constexpr int32_t kMinSpan = 64;  // one block across the plot at the most
    static constexpr double kZoomStep = 2.0; // per wheel notch

    // Holds the view as it stood when the display froze; the span starts as it was.
    void Hold(const tagTrendView& view);
    // The held view again as it stood (no zoom, no pan).
    void Reset();
    // A new span across the plot, from the same right edge.
    void SetSpan(int32_t span);
    // Back to following the newest sample.
    void Follow() { m_holding = false; }
    bool Holding() const { return m_holding; }

    // Notches > 0 zoom in (fewer samples across the plot), < 0 out, keeping the sample
    // `anchor` pixels left of the right edge of a plot `width` pixels wide where it is.
    void Zoom(int notches, int anchor, int width);
    // The curve moves right by dx pixels: older samples come into view.
    void Pan(int dx, int width);

    // Samples back from the held newest one at the right edge, and across the plot.
    int64_t Offset() const { return m_offset; }
    int32_t Span() const { return m_span; }
    // Newest index, total count and span to draw (the held view unchanged while following).
    tagTrendView View() const;

private:
    int64_t MaxOffset() const;

    bool m_holding = false;
    tagTrendView m_held{};
    int64_t m_offset = 0;
    int32_t m_span = 0;
};
