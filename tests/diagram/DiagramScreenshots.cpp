// Saves pictures of the main circuit diagram in its switch states (see ScreenshotRun.h):
//   DiagramScreenshots <data folder> <output folder>
#include "DiagramSketch.h"
#include "ScreenshotRun.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// One set of switch colours, applied to QF, KM2 and KM1 in that order.
struct tagStates {
    enSwitchCol qf;
    enSwitchCol km2;
    enSwitchCol km1;
};

// A form that draws one diagram per placeholder control from its paint handler, as the
// control panel does.
class CDiagramForm : public QWidget {
public:
    // Each state gets its own sketch and a placeholder child control placed 200 pixels further
    // right, starting at x 10; five states give a form 5 * 200 + 10 = 1010 wide and 470 high.
    explicit CDiagramForm(const std::vector<tagStates>& states) {
        setAutoFillBackground(true);
        for (size_t i = 0; i < states.size(); ++i) {
            CDiagramSketch sketch;
            sketch.SetQFSwitch(states[i].qf);
            sketch.SetKM2Switch(states[i].km2);
            sketch.SetKM1Switch(states[i].km1);
            m_sketches.push_back(sketch);
            auto control = std::make_unique<QWidget>(this);
            control->move(10 + int(i) * 200, 10);
            m_controls.push_back(std::move(control));
        }
        resize(int(states.size()) * 200 + 10, 470);
    }

protected:
    // Every sketch draws over its matching control on this form, in the same index order in which
    // both vectors were filled.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (size_t i = 0; i < m_sketches.size(); ++i)
            m_sketches[i].DrawDiagram(m_controls[i].get(), this, painter);
    }

private:
    std::vector<CDiagramSketch> m_sketches;
    std::vector<std::unique_ptr<QWidget>> m_controls;
};

// The same diagram drawn into rectangles smaller and larger than its own size.
class CScaledForm : public QWidget {
public:
    // Only KM2 is set to green; QF and KM1 keep whatever a new sketch starts with.
    CScaledForm() {
        setAutoFillBackground(true);
        resize(420, 620);
        m_sketch.SetKM2Switch(SwitchGreen);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The rectangles are smaller, narrow and tall, larger, and a tiny 3 by 3; each is filled
        // light yellow first so its extent shows behind the drawing.
        for (const QRect& rect : {QRect(10, 10, 95, 225), QRect(10, 250, 40, 300),
                                  QRect(120, 10, 285, 600), QRect(10, 600, 3, 3)}) {
            painter.fillRect(rect, QColor(255, 255, 224));
            m_sketch.DrawDiagram(painter, rect);
        }
    }

private:
    CDiagramSketch m_sketch;
};

// The label is created with the given parent, which takes ownership; its centred text and black
// border make its placed geometry visible in the picture.
QLabel* Picture(QWidget* parent, const char* text, const char* color) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QString("background: %1; border: 1px solid black").arg(color));
    return label;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;

    // A sketch with every switch red stands for a new diagram.
    CDiagramForm fresh({{SwitchRed, SwitchRed, SwitchRed}});
    SaveScreenshot(fresh, run.out, "Diagram_New");
    // The last entry casts 3 and -1, which are outside the named states, to show how the sketch
    // draws a switch state it does not know.
    CDiagramForm states({{SwitchGreen, SwitchGreen, SwitchGreen},
                         {SwitchRed, SwitchGreen, SwitchRed},
                         {SwitchGreen, SwitchRed, SwitchGreen},
                         {SwitchNotShown, SwitchNotShown, SwitchNotShown},
                         {static_cast<enSwitchCol>(3), SwitchGreen, static_cast<enSwitchCol>(-1)}});
    SaveScreenshot(states, run.out, "Diagram_States");
    CScaledForm scaled;
    SaveScreenshot(scaled, run.out, "Diagram_Scaled");

    QWidget cartoon;
    cartoon.resize(210, 470);
    // The frame is created first, so the picture and side labels, as later siblings, are stacked
    // above it.
    QWidget* frame = Picture(&cartoon, "", "white");
    frame->move(10, 10);
    QLabel* picture = Picture(&cartoon, "Status_Run", "lightsteelblue");
    QLabel* side = Picture(&cartoon, "Stop", "khaki");
    // DrawCartoon sets the geometry of the frame and of both labels, so their positions above are
    // only starting points.
    CDiagramSketch::DrawCartoon(frame, picture, side);
    SaveScreenshot(cartoon, run.out, "Diagram_Cartoon");
    return 0;
}
