/*
 * Tests CDiagramSketch by drawing it into an image filled with a background colour the sketch
 * never uses, then checking exact pixel colours. Drawn paints one sketch into a rectangle of a
 * fresh canvas; SpreadOf gives the bounding box and count of pixels of one colour; TouchedOutside
 * counts changed pixels outside a rectangle. Together they check where each switch box sits, how
 * each state fills it, the fixed line work and labels, scaling into smaller rectangles, that
 * nothing spills out of the rectangle, and the widget-based DrawDiagram and DrawCartoon layouts.
 */
#include "DiagramSketch.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Colours in failure messages as #rrggbb.
void PrintTo(const QColor& color, std::ostream* os) {
    *os << color.name().toStdString();
}

namespace {

// No part of the diagram uses this colour, so any pixel of another colour was drawn.
const QColor kBackground(0x40, 0x80, 0xC0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);
const QColor kEquipmentGrey(0xD2, 0xD2, 0xD2);

// The switch boxes in diagram coordinates, right and bottom edges included.
const QRect kQF(85, 50, 20, 60);
// QRect(85, 140, 20, 60) covers x 85 to 104 and y 140 to 199, since QRect's right and bottom are
// left + width - 1 and top + height - 1.
const QRect kKM2(85, 140, 20, 60);
const QRect kKM1(85, 260, 20, 60);

QImage Canvas(int width = 260, int height = 520) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kBackground);
    return image;
}

// The canvas is taken by value, so each call draws on its own image.
QImage Drawn(const CDiagramSketch& sketch, const QRect& rect, QImage image = Canvas()) {
    QPainter painter(&image);
    sketch.DrawDiagram(painter, rect);
    return image;
}

QColor Pixel(const QImage& image, QPoint at) {
    return image.pixelColor(at);
}

// Where pixels of exactly this colour lie, and how many there are.
struct tagColorSpread {
    QRect bounds;
    int count = 0;
};

// Scans every pixel and unites a 1 by 1 rectangle per match; with no match, count stays 0 and
// bounds stays a null QRect.
tagColorSpread SpreadOf(const QImage& image, const QColor& color) {
    tagColorSpread spread;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color) {
                spread.bounds |= QRect(x, y, 1, 1);
                ++spread.count;
            }
    return spread;
}

// Pixels outside the rectangle that are no longer the background.
int TouchedOutside(const QImage& image, const QRect& rect) {
    int touched = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!rect.contains(x, y) && image.pixelColor(x, y) != kBackground)
                ++touched;
    return touched;
}

// States are applied in QF, KM2, KM1 order, matching the argument order.
CDiagramSketch WithStates(enSwitchCol qf, enSwitchCol km2, enSwitchCol km1) {
    CDiagramSketch sketch;
    sketch.SetQFSwitch(qf);
    sketch.SetKM2Switch(km2);
    sketch.SetKM1Switch(km1);
    return sketch;
}

const QPoint kOrigin(30, 40);
const QRect kNatural(kOrigin, QSize(CDiagramSketch::kWidth, CDiagramSketch::kHeight));

TEST(DiagramSketch, NewSketchFillsExactlyTheThreeSwitchBoxesRed) {
    // A default sketch draws all three boxes red: 3 boxes of 20 by 60 give 3600 pixels.
    const QImage image = Drawn(CDiagramSketch(), kNatural);
    const tagColorSpread red = SpreadOf(image, kRed);
    EXPECT_EQ(red.count, 3 * 20 * 60);
    // The red area spans from QF's top at y 50 to KM1's bottom at y 319, so its height is 319 - 50
    // + 1 = 270.
    EXPECT_EQ(red.bounds, QRect(kOrigin + QPoint(85, 50), QSize(20, 270)));
    // Checking bottomRight, for QF (104, 109), shows the fill reaches the last row and column of
    // each box.
    for (const QRect& box : {kQF, kKM2, kKM1})
        for (const QPoint corner : {box.topLeft(), box.bottomRight()})
            EXPECT_EQ(Pixel(image, kOrigin + corner), kRed) << corner.x() << "," << corner.y();
}

// Each switch alone in green shows where it sits: a swapped or shifted box fails here.
TEST(DiagramSketch, EachSwitchFillsItsOwnBox) {
    struct tagCase {
        const char* name;
        CDiagramSketch sketch;
        QRect box;
    };
    const std::vector<tagCase> cases = {
        {"QF", WithStates(SwitchGreen, SwitchNotShown, SwitchNotShown), kQF},
        {"KM2", WithStates(SwitchNotShown, SwitchGreen, SwitchNotShown), kKM2},
        {"KM1", WithStates(SwitchNotShown, SwitchNotShown, SwitchGreen), kKM1},
    };
    for (const tagCase& c : cases) {
        const QImage image = Drawn(c.sketch, kNatural);
        const tagColorSpread green = SpreadOf(image, kGreen);
        EXPECT_EQ(green.bounds, c.box.translated(kOrigin)) << c.name;
        EXPECT_EQ(green.count, 20 * 60) << c.name;
        // The other two switches are SwitchNotShown, so no red may appear anywhere.
        EXPECT_EQ(SpreadOf(image, kRed).count, 0) << c.name;
    }
}

// Inside a box but beside the main line; the line itself runs through x 93 to 97.
TEST(DiagramSketch, StateChoosesTheFillAndUnknownStatesLeaveTheLineShowing) {
    struct tagCase {
        // A plain 32-bit integer lets the table hold values outside the enumeration, up to
        // 0x7FFFFFFF, before they are cast.
        std::int32_t state;
        QColor fill; // beside the line; the background when the box is not filled
    };
    const std::vector<tagCase> cases = {
        {0, kBackground}, {1, kRed},         {2, kGreen},
        {3, kBackground}, {-1, kBackground}, {0x7FFFFFFF, kBackground},
    };
    for (const tagCase& c : cases) {
        const enSwitchCol state = static_cast<enSwitchCol>(c.state);
        const QImage image = Drawn(WithStates(state, state, state), kNatural);
        for (const QRect& box : {kQF, kKM2, kKM1}) {
            // x at box.left() + 3 is 88, clear of the line at 93 to 97; x 95 is on the line, which
            // shows black when the box is unfilled and takes the fill colour when filled.
            const QPoint beside = kOrigin + QPoint(box.left() + 3, box.center().y());
            const QPoint onLine = kOrigin + QPoint(95, box.center().y());
            EXPECT_EQ(Pixel(image, beside), c.fill) << "state " << c.state;
            EXPECT_EQ(Pixel(image, onLine), c.fill == kBackground ? kBlack : c.fill)
                << "state " << c.state;
        }
    }
}

TEST(DiagramSketch, DrawsBusLineChargingBranchAndEquipmentBox) {
    const QImage image = Drawn(CDiagramSketch(), kNatural);
    struct tagCase {
        QPoint at;
        QColor color;
    };
    // Points in natural coordinates, checked against black line work, the grey equipment box and
    // background gaps between them.
    const std::vector<tagCase> cases = {
        {{20, 20}, kBlack},           {{170, 20}, kBlack},          {{95, 30}, kBlack},
        {{95, 125}, kBlack},          {{95, 365}, kBlack},          {{60, 230}, kBlack},
        {{60, 350}, kBlack},          {{35, 245}, kBlack},          {{35, 335}, kBlack},
        {{25, 260}, kBlack},          {{44, 319}, kBlack},          {{36, 371}, kEquipmentGrey},
        {{154, 429}, kEquipmentGrey}, {{20, 30}, kBackground},      {{60, 290}, kBackground},
        {{24, 290}, kBackground},     {{120, 420}, kEquipmentGrey}, {{156, 400}, kBackground},
    };
    for (const tagCase& c : cases)
        EXPECT_EQ(Pixel(image, kOrigin + c.at), c.color) << c.at.x() << "," << c.at.y();
    // The labels and the equipment name are written to the right of their boxes.
    for (const QRect& label : {QRect(125, 80, 30, 20), QRect(125, 170, 40, 20),
                               QRect(125, 290, 40, 20), QRect(75, 390, 60, 20)}) {
        const QImage area = image.copy(label.translated(kOrigin));
        // Text is present when at least one pixel in the area is neither background nor grey,
        // since glyphs and their smoothed edges use other colours.
        EXPECT_LT(SpreadOf(area, kBackground).count + SpreadOf(area, kEquipmentGrey).count,
                  area.width() * area.height())
            << "no text at " << label.x() << "," << label.y();
    }
}

// The labels take the font of the form they are drawn on; a large one must not spill over.
TEST(DiagramSketch, NothingIsDrawnOutsideTheRectangle) {
    const CDiagramSketch sketch;
    const std::vector<QRect> rects = {
        kNatural,
        QRect(10, 10, 95, 225),     // half size
        QRect(10, 10, 190, 100),    // short and wide: scaled to the height
        QRect(10, 10, 60, 500),     // narrow and tall: scaled to the width
        QRect(-50, -100, 190, 450), // partly off the canvas
        QRect(5, 5, 3, 2),
        QRect(5, 5, 1, 1),
    };
    // 0 keeps the painter's default font; 60 pixels is much larger than the label areas.
    for (const int fontPixels : {0, 60}) {
        for (const QRect& rect : rects) {
            QImage image = Canvas();
            {
                QPainter painter(&image);
                if (fontPixels > 0) {
                    QFont font = painter.font();
                    font.setPixelSize(fontPixels);
                    painter.setFont(font);
                }
                sketch.DrawDiagram(painter, rect);
            }
            EXPECT_EQ(TouchedOutside(image, rect), 0)
                << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height()
                << " font " << fontPixels;
        }
    }
}

TEST(DiagramSketch, ScalesTheLayoutIntoASmallerRectangle) {
    const QRect half(10, 10, 95, 225);
    // Every point is half a natural one: QF's centre column x 90 at y 80 becomes (45, 40), KM2 at
    // y 170 becomes y 85, KM1 at y 290 becomes y 145, and the grey point (44, 420) becomes (22,
    // 210).
    const QImage image = Drawn(WithStates(SwitchGreen, SwitchRed, SwitchGreen), half);
    EXPECT_EQ(Pixel(image, half.topLeft() + QPoint(45, 40)), kGreen);  // QF
    EXPECT_EQ(Pixel(image, half.topLeft() + QPoint(45, 85)), kRed);    // KM2
    EXPECT_EQ(Pixel(image, half.topLeft() + QPoint(45, 145)), kGreen); // KM1
    EXPECT_EQ(Pixel(image, half.topLeft() + QPoint(22, 210)), kEquipmentGrey);
}

TEST(DiagramSketch, EmptyOrInvertedRectanglesDrawNothing) {
    const CDiagramSketch sketch;
    // A null rectangle, zero width or height, and negative sizes must all leave every pixel of the
    // canvas as background.
    for (const QRect& rect : {QRect(), QRect(5, 5, 0, 10), QRect(5, 5, 10, 0),
                              QRect(50, 50, -40, -40), QRect(50, 50, -190, 450)}) {
        const QImage image = Drawn(sketch, rect);
        EXPECT_EQ(SpreadOf(image, kBackground).count, image.width() * image.height())
            << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    }
}

// The control panel passes a placeholder control and paints on its own form.
TEST(DiagramSketch, DrawsOverTheControlAtItsPlaceInTheDialog) {
    QWidget dialog;
    dialog.resize(300, 560);
    QWidget group(&dialog);
    group.setGeometry(12, 8, 250, 540);
    QWidget control(&group);
    control.setGeometry(20, 30, 40, 40);

    QImage image = Canvas(300, 560);
    {
        QPainter painter(&image);
        WithStates(SwitchNotShown, SwitchGreen, SwitchNotShown)
            .DrawDiagram(&control, &dialog, painter);
    }
    // The control is resized to 190 by 450 and keeps its position.
    EXPECT_EQ(control.size(), QSize(190, 450));
    EXPECT_EQ(control.pos(), QPoint(20, 30));
    // The control at (20, 30) inside the group at (12, 8) lies at (32, 38) in dialog coordinates,
    // where the diagram is drawn.
    const QPoint origin(32, 38);
    EXPECT_EQ(SpreadOf(image, kGreen).bounds, kKM2.translated(origin));
    EXPECT_EQ(TouchedOutside(image, QRect(origin, QSize(190, 450))), 0);
}

TEST(DiagramSketch, AControlHeldSmallGetsASmallerDiagramInsideIt) {
    QWidget dialog;
    QWidget control(&dialog);
    control.setGeometry(10, 20, 50, 50);
    // The maximum size caps the resize, so the control ends at 95 by 225 and the diagram is scaled
    // down into it.
    control.setMaximumSize(95, 225);
    QImage image = Canvas();
    {
        QPainter painter(&image);
        CDiagramSketch().DrawDiagram(&control, &dialog, painter);
        // A null control draws nothing, which the TouchedOutside check over the whole canvas
        // confirms.
        CDiagramSketch().DrawDiagram(nullptr, &dialog, painter);
    }
    EXPECT_EQ(control.size(), QSize(95, 225));
    EXPECT_EQ(TouchedOutside(image, QRect(10, 20, 95, 225)), 0);
    // QF's natural point (90, 80) halves to (45, 40), which lies at (55, 60) once offset by the
    // control's position.
    EXPECT_EQ(Pixel(image, QPoint(10 + 45, 20 + 40)), kRed);
}

TEST(DiagramSketch, CartoonLaysOutThePicturesInsideTheFrame) {
    QWidget dialog;
    QWidget frame(&dialog), picture(&dialog), side(&dialog);
    frame.setGeometry(20, 30, 10, 10);
    CDiagramSketch::DrawCartoon(&frame, &picture, &side);
    // The frame keeps its position and takes the 190 by 450 size; the picture sits at frame + (4,
    // 10), 132 by 430, and the side panel at frame + (140, 10), 45 by 430.
    EXPECT_EQ(frame.geometry(), QRect(20, 30, 190, 450));
    EXPECT_EQ(picture.geometry(), QRect(24, 40, 132, 430));
    EXPECT_EQ(side.geometry(), QRect(160, 40, 45, 430));

    // A picture placed inside the frame is laid out in the frame's own coordinates.
    QWidget inner(&frame);
    // A child of the frame gets the same offset (140, 10) in the frame's own coordinates; a null
    // picture is skipped.
    CDiagramSketch::DrawCartoon(&frame, nullptr, &inner);
    EXPECT_EQ(inner.geometry(), QRect(140, 10, 45, 430));

    picture.setGeometry(1, 2, 3, 4);
    // With no frame nothing is laid out, so the picture keeps the geometry set just before.
    CDiagramSketch::DrawCartoon(nullptr, &picture, nullptr);
    EXPECT_EQ(picture.geometry(), QRect(1, 2, 3, 4));
}

} // namespace
