// Times filling a tree-list with an all-parameters view and refreshing one column of
// every row, at 1,500, 3,000 and 6,000 rows, against filling a bare item model with
// the same cells in the same run. Linear growth shows as a steady per-row cost.
#include "TreeListCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>

#include <cstdio>

namespace {

// Rows come in groups of 100, so 1,500 rows make 15 groups.
constexpr int kColumns = 6;
constexpr int kGroupSize = 100;

// Times the same groups and cells in a bare QStandardItemModel with no view. The model's
// construction falls inside the timing.
double BaselineMs(int rows) {
    QElapsedTimer timer;
    timer.start();
    QStandardItemModel model(0, kColumns);
    QStandardItem* group = nullptr;
    for (int r = 0; r < rows; ++r) {
        // The first row of every hundred opens a group, so group is set before any row uses it.
        if (r % kGroupSize == 0) {
            group = new QStandardItem(QString("P%1").arg(r / kGroupSize));
            model.appendRow(group);
        }
        QList<QStandardItem*> cells;
        for (int c = 0; c < kColumns; ++c)
            cells << new QStandardItem(QString("cell %1.%2").arg(r).arg(c));
        group->appendRow(cells);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

void Measure(int rows) {
    QWidget window;
    CTreeListCtrl list;
    // The window is shown so that layout and painting work are part of the timing.
    list.Create(TLS_EX_CHECKBOXES | TLS_EX_GRIDLINES, QRect(0, 0, 800, 600), &window, 1);
    for (int c = 0; c < kColumns; ++c)
        list.InsertColumn(c, QString("Column %1").arg(c));
    window.show();

    QElapsedTimer timer;
    timer.start();
    HTREEITEM group = nullptr;
    for (int r = 0; r < rows; ++r) {
        if (r % kGroupSize == 0)
            group = list.InsertItem(QString("P%1").arg(r / kGroupSize));
        HTREEITEM item = list.InsertItem(QString("cell %1.0").arg(r), -1, group);
        for (int c = 1; c < kColumns; ++c)
            list.SetItemText(item, c, QString("cell %1.%2").arg(r).arg(c));
    }
    // Queued layout and paint events run here, inside the timed span.
    QApplication::processEvents();
    const double fillMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    // GetItemCount counts group rows too, so 1,500 rows update 1,515 cells. The per-row figure
    // still divides by rows.
    for (int r = 0; r < list.GetItemCount(); ++r)
        list.ListSetItem(r, 3, QString::number(r * 0.01, 'f', 2));
    QApplication::processEvents();
    const double updateMs = double(timer.nsecsElapsed()) / 1e6;

    const double baseMs = BaselineMs(rows);
    // Per-row microseconds are ms × 1000 / rows, so 3000 ms over 1,500 rows prints 2000.00 us/row.
    // fill/bare compares the control with the bare model.
    std::printf("%6d rows: fill %8.1f ms (%.2f us/row), update column %7.1f ms (%.2f us/row), "
                "bare model %7.1f ms, fill/bare %.2f\n",
                rows, fillMs, fillMs * 1000 / rows, updateMs, updateMs * 1000 / rows, baseMs,
                fillMs / baseMs);
}

} // namespace

int main(int argc, char** argv) {
    // Without a display or a chosen platform, the offscreen platform lets the bench run without a
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int rows : {1500, 3000, 6000})
        Measure(rows);
    return 0;
}
