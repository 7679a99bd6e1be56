/*
 * Keeps the zoom and pan of a frozen trend. Hold copies the view as it stood when the display
 * froze. Zoom, Pan and SetSpan then change a sample offset, counted back from the held newest
 * sample, and a span. View rebuilds a tagTrendView from these two values. After every change the
 * offset stays within 0 … MaxOffset and the span within kMinSpan … kOscRingSamples, so the window
 * never reaches past the held samples.
 */
#include "OscViewWindow.h"

#include "OscDefine.h"

#include <algorithm>
#include <cmath>

void COscViewWindow::Hold(const tagTrendView& view) {
    m_held = view;
    m_holding = true;
    Reset();
}

void COscViewWindow::Reset() {
    m_offset = 0;
    // Reset uses m_held.nSpan, which SetSpan also updates, so a Reset after SetSpan returns to the
    // new span, not the frozen one.
    m_span = std::clamp(m_held.nSpan, kMinSpan, kOscRingSamples);
}

void COscViewWindow::SetSpan(int32_t span) {
    m_held.nSpan = span;
    m_span = std::clamp(span, kMinSpan, kOscRingSamples);
    // A wider span lowers MaxOffset, so the offset is pulled back to keep the window inside the
    // held samples.
    m_offset = std::clamp<int64_t>(m_offset, 0, MaxOffset());
}

// Example: 1000 samples held with span 256 gives 744. Fewer samples than the span gives 0.
int64_t COscViewWindow::MaxOffset() const {
    // The oldest sample held may come to the left edge, not further.
    return std::max<int64_t>(0, int64_t(m_held.nTotal) - m_span);
}

void COscViewWindow::Zoom(int notches, int anchor, int width) {
    if (!m_holding || width <= 0 || notches == 0)
        return;
    anchor = std::clamp(anchor, 0, width);
    // Samples back from the right edge of the one under the anchor pixel, taken before the span
    // changes.
    const double atAnchor = m_offset + double(anchor) * m_span / width;
    const double span = m_span / std::pow(kZoomStep, notches);
    m_span =
        static_cast<int32_t>(std::clamp<int64_t>(std::llround(span), kMinSpan, kOscRingSamples));
    // Example: offset 0, span 1024, width 512, anchor 256 and one notch. The anchor sample is 512
    // back, the span becomes 512, and the offset becomes 512 − 256 × 512 / 512 = 256 before
    // clamping.
    m_offset = std::clamp<int64_t>(std::llround(atAnchor - double(anchor) * m_span / width), 0,
                                   MaxOffset());
}

void COscViewWindow::Pan(int dx, int width) {
    if (!m_holding || width <= 0)
        return;
    // Pixels become samples at span / width: 100 px with span 1024 on a 512 px plot moves 200
    // samples.
    const int64_t moved = std::llround(double(dx) * m_span / width);
    m_offset = std::clamp<int64_t>(m_offset + moved, 0, MaxOffset());
}

tagTrendView COscViewWindow::View() const {
    // A negative nNewest means no sample is held, so there is nothing to shift.
    if (!m_holding || m_held.nNewest < 0)
        return m_held;
    tagTrendView view = m_held;
    view.nSpan = m_span;
    // The double modulo keeps the index in 0 … kOscRingSamples − 1 when the offset reaches past
    // index 0 into the ring's end: newest 10 with offset 15 gives kOscRingSamples − 5.
    view.nNewest = static_cast<int32_t>(
        ((int64_t(m_held.nNewest) - m_offset) % kOscRingSamples + kOscRingSamples) %
        kOscRingSamples);
    // A wrapped ring stays wrapped; otherwise fewer samples lie behind the new right edge.
    if (m_held.nTotal < kOscRingSamples)
        view.nTotal = static_cast<int32_t>(m_held.nTotal - m_offset);
    return view;
}
