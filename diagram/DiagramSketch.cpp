/*
 * Draws the main-circuit diagram in a fixed 190 x 450 layout, scaled into the rectangle it is
 * given, and places the panel's picture controls. Both DrawDiagram overloads end in DrawLayout. It
 * draws the bus, the main line, the charging branch and the equipment box first, then the three
 * switch boxes, coloured from the states set through the setters.
 */
#include "DiagramSketch.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace {

// Colours are kept as 0x00BBGGRR values and become QColor only where they are drawn.
constexpr std::uint32_t kColorRed = 0x0000FF;
constexpr std::uint32_t kColorGreen = 0x00FF00;
constexpr std::uint32_t kColorBlack = 0x000000;
constexpr std::uint32_t kColorEquipment = 0xD2D2D2;

QColor FromColorRef(std::uint32_t c) {
    // Red is the low byte, so 0x0000FF becomes QColor(255, 0, 0).
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Boxes are given by their edges (left, top, right, bottom); right and bottom lie outside.
QRect BoxOf(int left, int top, int right, int bottom) {
    // QRect's right and bottom are inclusive, hence the minus one: BoxOf(85, 50, 105, 110) covers
    // x 85 to 104 and y 50 to 109, which is 20 x 60 pixels.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

const QRect kQFBox = BoxOf(85, 50, 105, 110);
const QRect kKM2Box = BoxOf(85, 140, 105, 200);
const QRect kKM1Box = BoxOf(85, 260, 105, 320);
const QRect kResistorBox = BoxOf(25, 260, 45, 320);
const QRect kEquipmentBox = BoxOf(35, 370, 155, 430);

// Text is placed by the top-left corner of its first line, not by its base line.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    // Adding the ascent moves the base line down so that the top of the text sits at y.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

} // namespace

void CDiagramSketch::DrawDiagram(QWidget* control, const QWidget* dialog, QPainter& painter) const {
    if (control == nullptr)
        return;
    control->resize(kWidth, kHeight);
    // When the dialog is not an ancestor, pos() is in the parent's coordinates, so the painter
    // must then be open on the parent.
    const bool inDialog = dialog != nullptr && dialog->isAncestorOf(control);
    const QPoint topLeft = inDialog ? control->mapTo(dialog, QPoint(0, 0)) : control->pos();
    // A control held smaller by its size limits gets a smaller diagram, never an overflow.
    DrawDiagram(painter, QRect(topLeft, control->size()));
}

void CDiagramSketch::DrawDiagram(QPainter& painter, const QRect& rect) const {
    if (!painter.isActive() || rect.isEmpty())
        return;
    // Taking the smaller ratio keeps the aspect: a 95 x 450 rectangle gives a scale of 0.5 and a
    // 95 x 225 diagram at its top, with the rest left blank.
    const qreal scale = std::min(qreal(rect.width()) / kWidth, qreal(rect.height()) / kHeight);
    // Saving and restoring keeps the clip and the transform from leaking into the caller's later
    // drawing.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    DrawLayout(painter);
    painter.restore();
}

void CDiagramSketch::DrawLayout(QPainter& painter) const {
    painter.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(20, 20, 170, 20);

    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(95, 20, 95, 370);
    painter.setBackgroundMode(Qt::TransparentMode);
    DrawTextAt(painter, 125, 80, QStringLiteral("QF"));
    DrawTextAt(painter, 125, 170, QStringLiteral("KM2"));
    DrawTextAt(painter, 125, 290, QStringLiteral("KM1"));

    DrawRect(painter, kResistorBox, kColorBlack);
    painter.drawLine(35, 230, 95, 230);
    painter.drawLine(35, 350, 95, 350);
    painter.drawLine(35, 230, 35, 260);
    painter.drawLine(35, 350, 35, 320);

    DrawRect(painter, kEquipmentBox, kColorEquipment);
    DrawTextAt(painter, 75, 390, QStringLiteral("eVARG"));

    // The switch boxes are drawn last so that a coloured switch covers the main line; a switch
    // that is not shown lets the line show through.
    ShowRect(painter, kQFBox, m_QF);
    ShowRect(painter, kKM1Box, m_KM1);
    ShowRect(painter, kKM2Box, m_KM2);
}

void CDiagramSketch::DrawRect(QPainter& painter, const QRect& rect, std::uint32_t colorRef) {
    painter.fillRect(rect, FromColorRef(colorRef));
}

void CDiagramSketch::ShowRect(QPainter& painter, const QRect& rect, enSwitchCol state) {
    switch (state) {
    case SwitchRed:
        DrawRect(painter, rect, kColorRed);
        break;
    case SwitchGreen:
        DrawRect(painter, rect, kColorGreen);
        break;
    default:
        break; // not shown, or a state the drive should not report: the line shows through
    }
}

void CDiagramSketch::DrawCartoon(QWidget* frame, QWidget* picture, QWidget* side) {
    if (frame == nullptr)
        return;
    frame->resize(kWidth, kHeight);
    // The frame's origin is taken in global coordinates and mapped into each control's own parent,
    // so the picture lands at frame (4, 10) at 132 x 430 and the side at frame (140, 10) at 45 x
    // 430, even when their parents differ from the frame.
    const QPoint origin = frame->mapToGlobal(QPoint(0, 0));
    const auto place = [&origin](QWidget* w, int dx, int dy, int width, int height) {
        if (w == nullptr)
            return;
        const QWidget* parent = w->parentWidget();
        const QPoint at = parent != nullptr ? parent->mapFromGlobal(origin) : origin;
        w->setGeometry(at.x() + dx, at.y() + dy, width, height);
    };
    place(picture, 4, 10, 132, 430);
    place(side, 140, 10, 45, 430);
}
