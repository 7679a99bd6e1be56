#pragma once

#include "OscViewWindow.h"

#include <QWidget>

class CTrend;

// The plot of the oscilloscope: the trend's grid, curves, frame and scale, time axis and
// cursors over the plot background. The cursors are dragged by their lines or handles;
// while the samples are held (paused or stopped) the wheel zooms around the pointer and
// dragging elsewhere pans.
class CFormviewOsciView : public QWidget {
    Q_OBJECT
public:
    // Margins of the plot inside the view: room for the scale, the title and the labels.
    static constexpr int kMarginLeft = 48, kMarginTop = 40, kMarginRight = 48, kMarginBottom = 34;

    CFormviewOsciView(CTrend& trend, QWidget* parent = nullptr);

    // Plot and window backgrounds (COLORREF).
    void SetBackgrounds(uint32_t plot, uint32_t window);
    // Holds the samples shown now (zoom and pan work on them) or follows the newest again.
    void Hold(bool hold);
    bool Holding() const { return m_window.Holding(); }
    const COscViewWindow& Window() const { return m_window; }
    // Holds the trend's view as it stands now (a trigger or a file moved it).
    void Rehold();
    // The span of the time axis, held or followed.
    void SetSpan(int32_t span);
    // Back to the span the trend had when the samples were held.
    void ResetZoom();
    // The trend's plot rectangle for the view's size.
    void Layout();

signals:
    void cursorsMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The cursor (0 A, 1 B) whose line lies within a few pixels of x, or -1.
    int CursorNear(int x) const;
    void MoveCursor(int which, int x);
    void ShowWindow();

    CTrend& m_trend;
    COscViewWindow m_window;
    uint32_t m_plotBackground = 0xFFFFFF;
    uint32_t m_windowBackground = 0xE6E6E6;
    int m_dragCursor = -1;
    bool m_panning = false;
    int m_lastX = 0;
    int32_t m_followSpan = 0; // the span while following
};
