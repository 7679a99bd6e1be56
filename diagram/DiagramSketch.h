#pragma once

#include <QRect>

#include <cstdint>

class QPainter;
class QWidget;

// State colour of one switch. Stored as a 32-bit integer because callers pass values read
// from a drive; a value outside these three draws nothing.
enum enSwitchCol : std::int32_t {
    SwitchNotShown = 0, // no fill
    SwitchRed = 1,
    SwitchGreen = 2,
};

// The one-line main circuit (bus, breaker QF, contactors KM2 and KM1, charging branch,
// equipment box) with each switch filled in its state colour. The layout is 190 x 450
// pixels; drawing happens at call time, so callers draw from their paint handler.
class CDiagramSketch {
public:
    static constexpr int kWidth = 190;
    static constexpr int kHeight = 450;

    void SetQFSwitch(enSwitchCol state) { m_QF = state; }
    void SetKM1Switch(enSwitchCol state) { m_KM1 = state; }
    void SetKM2Switch(enSwitchCol state) { m_KM2 = state; }

    // Resizes the control to 190 x 450 at its place and draws the diagram over it with a
    // painter open on the dialog, an ancestor of the control (when the dialog is null or
    // not an ancestor, the painter is taken to be open on the control's parent).
    void DrawDiagram(QWidget* control, const QWidget* dialog, QPainter& painter) const;

    // Draws the diagram into the rectangle, scaled uniformly to fit and anchored at its
    // top-left corner; nothing is drawn outside it, nothing at all when it is empty.
    void DrawDiagram(QPainter& painter, const QRect& rect) const;

    // Lays out the picture controls of the panel (no drawing): the frame becomes 190 x 450
    // at its place, the state picture and the side picture sit inside it. Null controls are
    // left alone; without a frame nothing moves.
    static void DrawCartoon(QWidget* frame, QWidget* picture, QWidget* side);

private:
    static void DrawRect(QPainter& painter, const QRect& rect, std::uint32_t colorRef);
    static void ShowRect(QPainter& painter, const QRect& rect, enSwitchCol state);
    void DrawLayout(QPainter& painter) const;

    enSwitchCol m_QF = SwitchRed;
    enSwitchCol m_KM1 = SwitchRed;
    enSwitchCol m_KM2 = SwitchRed;
};
