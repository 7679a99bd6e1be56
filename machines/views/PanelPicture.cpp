/*
 * Paints a drive's state in one of three ways: the main-circuit sketch driven by three switch
 * states, a per-state picture loaded from the folder and cached, or a rounded box with the state
 * text when no picture loads. SetState stores the state, text and switches and asks for a repaint;
 * paintEvent picks the mode fixed at construction.
 */
#include "PanelPicture.h"

#include "DiagramSketch.h"

#include <QFileInfo>
#include <QPainter>

namespace {

// Unknown, and any value outside the three named states, falls through to the last colour.
QColor StateColor(enPanelState state) {
    switch (state) {
    case enPanelState::Running:
        return QColor(46, 160, 67);
    case enPanelState::Stopped:
        return QColor(70, 110, 170);
    case enPanelState::Fault:
        return QColor(200, 40, 40);
    case enPanelState::Unknown:
        break;
    }
    return QColor(128, 128, 128);
}

} // namespace

CPanelPicture::CPanelPicture(const QString& pictureFolder, bool diagram, QWidget* parent)
    : QWidget(parent), m_folder(pictureFolder), m_diagram(diagram) {
    // A diagram panel may shrink to half the sketch's size.
    setMinimumSize(diagram ? QSize(CDiagramSketch::kWidth / 2, CDiagramSketch::kHeight / 2)
                           : QSize(120, 120));
}

QSize CPanelPicture::sizeHint() const {
    return m_diagram ? QSize(CDiagramSketch::kWidth, CDiagramSketch::kHeight) : QSize(200, 200);
}

void CPanelPicture::SetState(enPanelState state, const QString& text,
                             const std::array<int32_t, 3>& switches) {
    // Unchanged input asks for no repaint, so repeated refreshes with the same state cost nothing.
    if (state == m_state && text == m_text && switches == m_switches)
        return;
    m_state = state;
    m_text = text;
    m_switches = switches;
    update();
}

QString CPanelPicture::PictureName(enPanelState state) {
    switch (state) {
    case enPanelState::Running:
        return "Run.png";
    case enPanelState::Stopped:
        return "Stop.png";
    case enPanelState::Fault:
        return "Fault.png";
    case enPanelState::Unknown:
        break;
    }
    return "Unknown.png";
}

QPixmap CPanelPicture::Picture(enPanelState state) const {
    // Results are cached per state, null ones included, so a missing file is looked for only once;
    // the cache is mutable so this const method can fill it.
    const auto it = m_pictures.find(state);
    if (it != m_pictures.end())
        return it->second;
    // A missing or unreadable file gives a null picture, and the plain box stands in.
    QPixmap picture;
    const QString path = m_folder + "/" + PictureName(state);
    // An empty folder gives a null picture without touching the disk.
    if (!m_folder.isEmpty() && QFileInfo::exists(path))
        picture.load(path);
    m_pictures[state] = picture;
    return picture;
}

void CPanelPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_diagram) {
        CDiagramSketch sketch;
        // The switch array is read in the order QF, KM2, KM1.
        sketch.SetQFSwitch(static_cast<enSwitchCol>(m_switches[0]));
        sketch.SetKM2Switch(static_cast<enSwitchCol>(m_switches[1]));
        sketch.SetKM1Switch(static_cast<enSwitchCol>(m_switches[2]));
        sketch.DrawDiagram(painter, rect());
        return;
    }
    const QPixmap picture = Picture(m_state);
    if (picture.isNull()) {
        PaintBox(painter, rect().adjusted(4, 4, -4, -4));
        return;
    }
    const QPixmap scaled = picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The scaled picture is centred: a 100x100 picture in a 300x200 widget scales to 200x200 and
    // is drawn at (50, 0).
    painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}

void CPanelPicture::PaintBox(QPainter& painter, const QRect& rect) const {
    // The box is the largest centred square: a 292x192 area gives a 192x192 box.
    const int side = std::min(rect.width(), rect.height());
    const QRect box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.setPen(QPen(StateColor(m_state).darker(130), 3));
    painter.setBrush(StateColor(m_state));
    painter.drawRoundedRect(box, 12, 12);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    painter.setFont(font);
    painter.drawText(box.adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, m_text);
}
