// Draws the control panel's state pictures of a drive model: a drive front with its
// display, status lamp and a sign of the state, without text so every language fits.
//   PanelPictureMaker <program data folder> <model> [<model> ...]
// writes <folder>/Pic/<model>/Stop.png, Run.png, Fault.png and Unknown.png.
#include "PanelPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kSize = 200;

struct tagLook {
    enPanelState state;
    QColor lamp;    // the status lamp and the display's glow
    QColor display; // the display's background
};

void DrawSign(QPainter& painter, enPanelState state, const QRectF& area) {
    const QPointF c = area.center();
    const qreal r = area.height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    switch (state) {
    case enPanelState::Running: { // a play arrow
        QPainterPath arrow;
        arrow.moveTo(c.x() - r * 0.6, c.y() - r);
        arrow.lineTo(c.x() + r * 0.9, c.y());
        arrow.lineTo(c.x() - r * 0.6, c.y() + r);
        arrow.closeSubpath();
        painter.drawPath(arrow);
        break;
    }
    case enPanelState::Stopped: // a square
        painter.drawRect(QRectF(c.x() - r * 0.8, c.y() - r * 0.8, r * 1.6, r * 1.6));
        break;
    case enPanelState::Fault: { // an exclamation mark
        painter.drawRoundedRect(QRectF(c.x() - r * 0.18, c.y() - r, r * 0.36, r * 1.3), 3, 3);
        painter.drawEllipse(QPointF(c.x(), c.y() + r * 0.78), r * 0.2, r * 0.2);
        break;
    }
    case enPanelState::Unknown: // three dashes: no reading
        for (int i = -1; i <= 1; ++i)
            painter.drawRect(
                QRectF(c.x() + i * r * 0.7 - r * 0.25, c.y() - r * 0.1, r * 0.5, r * 0.2));
        break;
    }
}

QImage Draw(const tagLook& look) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The housing, with cooling slots at its foot.
    const QRectF body(40, 10, 120, 180);
    painter.setPen(QPen(QColor(60, 64, 72), 2));
    painter.setBrush(QColor(196, 200, 206));
    painter.drawRoundedRect(body, 10, 10);
    painter.setPen(QPen(QColor(120, 124, 132), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i)
        painter.drawLine(QPointF(62, 150 + i * 7), QPointF(138, 150 + i * 7));
    // The display with the state's sign.
    const QRectF display(56, 26, 88, 62);
    painter.setPen(QPen(look.lamp, 3));
    painter.setBrush(look.display);
    painter.drawRoundedRect(display, 6, 6);
    DrawSign(painter, look.state, display.adjusted(24, 14, -24, -14));
    // The keypad and the status lamp.
    painter.setPen(QPen(QColor(60, 64, 72), 1));
    painter.setBrush(QColor(150, 154, 162));
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QPointF(72 + i * 22, 112), 7, 7);
    painter.setBrush(look.lamp);
    painter.drawEllipse(QPointF(136, 112), 8, 8);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: PanelPictureMaker <data folder> <model> [<model> ...]\n");
        return 2;
    }
    const tagLook looks[] = {
        {enPanelState::Stopped, QColor(40, 150, 60), QColor(24, 64, 32)},
        {enPanelState::Running, QColor(40, 120, 220), QColor(20, 48, 96)},
        {enPanelState::Fault, QColor(220, 40, 40), QColor(96, 20, 20)},
        {enPanelState::Unknown, QColor(128, 128, 128), QColor(64, 64, 64)},
    };
    for (int m = 2; m < argc; ++m) {
        const QString folder = QString::fromLocal8Bit(argv[1]) + "/Pic/" + argv[m];
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
            return 1;
        }
        for (const tagLook& look : looks) {
            const QString path = folder + "/" + CPanelPicture::PictureName(look.state);
            if (!Draw(look).save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
