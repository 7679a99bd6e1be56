/*
 * Paints the trend into the widget and turns mouse input into cursor moves, pans and zooms. Layout
 * gives CTrend the plot rectangle inside the fixed margins, and paintEvent fills the backgrounds
 * and then lets CTrend draw each layer. While m_window holds a view, zoom and pan change that held
 * view, and ShowWindow copies it into the trend's state. While following, span changes go straight
 * to the trend. m_followSpan keeps the followed span so that releasing the hold restores it.
 */
#include "FormviewOsciView.h"

#include "Trend.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

QColor FromColorRef(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

constexpr int kGrab = 4; // pixels either side of a cursor line

} // namespace

CFormviewOsciView::CFormviewOsciView(CTrend& trend, QWidget* parent)
    : QWidget(parent), m_trend(trend) {
    setObjectName("CFormviewOsciView");
    setAccessibleName("CFormviewOsciView");
    setMinimumSize(320, 200);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CFormviewOsciView::SetBackgrounds(uint32_t plot, uint32_t window) {
    m_plotBackground = plot;
    m_windowBackground = window;
    update();
}

void CFormviewOsciView::Layout() {
    // The max keeps the plot at least one pixel wide and high: a view 80 pixels wide gets right
    // edge 49 instead of 32.
    m_trend.SetPlotRect(kMarginLeft, kMarginTop, std::max(kMarginLeft + 1, width() - kMarginRight),
                        std::max(kMarginTop + 1, height() - kMarginBottom));
    m_trend.RecomputeCursorIndexes();
}

void CFormviewOsciView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CFormviewOsciView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FromColorRef(m_windowBackground));
    painter.fillRect(
        QRect(QPoint(m_trend.Left(), m_trend.Top()), QPoint(m_trend.Right(), m_trend.Bottom())),
        FromColorRef(m_plotBackground));
    // Indexes are recomputed on every paint so the cursors match the samples drawn now; the
    // cursors are drawn last, above the curves.
    m_trend.RecomputeCursorIndexes();
    m_trend.DrawGrid(painter);
    m_trend.DrawCurves(painter);
    m_trend.DrawFrameScale(painter);
    m_trend.DrawTimeAxis(painter);
    m_trend.DrawCursors(painter);
}

void CFormviewOsciView::Hold(bool hold) {
    // A second Hold with the same value does nothing, so m_followSpan is not overwritten by a
    // zoomed span.
    if (hold == m_window.Holding())
        return;
    if (hold) {
        const tagTrendView view = m_trend.State().View();
        m_followSpan = view.nSpan;
        m_window.Hold(view);
        return;
    }
    // Releasing the hold restores the span saved when it began and drops any zoom; a saved span of
    // 0 leaves the trend's span alone.
    m_window.Follow();
    if (m_followSpan > 0)
        m_trend.SetSpan(m_followSpan);
}

void CFormviewOsciView::Rehold() {
    const tagTrendView view = m_trend.State().View();
    // When already holding, m_followSpan keeps the span from before the first hold, not the held
    // one.
    if (!m_window.Holding())
        m_followSpan = view.nSpan;
    m_window.Hold(view);
    update();
}

void CFormviewOsciView::SetSpan(int32_t span) {
    // Stored in either mode, so a later Hold(false) returns to this span.
    m_followSpan = span;
    if (!m_window.Holding()) {
        m_trend.SetSpan(span);
        return update();
    }
    m_window.SetSpan(span);
    ShowWindow();
}

void CFormviewOsciView::ResetZoom() {
    if (!m_window.Holding())
        return;
    m_window.Reset();
    ShowWindow();
}

void CFormviewOsciView::ShowWindow() {
    const tagTrendView view = m_window.View();
    // Copies the window's newest sample, total and span into the trend, so drawing and cursor
    // values show the held range.
    m_trend.State().SetNewest(view.nNewest, view.nTotal);
    m_trend.SetSpan(view.nSpan);
    m_trend.RecomputeCursorIndexes();
    emit cursorsMoved();
    update();
}

int CFormviewOsciView::CursorNear(int x) const {
    // Cursor A is measured from the plot's left edge and B from its right edge; A is tested first
    // and wins when both lie within kGrab.
    const int a = m_trend.Left() + m_trend.CursorOffset(0);
    const int b = m_trend.Right() - m_trend.CursorOffset(1);
    if (std::abs(x - a) <= kGrab)
        return 0;
    if (std::abs(x - b) <= kGrab)
        return 1;
    return -1;
}

void CFormviewOsciView::MoveCursor(int which, int x) {
    // Clamped to the plot, so a drag past the edge pins the cursor there; with left 48, right 252
    // and x 100, A's offset becomes 52.
    x = std::clamp(x, m_trend.Left(), m_trend.Right());
    int a = m_trend.CursorOffset(0);
    int b = m_trend.CursorOffset(1);
    if (which == 0)
        a = x - m_trend.Left();
    else
        b = m_trend.Right() - x;
    m_trend.SetCursors(a, b, true);
    emit cursorsMoved();
    update();
}

void CFormviewOsciView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int x = static_cast<int>(event->position().x());
    m_dragCursor = CursorNear(x);
    for (int i = 0; i < 2; ++i)
        m_trend.SelectCursor(i, i == m_dragCursor);
    // Panning starts only away from the cursors and only while holding.
    m_panning = m_dragCursor < 0 && m_window.Holding();
    m_lastX = x;
    update();
}

void CFormviewOsciView::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    if (m_dragCursor >= 0) {
        MoveCursor(m_dragCursor, x);
    } else if (m_panning) {
        m_window.Pan(x - m_lastX, m_trend.Right() - m_trend.Left());
        m_lastX = x;
        ShowWindow();
    } else {
        setCursor(CursorNear(x) >= 0   ? Qt::SizeHorCursor
                  : m_window.Holding() ? Qt::OpenHandCursor
                                       : Qt::ArrowCursor);
    }
}

void CFormviewOsciView::mouseReleaseEvent(QMouseEvent*) {
    m_dragCursor = -1;
    m_panning = false;
}

void CFormviewOsciView::wheelEvent(QWheelEvent* event) {
    if (!m_window.Holding())
        return QWidget::wheelEvent(event);
    // Counted in whole notches of 120 by integer division: a delta of 240 zooms by 2 and -120 by
    // -1.
    const int notches = event->angleDelta().y() / 120;
    // The anchor is the pointer's distance from the plot's right edge.
    const int anchor = m_trend.Right() - static_cast<int>(event->position().x());
    m_window.Zoom(notches, anchor, m_trend.Right() - m_trend.Left());
    ShowWindow();
    event->accept();
}
