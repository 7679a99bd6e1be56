// Times the parameter grids against a plain QTreeWidget holding the same texts, in the
// same run: filling the all-parameters view of the largest model (VX7100), and the
// refresh of a 100-row group grid after a read of the group (the tables have no group
// that long, so the bench adds one of 100 decimal codes to the loaded model).
//   ParaGridBench [rounds]
#include "FormViewMould.h"
#include "FormviewParaEdit.h"
#include "MachineDefine.h"
#include "ParaToolSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Index of the group that AddBenchGroup overwrites in the loaded model; the timed group grid is
// built on this same group.
constexpr int kBenchGroup = 29;
// Row count of the bench group; it is also packed into the upper bits of the stored message
// parameter below.
constexpr int kBenchRows = 100;
constexpr int kBenchFirstRegister = 0x7000;

// Takes its own copy so sorting leaves the caller's samples in order. For an even count it picks
// the upper of the two middle values: with 20 rounds it returns element 10 of the sorted copy. It
// needs at least one sample, which the clamp on rounds guarantees.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The events queued by the work, such as layout and painting, are processed inside the timed span
// so they count toward it; nanoseconds are divided by 1e6 to give milliseconds.
double TimeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The texts of a grid's rows, as the plain tree gets them.
std::vector<QStringList> RowTexts(const CParaGridView& view) {
    // Rows are read in display order, each with all COL_COUNT columns, so the plain tree and the
    // bare control are filled with exactly the texts the grid shows.
    std::vector<QStringList> rows;
    CTreeListCtrl* list = view.List();
    for (int r = 0; r < list->GetItemCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < CParaGridView::COL_COUNT; ++c)
            texts << list->GetItemText(list->GetItemOfRow(r), c);
        rows.push_back(texts);
    }
    return rows;
}

// Replaces whatever the model held at kBenchGroup; clearing first leaves exactly kBenchRows
// parameters. Parameter n sits at register kBenchFirstRegister + n on both links. With scale 100
// the raw maximum 60000 matches the text 600.00.
void AddBenchGroup(CModelData& model) {
    tagFunctionGroup& group = model.groups[kBenchGroup];
    group.name = "Bench";
    group.parameters.clear();
    for (int n = 0; n < kBenchRows; ++n) {
        tagParameter p;
        p.nSerialAddr = p.nEthernetAddr = kBenchFirstRegister + n;
        p.nNumber = n;
        p.name = "Bench parameter " + std::to_string(n);
        p.defaultText = "12.34";
        p.minimumText = "0.00";
        p.maximumText = "600.00";
        p.maximum.nValue = 60000;
        p.nScale = 100;
        p.nDisplayType = kDisplayDecimal;
        p.shortText = "Hz";
        group.parameters.push_back(p);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // atoi yields 0 for a non-numeric argument, and max lifts that to 1; with no argument 20
    // rounds run.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    CKSLanHandle lan;
    const std::string settings = "/tmp/ParaGridBench-setting.ini";
    // LoadModel below takes this handle, so the language is set up first.
    lan.InitLanguage(std::string(ZOR_DATA_DIR) + "/Language/language.ini");
    lan.SetSettingIniPathName(settings);
    lan.LoadLanguage(settings, ZOR_DATA_DIR, "EN");
    if (!paratool::LoadModel(lan, ZOR_PROGRAM_FOLDER, "EN", "VX7100")) {
        std::fprintf(stderr, "VX7100 tables not loaded from %s\n", ZOR_PROGRAM_FOLDER);
        return 1;
    }
    // The bench group is added after the tables load and before the drive object and views are
    // made, so all of them include it.
    AddBenchGroup(*CModelRegistry::Instance().Find("VX7100", ""));
    auto machine = paratool::FactoryDrive("VX7100", lan);
    // Row count in the upper bits, first register in the low 16: (100 << 16) + 0x7000 = 6582272.
    // The grid receives it as the lParam of the stored-poll message.
    const intptr_t stored = (intptr_t(kBenchRows) << 16) + kBenchFirstRegister;

    CFormviewParaEdit all(&lan);
    CFormViewMould grid(&lan, kBenchGroup);
    all.resize(1000, 600);
    grid.resize(1000, 600);
    all.show();
    grid.show();
    // The machine is set after both views are shown, so their rows are filled on visible widgets;
    // RowTexts reads them afterwards.
    grid.SetMachine(machine.get());
    all.SetMachine(machine.get());
    // Snapshots taken once; every timed round reuses these texts.
    const std::vector<QStringList> allRows = RowTexts(all);
    const std::vector<QStringList> gridRows = RowTexts(grid);

    QTreeWidget plainAll;
    QTreeWidget plainGrid;
    // Same column count and window size as the grids, so the painting work compared is alike.
    for (QTreeWidget* plain : {&plainAll, &plainGrid}) {
        plain->setColumnCount(CParaGridView::COL_COUNT);
        plain->resize(1000, 600);
        plain->show();
    }
    // Items are built detached and added in one call. The check state on column 0 matches the
    // checkbox the grid rows carry.
    const auto fillPlain = [](QTreeWidget& plain, const std::vector<QStringList>& rows) {
        plain.clear();
        QList<QTreeWidgetItem*> items;
        for (const QStringList& texts : rows) {
            auto* item = new QTreeWidgetItem(texts);
            item->setCheckState(0, Qt::Unchecked);
            items << item;
        }
        plain.addTopLevelItems(items);
    };
    // Filled once, outside the timing: the timed refresh only rewrites the value column of these
    // rows.
    fillPlain(plainGrid, gridRows);

    // The bare tree-list control with the same texts: what the control itself costs.
    CTreeListCtrl bareList;
    for (int c = 0; c < CParaGridView::COL_COUNT; ++c)
        bareList.InsertColumn(c, QString::number(c));
    // Checkboxes on, so the bare control carries the same per-row box as the grids.
    bareList.SetExtendedStyle(TLS_EX_CHECKBOXES);
    bareList.resize(1000, 600);
    bareList.show();
    // Inserts each row by its first text, then sets the remaining cells one at a time; updates
    // stay off for the whole fill.
    const auto fillBare = [&bareList](const std::vector<QStringList>& rows) {
        bareList.setUpdatesEnabled(false);
        bareList.DeleteAllItems();
        for (const QStringList& texts : rows) {
            HTREEITEM row = bareList.InsertItem(texts[0]);
            for (int c = 1; c < texts.size(); ++c)
                bareList.SetItemText(row, c, texts[c]);
            bareList.SetCheck(row, false);
        }
        bareList.setUpdatesEnabled(true);
    };
    // Inserts each row at top level with all its texts in one call, for comparison with the
    // cell-by-cell fill.
    const auto fillBareRows = [&bareList](const std::vector<QStringList>& rows) {
        bareList.setUpdatesEnabled(false);
        bareList.DeleteAllItems();
        for (const QStringList& texts : rows)
            bareList.InsertRow(nullptr, texts);
        bareList.setUpdatesEnabled(true);
    };

    // Each vector collects one sample per round; the medians are printed at the end.
    std::vector<double> fillGrid, fillTree, fillBareList, fillBareRowList, refreshGrid, refreshTree;
    for (int r = 0; r < rounds; ++r) {
        fillGrid.push_back(TimeMs([&] { all.Refill(); }));
        fillTree.push_back(TimeMs([&] { fillPlain(plainAll, allRows); }));
        fillBareList.push_back(TimeMs([&] { fillBare(allRows); }));
        fillBareRowList.push_back(TimeMs([&] { fillBareRows(allRows); }));
        // New values, as a read of the group stores them (outside the timing).
        auto& decoder = const_cast<CMachineDecoder&>(machine->Data());
        for (int n = 0; n < kBenchRows; ++n)
            decoder.SetParameterValue(kBenchGroup, n, uint16_t(1234 + r));
        refreshGrid.push_back(TimeMs([&] {
            // The grid gets the message a completed group read would deliver: wParam is the
            // machine and lParam the count and first register.
            grid.OnMachineMessage(WM_MACHINE_POLL_STORED, uintptr_t(machine.get()), stored);
        }));
        // The plain tree gets the same texts through ParameterText, one setText per row.
        refreshTree.push_back(TimeMs([&] {
            for (int i = 0; i < plainGrid.topLevelItemCount(); ++i)
                plainGrid.topLevelItem(i)->setText(CParaGridView::COL_VALUE,
                                                   QString::fromStdString(machine->ParameterText(
                                                       kBenchGroup, i, uint16_t(1234 + r))));
        }));
    }
    std::printf("rows: all parameters %zu, group grid %zu; %d rounds, medians\n", allRows.size(),
                gridRows.size(), rounds);
    // The ratio is our median over the QTreeWidget median: 3.00 ms against 1.50 ms prints 2.00, so
    // above 1 means slower.
    const auto line = [](const char* what, const std::vector<double>& ours,
                         const std::vector<double>& plain) {
        std::printf("%-34s %8.2f ms   QTreeWidget %8.2f ms   ratio %.2f\n", what, Median(ours),
                    Median(plain), Median(ours) / Median(plain));
    };
    line("fill all-parameters view", fillGrid, fillTree);
    line("refresh 100-row group grid", refreshGrid, refreshTree);
    // Both bare-control lines are compared against the same plain-tree fill samples.
    line("fill bare CTreeListCtrl, cell by cell", fillBareList, fillTree);
    line("fill bare CTreeListCtrl, whole rows", fillBareRowList, fillTree);
    return 0;
}
