#pragma once

#include "LocalClock.h"
#include "OscDefine.h"
#include "TrendState.h"

#include <QLineF>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CKSLanHandle;
class COscData;
class COscMinMax;
class QPainter;
struct tagOscRange;

// The values under the two cursors and their difference, as the user reads them.
struct tagCursorReadout {
    std::string a;
    std::string b;
    std::string diff; // B - A
};

// The texts of one channel's row in the channel list pane.
struct tagOscListRow {
    std::string signal;     // the signal table row's name
    std::string state;      // connection state of the channel's drive
    std::string driveValue; // the machine object's per-drive value; empty in replay
    std::string newest;     // sample at the newest index
    std::string earlier;    // under the cursor nearer the left edge
    std::string later;      // under the other cursor
    std::string difference; // later - earlier
    std::string between;    // time between the cursors, mm:ss:mmm
    std::string seenMax;
    std::string seenMin;
    std::string isSigned; // "Y" or "N"
    std::string radix;    // "10" or "16"
};

// The plot of the oscilloscope view: which samples of the rings are on screen, and the
// drawing of grid, curves, frame and scale, time axis and the two measurement cursors.
// The view fills the plot with its background and then calls the drawing operations
// in that order, on the user-interface thread.
class CTrend {
public:
    static constexpr float kDefaultSpanSeconds = 10.0f;
    static constexpr int32_t kDefaultPeriod = 32; // milliseconds per 64-sample block
    static constexpr COLORREF kCursorLineColor = 0x00FFFF;
    static constexpr COLORREF kHandleColor = 0xFFFF00;
    static constexpr COLORREF kSelectedHandleColor = 0xFFFFFF;

    explicit CTrend(COscData& data, const CKSLanHandle* pLan = nullptr);
    virtual ~CTrend() = default;
    CTrend(const CTrend&) = delete;
    CTrend& operator=(const CTrend&) = delete;

    // Newest index, total count and span under the trend's lock.
    CTrendState& State() { return m_state; }
    const CTrendState& State() const { return m_state; }

    // The curve area in client pixels; a new width moves placed cursors with it.
    void SetPlotRect(int left, int top, int right, int bottom);
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Right() const { return m_right; }
    int Bottom() const { return m_bottom; }
    void SetSpan(int32_t samples) { m_state.SetSpan(samples); }

    // Cursor A's offset from the left edge, cursor B's from the right edge. With
    // recompute the fractions and the sample indexes under the cursors follow.
    void SetCursors(int offsetA, int offsetB, bool recompute);
    int CursorOffset(int which) const { return m_cursorOffset[which & 1]; }
    float CursorFraction(int which) const { return m_cursorFraction[which & 1]; }
    // Ring index under cursor 0 (A) or 1 (B); -1 when none.
    int32_t CursorIndex(int which) const { return m_cursorIndex[which & 1]; }
    bool CursorsCoincide() const { return m_cursorsCoincide; }
    void SelectCursor(int which, bool selected) { m_cursorSelected[which & 1] = selected; }
    // The indexes under the cursors for the newest index now held.
    void RecomputeCursorIndexes();
    // Ring index of the sample `offsetFromRight` pixels left of the right edge.
    int32_t SampleIndexAt(int offsetFromRight, const tagTrendView& view) const;

    // Live: the time axis follows the clock; otherwise it counts from the start time.
    void SetLive(bool live) { m_live = live; }
    bool Live() const { return m_live; }
    void SetStartTime(const tagLocalTime& start) { m_start = start; }
    const tagLocalTime& StartTime() const { return m_start; }
    void SetPeriod(int32_t periodMs) { m_period = periodMs > 0 ? periodMs : kDefaultPeriod; }
    int32_t Period() const { return m_period; }
    void SetSpanSeconds(float seconds) { m_fSpan = seconds; }
    float SpanSeconds() const { return m_fSpan; }
    // On: curves use the data store's manual ranges instead of their channels' own.
    void SetManualRange(bool on) { m_manualRange = on; }
    void SetColors(COLORREF text, COLORREF frameScale, COLORREF grid, COLORREF windowBackground);

    void DrawGrid(QPainter& painter) const;
    void DrawCurves(QPainter& painter) const;
    void DrawFrameScale(QPainter& painter) const;
    void DrawTimeAxis(QPainter& painter) const;
    void DrawCursors(QPainter& painter);

    // The title above the plot ("IDS_CTrend_str1" and the span as mm:ss:mmm).
    std::string SpanTitle() const;
    // The five labels of the time axis, right edge first.
    std::array<std::string, 5> TimeLabels() const;
    // The channel's values under the cursors; replay scales with the stored factors.
    tagCursorReadout CursorReadout(int channel, bool replay) const;
    // The channel list row of a channel; the state text and the drive's value come from
    // its machine object. Channels shown in hexadecimal give their values as 0x… .
    tagOscListRow ListRow(int channel, bool replay, const std::string& state,
                          const std::string& driveValue) const;

private:
    struct tagColumn;
    int PlotWidth() const { return m_right - m_left; }
    void DrawChannel(QPainter& painter, int index, const tagOscRange& range,
                     const tagTrendView& view) const;
    void DrawLines(QPainter& painter, const tagOscChannel& channel, const tagOscRange& range,
                   const tagTrendView& view) const;
    void DrawColumns(QPainter& painter, const tagOscChannel& channel, const COscMinMax& minMax,
                     const tagOscRange& range, const tagTrendView& view) const;
    void DrawStrokes(QPainter& painter) const;
    void DrawSerial(QPainter& painter, const tagOscChannel& channel, const tagOscRange& range,
                    const tagTrendView& view) const;
    int32_t RightEdgeMilliseconds(const tagTrendView& view) const;

    COscData& m_data;
    const CKSLanHandle* const m_pLan;
    CTrendState m_state;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
    std::array<int, 2> m_cursorOffset{};
    std::array<float, 2> m_cursorFraction{};
    std::array<int32_t, 2> m_cursorIndex{-1, -1};
    std::array<bool, 2> m_cursorSelected{};
    bool m_cursorsCoincide = false;
    bool m_live = false;
    tagLocalTime m_start{};
    int32_t m_period = kDefaultPeriod;
    float m_fSpan = kDefaultSpanSeconds;
    bool m_manualRange = false;
    COLORREF m_textColor = 0x000000;
    COLORREF m_frameColor = 0x000000;
    COLORREF m_gridColor = 0x808080;
    COLORREF m_windowBackground = 0xF0F0F0;
    // The column strokes of one curve and the joins between them, reused from paint to
    // paint.
    mutable std::vector<QLineF> m_joins;
    mutable std::vector<QLineF> m_strokes;
};
