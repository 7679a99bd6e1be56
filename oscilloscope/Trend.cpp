/*
 * Draws the oscilloscope's trend plot with QPainter and builds the texts shown beside it. The
 * rectangle set by SetPlotRect bounds every layer. DrawGrid, DrawFrameScale, DrawCurves,
 * DrawTimeAxis and DrawCursors each paint one layer. DrawCurves passes each used, visible channel
 * to DrawSerial, DrawLines or DrawColumns, chosen by link kind and by span against width. Drawing
 * and readouts go through m_state.View(), so zoom and pan change both. Cursors are kept as pixel
 * offsets and as fractions of the width; RecomputeCursorIndexes turns them into ring indexes,
 * which CursorReadout and ListRow read as the last recompute left them.
 */
#include "Trend.h"

#include "DatabaseTypes.h"
#include "KSLanHandle.h"
#include "OscData.h"
#include "OscMinMax.h"
#include "OscValueScale.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kHourMs = 3600000;

// COLORREF keeps red in the low byte, green in the next and blue in the third.
QColor ToQColor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Style codes 1 to 5 map to Qt pen styles; any other code, 0 included, draws solid.
Qt::PenStyle ToPenStyle(int32_t style) {
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

QPen MakePen(COLORREF color, int width, Qt::PenStyle style) {
    QPen pen(ToQColor(color));
    pen.setWidth(width);
    pen.setStyle(style);
    return pen;
}

// "%02d:%02d:%03d" of minutes, seconds and milliseconds.
std::string MinuteText(int64_t ms) {
    // Minutes are not wrapped: 75123 ms gives "01:15:123". TimeLabels wraps to the hour before
    // calling this.
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%03d", int(ms / 60000), int(ms / 1000 % 60),
                  int(ms % 1000));
    return text;
}

// Raw value to pixel row of a channel's range.
struct tagYMap {
    double bottom;
    double height;
    double min;
    double range;
    bool alt;
    double operator()(int32_t v) const {
        // Normal mapping puts min on bottom and min + range one height above it. Example: bottom
        // 400, height 300, min -100 and range 200 put value 0 at 400 − 100 × 300 / 200 = 250.
        return alt ? bottom + (v + min) * height / range : bottom - (v - min) * height / range;
    }
};

// The samples of one ring counted back from the newest; the walk continues from the
// ring's end once the ring has wrapped.
struct tagRingWalk {
    const int32_t* ring;
    int32_t newest;
    int32_t total;
    // Example: newest 5 and k 8 read index kOscRingSamples − 3. Any k outside 0 … total − 1 gives
    // EMPTY_SAMPLE.
    int32_t At(int64_t k) const {
        if (k >= total || k < 0)
            return EMPTY_SAMPLE;
        int64_t index = newest - k;
        if (index < 0)
            index += kOscRingSamples;
        return index < 0 ? EMPTY_SAMPLE : ring[index];
    }
};

// Cuts a segment to a rectangle (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(QLineF& line, double xmin, double ymin, double xmax, double ymax) {
    const double dx = line.dx();
    const double dy = line.dy();
    double t0 = 0.0;
    double t1 = 1.0;
    // Each (p, q) pair is one edge: left, right, top, bottom. p = 0 means the segment runs
    // parallel to that edge and lies wholly outside it when q < 0. Otherwise t = q / p is where
    // the segment crosses the edge: it raises the entry t0 when entering (p < 0) and lowers the
    // exit t1 when leaving.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {line.x1() - xmin, xmax - line.x1(), line.y1() - ymin, ymax - line.y1()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF a = line.p1();
    // The kept part runs from parameter t0 to t1 of the original segment.
    line = QLineF(a.x() + t0 * dx, a.y() + t0 * dy, a.x() + t1 * dx, a.y() + t1 * dy);
    return true;
}

} // namespace

// Smallest and largest non-empty sample of a pixel column, from the ring's min/max
// pyramid.
struct CTrend::tagColumn {
    tagMinMax range;

    // Samples k0 … k1 - 1 back from the newest (k1 within the total count): ring indexes
    // lo … hi, and once the ring has wrapped the older part from its end.
    void ScanBack(const tagRingWalk& walk, const COscMinMax& minMax, int64_t k0, int64_t k1) {
        // Example: newest 10, k0 0 and k1 16 give hi 10 and lo −5, so indexes 0 … 10 are read
        // first. If the ring has wrapped, kOscRingSamples − 5 … kOscRingSamples − 1 follow. When
        // hi itself is negative, the whole column lies in the wrapped end.
        const int64_t hi = walk.newest - k0;
        const int64_t lo = walk.newest - k1 + 1;
        if (hi >= 0)
            range.Add(minMax.Range(walk.ring, std::max<int64_t>(lo, 0), hi));
        if (lo < 0 && walk.total >= kOscRingSamples)
            range.Add(minMax.Range(walk.ring, lo + kOscRingSamples,
                                   std::min<int64_t>(hi, -1) + kOscRingSamples));
    }
};

// m_start is the creation time, from which RightEdgeMilliseconds counts replayed time.
CTrend::CTrend(COscData& data, const CKSLanHandle* pLan)
    : m_data(data), m_pLan(pLan), m_start(CLocalClock::Now()) {}

void CTrend::SetPlotRect(int left, int top, int right, int bottom) {
    const int oldWidth = PlotWidth();
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    // Both fractions at 0 are taken as cursors not yet placed, and then the offsets are left as
    // they are.
    const bool placed = m_cursorFraction[0] != 0.0f || m_cursorFraction[1] != 0.0f;
    if (PlotWidth() != oldWidth && placed) {
        // Rescales from the stored fractions so the cursors keep their relative place: 0.25 of 800
        // px becomes 150 of 600 px.
        m_cursorOffset[0] = static_cast<int>(m_cursorFraction[0] * float(PlotWidth()));
        m_cursorOffset[1] = static_cast<int>(m_cursorFraction[1] * float(PlotWidth()));
        m_cursorsCoincide = m_cursorOffset[0] + m_cursorOffset[1] == PlotWidth();
        RecomputeCursorIndexes();
    }
}

void CTrend::SetCursors(int offsetA, int offsetB, bool recompute) {
    m_cursorOffset = {offsetA, offsetB};
    // Offsets summing to the width put both lines on one column, and DrawCursors then draws only
    // one line.
    m_cursorsCoincide = offsetA + offsetB == PlotWidth();
    // Without recompute only the pixel offsets change. Fractions and sample indexes keep their old
    // values until the next recompute.
    if (!recompute)
        return;
    const int width = PlotWidth();
    // A zero-width plot stores fractions of 0, which SetPlotRect then reads as unplaced.
    m_cursorFraction[0] = width == 0 ? 0.0f : float(offsetA) / float(width);
    m_cursorFraction[1] = width == 0 ? 0.0f : float(offsetB) / float(width);
    RecomputeCursorIndexes();
}

void CTrend::RecomputeCursorIndexes() {
    const tagTrendView view = m_state.View();
    // Cursor A is measured from the left, so its offset from the right is the width minus it. B is
    // already measured from the right.
    m_cursorIndex[0] = SampleIndexAt(PlotWidth() - m_cursorOffset[0], view);
    m_cursorIndex[1] = SampleIndexAt(m_cursorOffset[1], view);
}

// Like the curves, the cursors read across the ring's end once it has wrapped.
int32_t CTrend::SampleIndexAt(int offsetFromRight, const tagTrendView& view) const {
    const int width = PlotWidth();
    if (view.nNewest < 0 || width <= 0)
        return -1;
    // Example: width 800, span 1600 and offset 200 give 400 samples back. From newest 100 that is
    // −300, which becomes kOscRingSamples − 300 when the ring has wrapped and −1 otherwise.
    const int64_t back = int64_t(offsetFromRight) * view.nSpan / width;
    int64_t index = view.nNewest - back;
    if (index < 0 && view.nTotal >= kOscRingSamples)
        index += kOscRingSamples;
    // −1 marks no sample, and CursorReadout and ListRow read it as EMPTY_SAMPLE.
    return index < 0 || index >= kOscRingSamples ? -1 : static_cast<int32_t>(index);
}

void CTrend::SetColors(COLORREF text, COLORREF frameScale, COLORREF grid,
                       COLORREF windowBackground) {
    m_textColor = text;
    m_frameColor = frameScale;
    m_gridColor = grid;
    m_windowBackground = windowBackground;
}

void CTrend::DrawGrid(QPainter& painter) const {
    painter.save();
    painter.setPen(MakePen(m_gridColor, 1, Qt::DotLine));
    const int quarter = PlotWidth() / 4;
    // Three vertical lines split the width into quarters and seven horizontal lines split the
    // height into eighths. The integer quarter leaves any remainder in the rightmost part.
    for (int k = 1; k <= 3; ++k)
        painter.drawLine(m_left + k * quarter, m_top, m_left + k * quarter, m_bottom);
    const float height = float(m_bottom - m_top);
    for (int k = 1; k <= 7; ++k) {
        const int y = m_top + static_cast<int>(float(k) * height / 8.0f);
        painter.drawLine(m_left, y, m_right, y);
    }
    painter.restore();
}

void CTrend::DrawFrameScale(QPainter& painter) const {
    painter.save();
    painter.setPen(MakePen(m_frameColor, 1, Qt::SolidLine));
    const int l = m_left;
    const int r = m_right;
    const int t = m_top;
    const int b = m_bottom;
    // The frame stands 3 px outside the plot on top and on both sides.
    painter.drawLine(l - 3, t - 1, r + 3, t - 1);
    painter.drawLine(l - 3, t - 1, l - 3, b - 2);
    painter.drawLine(r + 3, t - 1, r + 3, b - 2);

    const int h = b - t + 1;
    for (int d = 0; d <= 8; ++d) {
        // Nine major ticks, 7 px long, mark the eighths of the height on both sides.
        const int y = t - 1 + d * h / 8;
        painter.drawLine(l - 3, y, l - 10, y);
        painter.drawLine(r + 3, y, r + 10, y);
        // The last major tick gets no minor ticks below it.
        if (d == 8)
            break;
        for (int m = 1; m <= 4; ++m) {
            // h / 40 is a fifth of an eighth, so four 3 px minor ticks split each division into
            // five.
            const int ym = y + m * h / 40;
            painter.drawLine(l - 3, ym, l - 6, ym);
            painter.drawLine(r + 3, ym, r + 6, ym);
        }
    }

    // The time axis runs 3 px below the plot. It has a major tick at each quarter, four minor
    // ticks per quarter and a closing tick at the right edge.
    const int axis = b + 3;
    painter.drawLine(l, axis, r, axis);
    const int quarter = PlotWidth() / 4;
    for (int d = 0; d < 4; ++d) {
        const int x = l + d * quarter;
        painter.drawLine(x, axis, x, b + 10);
        for (int m = 1; m <= 4; ++m)
            painter.drawLine(x + m * quarter / 5, axis, x + m * quarter / 5, b + 6);
    }
    painter.drawLine(r, axis, r, b + 10);
    painter.restore();
}

void CTrend::DrawCurves(QPainter& painter) const {
    const tagTrendView view = m_state.View();
    // Nothing is drawn when no samples are held, the span is empty or the plot has no width.
    if (view.nTotal == 0 || view.nNewest < 0 || view.nSpan <= 0 || PlotWidth() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < kOscChannels; ++i) {
        const tagOscChannel& channel = m_data.Channel(i);
        if (!channel.bUsed || !channel.bVisible)
            continue;
        tagOscRange range{channel.nShowMax, channel.nShowMin};
        // m_manualRange replaces each channel's own limits with the ones stored in the data.
        if (m_manualRange)
            range = m_data.ManualRange(i);
        // The 64-bit difference cannot overflow for extreme limits. An empty or inverted range
        // skips the channel, so tagYMap never divides by zero.
        if (int64_t(range.nMax) - range.nMin <= 0)
            continue;
        painter.setPen(MakePen(channel.crColor, channel.nPenWidth, ToPenStyle(channel.nPenStyle)));
        DrawChannel(painter, i, range, view);
    }
    painter.restore();
}

void CTrend::DrawChannel(QPainter& painter, int index, const tagOscRange& range,
                         const tagTrendView& view) const {
    const tagOscChannel& channel = m_data.Channel(index);
    // Serial channels always use DrawSerial. Ethernet channels change from joined samples to
    // per-column minimum and maximum once the span reaches the plot width. Other link kinds draw
    // nothing.
    if (channel.nLinkKind == kOscLinkSerial)
        DrawSerial(painter, channel, range, view);
    else if (channel.nLinkKind == kOscLinkEthernet && view.nSpan < PlotWidth())
        DrawLines(painter, channel, range, view);
    else if (channel.nLinkKind == kOscLinkEthernet)
        DrawColumns(painter, channel, m_data.MinMax(index), range, view);
}

// Fewer samples than pixels: neighbouring samples joined, cut at the plot's edges.
void CTrend::DrawLines(QPainter& painter, const tagOscChannel& channel, const tagOscRange& range,
                       const tagTrendView& view) const {
    const tagRingWalk walk{channel.pRing, view.nNewest, view.nTotal};
    const tagYMap y{double(m_bottom), double(m_bottom - m_top), double(range.nMin),
                    double(int64_t(range.nMax) - range.nMin), channel.nAltMap != 0};
    // Pixels per sample, above 1 here because DrawLines runs only while the span is below the
    // width.
    const double step = double(PlotWidth()) / view.nSpan;
    for (int64_t k = 0; k < view.nSpan; ++k) {
        const int32_t v0 = walk.At(k);
        const int32_t v1 = walk.At(k + 1);
        // A segment with an empty end is dropped, which leaves a gap.
        if (v0 == EMPTY_SAMPLE || v1 == EMPTY_SAMPLE)
            continue;
        // Sample k sits at right − k × step, so the last segment, from span − 1 to span, ends on
        // the left edge. Values beyond the range map outside the plot and ClipSegment cuts them
        // off.
        QLineF line(m_right - k * step, y(v0), m_right - (k + 1) * step, y(v1));
        if (ClipSegment(line, m_left, m_top, m_right, m_bottom))
            painter.drawLine(line);
    }
}

// More samples than pixels: one stroke from the smallest to the largest sample of each
// pixel column, joined to the next column, values beyond the range held at the edge.
void CTrend::DrawColumns(QPainter& painter, const tagOscChannel& channel, const COscMinMax& minMax,
                         const tagOscRange& range, const tagTrendView& view) const {
    const tagRingWalk walk{channel.pRing, view.nNewest, view.nTotal};
    const tagYMap map{double(m_bottom), double(m_bottom - m_top), double(range.nMin),
                      double(int64_t(range.nMax) - range.nMin), channel.nAltMap != 0};
    // Clamping holds out-of-range values on the top or bottom edge instead of clipping them away.
    auto y = [&](int32_t v) { return std::clamp(map(v), double(m_top), double(m_bottom)); };
    const int width = PlotWidth();
    // Samples per pixel column, at least 1 here.
    const double perPixel = double(view.nSpan) / width;
    // Per column the stroke from its minimum to its maximum (a point when they are
    // equal) and, when its range does not meet the previous column's, the join between
    // their nearest ends.
    m_joins.clear();
    m_strokes.clear();
    bool joined = false;
    double previousTop = 0.0; // pixel rows of the previous column's stroke
    double previousBottom = 0.0;
    // With many samples per column its borders move to the nearest leaf of the min/max
    // pyramid (less than a quarter pixel), so that no column reads single samples.
    const bool snap = perPixel >= 4.0 * COscMinMax::kLeafSamples;
    auto border = [&](int c) {
        // border(c) is the first sample back of column c: perPixel 2.5 puts column 3 at 7. With
        // snap on, it is rounded to a multiple of kLeafSamples.
        const double k = c * perPixel;
        if (!snap)
            return static_cast<int64_t>(k);
        return static_cast<int64_t>(std::llround(k / COscMinMax::kLeafSamples)) *
               COscMinMax::kLeafSamples;
    };
    for (int c = 0; c < width; ++c) {
        const int64_t k0 = border(c);
        // The total may cut the last column short. A column that starts past the total ends the
        // loop, since every older column would be empty too.
        const int64_t k1 = std::min<int64_t>(border(c + 1), view.nTotal);
        if (k0 >= view.nTotal)
            break;
        tagColumn column;
        column.ScanBack(walk, minMax, k0, k1);
        if (column.range.Empty()) {
            // An empty column breaks the trace, so the next filled column is not joined across the
            // gap.
            joined = false;
            continue;
        }
        // Column 0 is the rightmost pixel and holds the newest samples.
        const double x = m_right - c;
        const double top = std::min(y(column.range.min), y(column.range.max));
        const double bottom = std::max(y(column.range.min), y(column.range.max));
        // Rows grow downward. A stroke wholly above the previous one joins the previous top to its
        // own bottom, and one wholly below joins the previous bottom to its own top. Strokes that
        // overlap need no join.
        if (joined && bottom < previousTop)
            m_joins.emplace_back(x + 1, previousTop, x, bottom);
        else if (joined && top > previousBottom)
            m_joins.emplace_back(x + 1, previousBottom, x, top);
        m_strokes.emplace_back(x, top, x, bottom);
        previousTop = top;
        previousBottom = bottom;
        joined = true;
    }
    // Joins are drawn first, with the strokes over them.
    painter.drawLines(m_joins.data(), static_cast<int>(m_joins.size()));
    DrawStrokes(painter);
}

// Solid strokes are filled as rectangles of the pen's width, which the raster engine
// does far faster than drawing them as lines.
void CTrend::DrawStrokes(QPainter& painter) const {
    const QPen pen = painter.pen();
    // Patterned pens keep their pattern only on real lines, and a stroke of zero height becomes a
    // point.
    if (pen.style() != Qt::SolidLine) {
        for (const QLineF& stroke : m_strokes) {
            if (stroke.y1() == stroke.y2())
                painter.drawPoint(stroke.p1());
            else
                painter.drawLine(stroke);
        }
        return;
    }
    const int width = std::max(1, pen.width());
    for (const QLineF& stroke : m_strokes) {
        // Strokes store the top as y1, so the height runs from the rounded top to the rounded
        // bottom inclusive, and a point still fills one row.
        const long top = std::lround(stroke.y1());
        // The pen width is centred on the column: width 3 covers x − 1 … x + 1 and width 2 covers
        // x … x + 1.
        const QRect rect(static_cast<int>(std::lround(stroke.x1())) - (width - 1) / 2,
                         static_cast<int>(top), width,
                         static_cast<int>(std::lround(stroke.y2()) - top + 1));
        painter.fillRect(rect, pen.color());
    }
}

// Polled channels carry one value per block: every 64th sample back from the newest,
// joined in 63 equal steps over the 64 positions between them.
void CTrend::DrawSerial(QPainter& painter, const tagOscChannel& channel, const tagOscRange& range,
                        const tagTrendView& view) const {
    const tagRingWalk walk{channel.pRing, view.nNewest, view.nTotal};
    const tagYMap y{double(m_bottom), double(m_bottom - m_top), double(range.nMin),
                    double(int64_t(range.nMax) - range.nMin), channel.nAltMap != 0};
    const double step = double(PlotWidth()) / view.nSpan;
    constexpr int kSteps = kOscBlockSamples - 1;
    // k moves one block per pass, joining the sample at k to the one a block older.
    for (int64_t k = 0; k < view.nSpan; k += kOscBlockSamples) {
        const int32_t v0 = walk.At(k);
        const int32_t v1 = walk.At(k + kOscBlockSamples);
        if (v0 == EMPTY_SAMPLE || v1 == EMPTY_SAMPLE)
            continue;
        const QPointF from(m_right - k * step, y(v0));
        const QPointF to(m_right - (k + kOscBlockSamples) * step, y(v1));
        for (int s = 0; s < kSteps; ++s) {
            // Each piece is clipped on its own, so a segment partly outside the range still shows
            // its inner part.
            QLineF line(from + (to - from) * (double(s) / kSteps),
                        from + (to - from) * (double(s + 1) / kSteps));
            if (ClipSegment(line, m_left, m_top, m_right, m_bottom))
                painter.drawLine(line);
        }
    }
}

std::string CTrend::SpanTitle() const {
    // Without a LAN handle the title has no prefix.
    const std::string prefix = m_pLan ? m_pLan->LoadIniString("IDS_CTrend_str1") : std::string();
    // m_fSpan is in seconds: 2.5 gives "00:02:500" after the prefix.
    return prefix + MinuteText(static_cast<int64_t>(std::lround(double(m_fSpan) * 1000.0)));
}

int32_t CTrend::RightEdgeMilliseconds(const tagTrendView& view) const {
    if (m_live) {
        const tagLocalTime now = CLocalClock::Now();
        // While live, the right edge is the wall clock's position within the current hour.
        return (now.nMinute * 60 + now.nSecond) * 1000 + now.nMillisecond;
    }
    // During replay, the right edge is the start time plus the time of the samples up to the
    // newest, with each block taking m_period. Example: newest 639, m_period 10 and 64-sample
    // blocks give 640 × 10 / 64 = 100 ms.
    const int64_t run = int64_t(view.nNewest + 1) * m_period / kOscBlockSamples;
    // The sum can exceed an hour, and TimeLabels wraps it.
    return static_cast<int32_t>((m_start.nMinute * 60 + m_start.nSecond) * 1000 +
                                m_start.nMillisecond + run);
}

// Labels before the hour's start are shown modulo the hour.
std::array<std::string, 5> CTrend::TimeLabels() const {
    const int64_t right = RightEdgeMilliseconds(m_state.View());
    const int64_t quarter = std::llround(double(m_fSpan) * 1000.0 / 4.0);
    std::array<std::string, 5> labels;
    // Label i lies i quarters of the span left of the right edge, and the double modulo keeps it
    // within one hour. Example: right edge 1000 ms with a 2500 ms quarter gives −1500, shown as
    // "59:58:500".
    for (int i = 0; i < 5; ++i)
        labels[i] = MinuteText(((right - i * quarter) % kHourMs + kHourMs) % kHourMs);
    return labels;
}

void CTrend::DrawTimeAxis(QPainter& painter) const {
    painter.save();
    QFont font("Arial");
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(ToQColor(m_textColor));
    const int centre = (m_left + m_right) / 2;
    // The span title is centred above the plot.
    painter.drawText(QRect(centre - 295, m_top - 29, 590, 15), Qt::AlignCenter,
                     QString::fromStdString(SpanTitle()));
    const std::array<std::string, 5> labels = TimeLabels();
    const int width = PlotWidth();
    // The positions run from right to left, matching the labels, newest first.
    const int xs[5] = {m_right, m_right - width / 4, centre, m_left + width / 4, m_left};
    for (int i = 0; i < 5; ++i)
        painter.drawText(QRect(xs[i] - 25, m_bottom + 9, 65, 15), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(labels[i]));
    painter.restore();
}

// The cursor lines are drawn over the finished plot on every paint, so they need no
// raster operation to be erased.
void CTrend::DrawCursors(QPainter& painter) {
    // Indexes are recomputed on every paint, so readouts taken afterwards follow the current zoom
    // and pan.
    RecomputeCursorIndexes();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Clears the 12 px strip above the plot where the handles sit, so old handles vanish.
    painter.fillRect(QRect(m_left - 4, m_top - 12, PlotWidth() + 9, 12),
                     ToQColor(m_windowBackground));
    // Cursor A stands A px right of the left edge and cursor B stands B px left of the right edge.
    const int xs[2] = {m_left + m_cursorOffset[0], m_right - m_cursorOffset[1]};
    for (int i = 0; i < 2; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(m_cursorSelected[i] ? kSelectedHandleColor : kHandleColor));
        painter.drawEllipse(QRect(xs[i] - 4, m_top - 12, 8, 12));
    }
    painter.setPen(MakePen(kCursorLineColor, 1, Qt::SolidLine));
    painter.drawLine(xs[0], m_top, xs[0], m_bottom + 2);
    // Coinciding cursors share one line.
    if (!m_cursorsCoincide)
        painter.drawLine(xs[1], m_top, xs[1], m_bottom + 2);
    painter.restore();
}

tagCursorReadout CTrend::CursorReadout(int channel, bool replay) const {
    tagCursorReadout readout;
    if (channel < 0 || channel >= kOscChannels)
        return readout;
    const tagOscChannel& c = m_data.Channel(channel);
    // Index −1 (no sample under the cursor) or a channel without a ring reads as empty.
    auto sample = [&](int32_t index) {
        return index < 0 || !c.pRing ? EMPTY_SAMPLE : c.pRing[index];
    };
    const int32_t a = sample(m_cursorIndex[0]);
    const int32_t b = sample(m_cursorIndex[1]);
    readout.a = OscValueText(c, a, replay);
    readout.b = OscValueText(c, b, replay);
    // The difference is taken on raw values, widened to 64 bits so two 32-bit samples cannot
    // overflow, then scaled like a sample. It stays empty unless both cursors hit data.
    if (a != EMPTY_SAMPLE && b != EMPTY_SAMPLE)
        readout.diff = OscValueText(c, int64_t(b) - a, replay);
    return readout;
}

namespace {

// A value text read back as a whole number and shown in hexadecimal; empty stays empty.
std::string HexText(const std::string& text, const char* format) {
    if (text.empty())
        return text;
    char out[32];
    // strtol reads only the leading integer of the decimal text: "-1.50" becomes −1, which "0x%X"
    // prints as 0xFFFFFFFF.
    std::snprintf(out, sizeof out, format,
                  static_cast<unsigned>(std::strtol(text.c_str(), nullptr, 10)));
    return out;
}

} // namespace

tagOscListRow CTrend::ListRow(int channel, bool replay, const std::string& state,
                              const std::string& driveValue) const {
    tagOscListRow row;
    if (channel < 0 || channel >= kOscChannels)
        return row;
    const tagOscChannel& c = m_data.Channel(channel);
    const tagTrendView view = m_state.View();
    auto sample = [&](int32_t index) {
        return index < 0 || !c.pRing ? EMPTY_SAMPLE : c.pRing[index];
    };
    // The signal name comes from the linked row when there is one, and otherwise from the
    // channel's source text.
    row.signal = c.pRow ? c.pRow->name : c.szSource;
    row.state = state;
    // Replayed runs show no drive value.
    row.driveValue = replay ? std::string() : driveValue;
    row.newest = OscValueText(c, sample(view.nNewest), replay);
    // Cursor A sits at left + A, cursor B at right - B.
    const bool aFirst = m_cursorOffset[0] + m_cursorOffset[1] <= PlotWidth();
    const int32_t earlier = sample(m_cursorIndex[aFirst ? 0 : 1]);
    const int32_t later = sample(m_cursorIndex[aFirst ? 1 : 0]);
    row.earlier = OscValueText(c, earlier, replay);
    row.later = OscValueText(c, later, replay);
    if (earlier != EMPTY_SAMPLE && later != EMPTY_SAMPLE)
        row.difference = OscValueText(c, int64_t(later) - earlier, replay);
    // The plot spans m_period × span / block size in time, and the part between the cursors is
    // that times one minus both fractions. Example: m_period 10, span 6400, 64-sample blocks and
    // fractions of 0.25 each give 1000 × 0.5 = 500 ms. fabs covers crossed cursors, whose
    // fractions sum above 1.
    const double between = double(m_period) * view.nSpan / kOscBlockSamples *
                           (1.0 - m_cursorFraction[0] - m_cursorFraction[1]);
    row.between = MinuteText(static_cast<int64_t>(std::fabs(between)));
    if (c.bHasData) {
        // Seen extremes are shown only once the channel has received data.
        row.seenMax = OscValueText(c, c.nSeenMax, replay);
        row.seenMin = OscValueText(c, c.nSeenMin, replay);
    }
    // A negative nDecimal marks the channel as signed, as in OscValueScale.
    row.isSigned = c.nDecimal < 0 ? "Y" : "N";
    row.radix = std::to_string(c.nRadix);
    // Base 16 rewrites the scaled texts in hexadecimal, with the newest value padded to four
    // digits.
    if (c.nRadix == 16) {
        row.newest = HexText(row.newest, "0x%04X");
        for (std::string* text :
             {&row.earlier, &row.later, &row.difference, &row.seenMax, &row.seenMin})
            *text = HexText(*text, "0x%X");
    }
    return row;
}
