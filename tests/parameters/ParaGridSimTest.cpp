// The parameter grids against a simulated VX410 on UDP: values read into the grid,
// edited in place per display mode, written to the drive, recorded in the history, and
// a value the drive refuses shown with its reason.
#include "AllParaTabPane.h"
#include "ConverterFile.h"
#include "DlgHex.h"
#include "DlgSetPassWord.h"
#include "FormViewMould.h"
#include "FormViewSelectPara.h"
#include "FormviewModifyPara.h"
#include "FormviewParaEdit.h"
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ResultTexts.h"
#include "SimProcess.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

using machinetest::kPatience;

constexpr const char* kDriveIp = "127.0.0.2";
constexpr uint32_t kDriveAddress = (127u << 24) | 2u;

// Posted machine messages handed to the views on the window thread, as the frame does.
class CGuiRouter : public QObject, public IMessageTarget {
public:
    // May be called from any thread. The queued invocation runs the lambda in the router's own
    // thread, where it was created. Every route registered for the message runs, provided its
    // owner still exists; the QPointer turns null when a view is destroyed, so handlers of deleted
    // views are skipped. Routes are never removed.
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        QMetaObject::invokeMethod(
            this,
            [this, message, wParam, lParam] {
                for (const auto& route : m_routes)
                    if (route.message == message && route.owner)
                        route.handler(message, wParam, lParam);
            },
            Qt::QueuedConnection);
    }
    // Views call the returned callback to register a handler per message; each call appends one
    // route.
    ParaMessageRoute Route() {
        return [this](uint32_t message, QObject* owner, ParaMessageHandler handler) {
            m_routes.push_back({message, owner, std::move(handler)});
        };
    }

private:
    struct tagRoute {
        uint32_t message;
        QPointer<QObject> owner;
        ParaMessageHandler handler;
    };
    std::vector<tagRoute> m_routes;
};

// The condition is checked before the deadline on each pass, so an already true condition returns
// at once. Otherwise events are processed for up to 20 ms and the thread sleeps 5 ms between
// checks, giving false once kPatience has passed.
template <typename Condition> bool Pump(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class ParaGridSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_lan = &machinetest::LoadModels({"VX410"});
        CResultTexts::Instance().Fill(*m_lan);
        // The local address goes into the scratch link settings that the machines' Ethernet links
        // read.
        ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", m_links.Path());
        m_port = linktest::FreeUdpPort();
    }
    // Machines are reset before their files close, since each machine holds a pointer to its file;
    // the simulator stops last.
    void TearDown() override {
        for (auto& machine : m_machines)
            machine.reset();
        for (auto& file : m_files)
            file->Close();
        m_sim.Stop();
    }

    // One simulated VX410 answers at kDriveIp on m_port. EXPECT shows the simulator's output on
    // failure, and the result is returned so the test can ASSERT on it.
    bool StartSim() {
        const bool started =
            m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--port", std::to_string(m_port), "--udp",
                         std::string(kDriveIp) + ":VX410"});
        EXPECT_TRUE(started) << m_sim.Output();
        return started;
    }
    // A drive of the project with its own record files; connected when asked.
    CMachine& AddDrive(bool connect) {
        tagConverterInfo info;
        info.strMachineType = "VX410";
        // Keys follow the count of drives (drive1, drive2, ...), so each drive, including every
        // DriveValue reader, gets its own record files in the shared settings folder.
        info.strKey = "drive" + std::to_string(m_machines.size() + 1);
        info.nLinkType = 1;
        info.nEthernetAddress = static_cast<int32_t>(kDriveAddress);
        m_files.push_back(std::make_unique<CConverterFile>());
        EXPECT_EQ(m_files.back()->Open(m_settings.Folder().string(), &info), FILE_SUCCESS);
        // The router is passed so posted machine messages reach the views on the window thread.
        m_machines.push_back(std::make_unique<CMachine>(info, m_files.back().get(),
                                                        tagMachineSetup{&m_router, m_lan, true}));
        CMachine& machine = *m_machines.back();
        if (connect) {
            // Uses m_port and the port after it, then waits until the state turns connected.
            EXPECT_TRUE(machine.ConnectEthernet(m_port, static_cast<uint16_t>(m_port + 1)));
            EXPECT_TRUE(Pump([&] { return machine.GetConnectState() == kMachineConnected; }));
        }
        return machine;
    }
    std::string Text(const char* key) const { return m_lan->LoadIniString(key); }
    // Looks up the row of (group, number) and reads one column of it.
    static QString Cell(const CParaGridView& grid, int group, int number, int column) {
        return grid.List()->GetItemText(grid.RowOf(group, number), column);
    }
    // Clicks the value cell of a row, as the user opens its editor.
    static void ClickValue(CParaGridView& grid, int group, int number) {
        CTreeListCtrl* list = grid.List();
        HTREEITEM row = grid.RowOf(group, number);
        ASSERT_NE(row, nullptr);
        // Scrolls first so the visual rectangle lies inside the viewport; a row off screen would
        // give a click outside it.
        list->EnsureVisible(row);
        // The index is taken under the row's parent, or at top level when the row has none, as in
        // the all-parameters tree.
        const QModelIndex index =
            list->model()->index(row->row(), CParaGridView::COL_VALUE,
                                 row->parent() ? row->parent()->index() : QModelIndex());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    // Types a value into the open editor and commits it, as Return does.
    static void Enter(CParaGridView& grid, const QString& text) {
        // The editor is the QLineEdit child that the click opened; ASSERT only leaves this helper,
        // and the failure is still recorded.
        auto* edit = grid.List()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits on the next turn of the loop
    }
    // Picks an entry of the open drop-down and commits it; the entry's text.
    static QString Choose(CParaGridView& grid, int index) {
        // EXPECT rather than ASSERT because this helper returns a value; without a combo box the
        // caller gets an empty text.
        auto* combo = grid.List()->findChild<QComboBox*>();
        EXPECT_NE(combo, nullptr);
        if (combo == nullptr)
            return {};
        combo->setCurrentIndex(index);
        // The text is read before Return commits and closes the combo box.
        const QString text = combo->currentText();
        QTest::keyClick(combo, Qt::Key_Return);
        QApplication::processEvents();
        return text;
    }
    // What the drive holds now, read by a machine object of its own.
    uint16_t DriveValue(int group, int number) {
        // Each call adds and connects another machine, so the value comes from the drive itself,
        // not from the grid's machine.
        CMachine& reader = AddDrive(true);
        reader.ReadGroup(group);
        EXPECT_TRUE(Pump([&] { return reader.Data().IsRead(group, number); }));
        return reader.Data().ParameterValue(group, number);
    }
    CFormViewMould& OpenGrid(CMachine& machine, int group) {
        // Kept in m_grids to outlive this call. Routes are registered before SetMachine, so the
        // grid hears every message about the machine.
        m_grids.push_back(std::make_unique<CFormViewMould>(m_lan, group));
        CFormViewMould& grid = *m_grids.back();
        grid.Route(m_router.Route());
        grid.SetMachine(&machine);
        grid.resize(900, 500);
        grid.show();
        return grid;
    }

    const CKSLanHandle* m_lan = nullptr;
    machinetest::CTestSettings m_settings;
    linktest::CScratchSettings m_links;
    CSimProcess m_sim;
    CGuiRouter m_router;
    uint16_t m_port = 0;
    std::vector<std::unique_ptr<CConverterFile>> m_files;
    std::vector<std::unique_ptr<CMachine>> m_machines;
    std::vector<std::unique_ptr<CFormViewMould>> m_grids;
};

TEST_F(ParaGridSimTest, EditsADecimalAndAnOptionValueInPlace) {
    ASSERT_TRUE(StartSim());
    CMachine& machine = AddDrive(true);
    CFormViewMould& grid = OpenGrid(machine, 0);
    EXPECT_EQ(grid.Caption().toStdString(), "Group P00 Basic functions");
    ASSERT_TRUE(machine.ReadGroup(0));
    // Waits until the group read has reached the grid, before checking the cells it filled.
    ASSERT_TRUE(Pump([&] { return Cell(grid, 0, 3, CParaGridView::COL_VALUE) == "50.00"; }));
    EXPECT_EQ(Cell(grid, 0, 3, CParaGridView::COL_CODE), "P00.03");
    EXPECT_EQ(Cell(grid, 0, 3, CParaGridView::COL_MINIMUM), "10.00");
    EXPECT_EQ(Cell(grid, 0, 9, CParaGridView::COL_VALUE), "0:Forward");

    // Decimal: 45 becomes 45.00 and 4500 on the drive.
    ClickValue(grid, 0, 3);
    Enter(grid, "45");
    EXPECT_EQ(Cell(grid, 0, 3, CParaGridView::COL_VALUE), "45.00");
    // After a write, the name column carries the changed colour.
    EXPECT_EQ(grid.List()->GetItemBkColor(grid.RowOf(0, 3), CParaGridView::COL_NAME),
              CParaGridView::kChangedColor);
    EXPECT_EQ(DriveValue(0, 3), 4500);

    // Options: the second entry of the list is written as 1.
    ClickValue(grid, 0, 9);
    Choose(grid, 1);
    EXPECT_EQ(Cell(grid, 0, 9, CParaGridView::COL_VALUE), "1:Reverse");
    EXPECT_EQ(DriveValue(0, 9), 1);

    // Entering the text shown writes nothing and records nothing.
    ClickValue(grid, 0, 3);
    Enter(grid, "45.0");

    // Only two records: re-entering the value already shown added none. The assertions fix the
    // layout: strValue[0] is the code, [2] the old text, [3] the new text, and nValue[2] the raw
    // new value.
    const std::vector<tagValueInfo> history = machine.ModifyRecords();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].strValue[0], "P00.03");
    EXPECT_EQ(history[0].strValue[2], "50.00");
    EXPECT_EQ(history[0].strValue[3], "45.00");
    EXPECT_EQ(history[0].nValue[2], 4500);
    EXPECT_EQ(history[1].strValue[3], "1:Reverse");

    // A new read of the group ends the marks of the changes.
    ASSERT_TRUE(machine.ReadGroup(0));
    ASSERT_TRUE(Pump([&] {
        return grid.List()->GetItemBkColor(grid.RowOf(0, 3), CParaGridView::COL_NAME) !=
               CParaGridView::kChangedColor;
    }));
    EXPECT_EQ(Cell(grid, 0, 3, CParaGridView::COL_VALUE), "45.00");
}

TEST_F(ParaGridSimTest, EditsAHexadecimalValueInTheBitDialog) {
    ASSERT_TRUE(StartSim());
    CMachine& machine = AddDrive(true);
    CFormViewMould& grid = OpenGrid(machine, 5);
    ASSERT_TRUE(machine.ReadGroup(5));
    // The hexadecimal parameter shows four hex digits, with its maximum as 0x00FF.
    ASSERT_TRUE(Pump([&] { return Cell(grid, 5, 11, CParaGridView::COL_VALUE) == "0x0000"; }));
    EXPECT_EQ(Cell(grid, 5, 11, CParaGridView::COL_MAXIMUM), "0x00FF");
    bool shown = false;
    // Queued before the click: the click opens the modal bit dialog, and the timer fires inside
    // its event loop. An ASSERT failure there leaves only the lambda, so shown stays false and the
    // check below reports it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgHex*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        dialog->SetValue(0x1F);
        dialog->accept();
    });
    ClickValue(grid, 5, 11);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Cell(grid, 5, 11, CParaGridView::COL_VALUE), "0x001F");
    EXPECT_EQ(DriveValue(5, 11), 0x1F);
    const std::vector<tagValueInfo> history = machine.ModifyRecords();
    ASSERT_EQ(history.size(), 1u);
    // nValue[1] holds the raw old value and nValue[2] the raw new one.
    EXPECT_EQ(history[0].nValue[1], 0);
    EXPECT_EQ(history[0].nValue[2], 0x1F);
}

TEST_F(ParaGridSimTest, AValueTheDriveRefusesTurnsRedWithItsReason) {
    ASSERT_TRUE(StartSim());
    CMachine& machine = AddDrive(true);
    CFormViewMould& grid = OpenGrid(machine, 0);
    ASSERT_TRUE(machine.ReadGroup(0));
    ASSERT_TRUE(Pump([&] { return machine.Data().IsRead(0, 0); }));
    // Lets the grid show the read value before it is taken as the text to keep.
    QApplication::processEvents();
    const QString before = Cell(grid, 0, 0, CParaGridView::COL_VALUE);
    ASSERT_TRUE(machine.WriteParameter(0x1000, 1)); // run: the control mode stays as it is

    ClickValue(grid, 0, 0);
    // Picks the third option; its text is kept to find in the tooltip.
    const QString wanted = Choose(grid, 2);

    HTREEITEM row = grid.RowOf(0, 0);
    // The refusal arrives with the drive's answer, so the colour is polled for.
    ASSERT_TRUE(Pump([&] {
        return grid.List()->GetItemBkColor(row, CParaGridView::COL_VALUE) ==
               CParaGridView::kRefusedColor;
    }));
    // A refused write leaves the old value shown.
    EXPECT_EQ(Cell(grid, 0, 0, CParaGridView::COL_VALUE), before);
    const QModelIndex index = grid.List()->model()->index(row->row(), CParaGridView::COL_VALUE);
    // The tooltip holds both the wanted value and the reason text from the language file.
    const QString tip = index.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(wanted)) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromStdString(Text("IDS_CMachine_str58"))))
        << tip.toStdString();
}

TEST_F(ParaGridSimTest, AllParametersFilterAndSelectionFollowTheGrids) {
    ASSERT_TRUE(StartSim());
    CMachine& machine = AddDrive(true);
    CAllParaTabPane pane(m_lan, &machine, m_router.Route());
    pane.resize(1000, 600);
    pane.show();
    CFormviewParaEdit& all = *pane.AllParameters();
    // Every item view, line edit, button and tab bar in the pane must have a non-empty accessible
    // name; other widgets get "-" and pass.
    for (QWidget* w : pane.findChildren<QWidget*>()) {
        const bool acted = qobject_cast<QAbstractItemView*>(w) || qobject_cast<QLineEdit*>(w) ||
                           qobject_cast<QAbstractButton*>(w) || qobject_cast<QTabBar*>(w);
        const QString name =
            acted ? QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name) : "-";
        EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className() << " in "
                                     << w->parentWidget()->metaObject()->className();
    }
    CFormViewSelectPara selection(m_lan);
    selection.Route(m_router.Route());
    selection.SetMachine(&machine);
    ASSERT_TRUE(machine.ReadGroup(0));
    ASSERT_TRUE(Pump([&] { return Cell(all, 0, 3, CParaGridView::COL_VALUE) == "50.00"; }));
    // In the all-parameters tree the code text ends with a space, unlike the group grid's
    // "P00.03".
    EXPECT_EQ(Cell(all, 0, 3, CParaGridView::COL_CODE), "P00.03 ");

    all.FilterEdit()->setText("frequency");
    EXPECT_TRUE(all.IsRowShown(all.RowOf(0, 3)));
    // Rows are hidden under their group item, so the check uses the row number under the parent
    // index.
    EXPECT_FALSE(all.List()->isRowHidden(3, all.RowOf(0, 3)->parent()->index()));
    EXPECT_TRUE(all.List()->isRowHidden(0, all.RowOf(0, 0)->parent()->index()));
    // With the filter "p00.0", row 0 is shown again.
    all.FilterEdit()->setText("p00.0");
    EXPECT_FALSE(all.List()->isRowHidden(0, all.RowOf(0, 0)->parent()->index()));
    all.FilterEdit()->clear();

    // A write in a group grid marks the row of the all-parameters tree, and the
    // changed-from-default filter then shows it alone in its group.
    pane.setCurrentWidget(pane.Grid(0));
    CFormViewMould& grid = *pane.Grid(0);
    ASSERT_EQ(grid.Machine(), &machine);
    ClickValue(grid, 0, 3);
    Enter(grid, "60");
    EXPECT_EQ(Cell(all, 0, 3, CParaGridView::COL_VALUE), "60.00");
    EXPECT_EQ(all.List()->GetItemBkColor(all.RowOf(0, 3), CParaGridView::COL_NAME),
              CParaGridView::kChangedColor);
    // With changed-only on, row 3 stays shown and row 4 of the same group is hidden.
    all.ChangedOnly()->setChecked(true);
    EXPECT_TRUE(all.IsRowShown(all.RowOf(0, 3)));
    EXPECT_FALSE(all.IsRowShown(all.RowOf(0, 4)));
    // The history tab lists the write.
    EXPECT_EQ(pane.History()->List()->GetItemCount(), 1);

    // Ticking a row selects the parameter everywhere; clearing it in the selection view
    // clears the grids' boxes.
    grid.List()->SetCheck(grid.RowOf(0, 3), true);
    EXPECT_TRUE(machine.IsSelected(0, 3));
    EXPECT_TRUE(all.List()->GetCheck(all.RowOf(0, 3)));
    ASSERT_NE(selection.RowOf(0, 3), nullptr);
    EXPECT_EQ(Cell(selection, 0, 3, CParaGridView::COL_VALUE), "60.00");
    selection.List()->SetCheck(selection.RowOf(0, 3), false);
    EXPECT_FALSE(machine.IsSelected(0, 3));
    EXPECT_FALSE(grid.List()->GetCheck(grid.RowOf(0, 3)));
    ASSERT_TRUE(Pump([&] { return selection.RowOf(0, 3) == nullptr; }));
}

TEST_F(ParaGridSimTest, ADriveFallingSilentMidEditLeavesTheGridUsable) {
    ASSERT_TRUE(StartSim());
    CMachine& machine = AddDrive(true);
    CFormViewMould& grid = OpenGrid(machine, 0);
    ASSERT_TRUE(machine.ReadGroup(0));
    ASSERT_TRUE(Pump([&] { return Cell(grid, 0, 3, CParaGridView::COL_VALUE) == "50.00"; }));
    ClickValue(grid, 0, 3);
    // The editor opens before the drive falls silent, so the edit is sent to a drive that no
    // longer answers; the simulator's output confirms the switch.
    m_sim.Send(std::string("silent ") + kDriveIp + " on");
    ASSERT_TRUE(m_sim.WaitFor("not answering"));
    Enter(grid, "45");
    HTREEITEM row = grid.RowOf(0, 3);
    // The unanswered write ends refused: the old value stays and the tooltip carries the reason
    // text.
    ASSERT_TRUE(Pump([&] {
        return grid.List()->GetItemBkColor(row, CParaGridView::COL_VALUE) ==
               CParaGridView::kRefusedColor;
    }));
    EXPECT_EQ(Cell(grid, 0, 3, CParaGridView::COL_VALUE), "50.00");
    const QModelIndex index = grid.List()->model()->index(row->row(), CParaGridView::COL_VALUE);
    EXPECT_TRUE(index.data(Qt::ToolTipRole)
                    .toString()
                    .contains(QString::fromStdString(Text("IDS_CMainFrame_str25"))))
        << index.data(Qt::ToolTipRole).toString().toStdString();

    // Once the drive counts as lost, an edit is not sent: its failure would go unheard.
    ASSERT_TRUE(Pump([&] { return machine.GetConnectState() == kMachineLost; }));
    ClickValue(grid, 0, 3);
    Enter(grid, "47");
    // The tooltip becomes exactly the text for an edit that is not sent.
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString().toStdString(),
              Text("IDS_CFormViewMould_str5"));
    EXPECT_EQ(Cell(grid, 0, 3, CParaGridView::COL_VALUE), "50.00");
    EXPECT_EQ(machine.ModifyRecords().size(), 1u); // the first, refused write only

    // The grid still edits; once the drive answers again the value goes through.
    m_sim.Send(std::string("silent ") + kDriveIp + " off");
    // The state must be connected again before the next edit is sent.
    ASSERT_TRUE(Pump([&] { return machine.GetConnectState() == kMachineConnected; }));
    ClickValue(grid, 0, 3);
    Enter(grid, "46");
    EXPECT_EQ(Cell(grid, 0, 3, CParaGridView::COL_VALUE), "46.00");
    EXPECT_EQ(DriveValue(0, 3), 4600);
}

TEST_F(ParaGridSimTest, ThePasswordParameterOpensThePasswordDialog) {
    ASSERT_TRUE(StartSim());
    CMachine& machine = AddDrive(true);
    CFormViewMould& grid = OpenGrid(machine, 7);
    std::vector<QString> messages;
    // Message boxes are caught and answered Ok instead of shown; their texts are collected to
    // check afterwards.
    CDialogBase::SetMessageBoxHook([&](const QString& text, QMessageBox::StandardButtons) {
        messages.push_back(text);
        return QMessageBox::Ok;
    });
    bool shown = false;
    QTimer::singleShot(0, [&] {
        // Runs inside the password dialog's modal loop, which the click below opens.
        auto* dialog = qobject_cast<CDlgSetPassWord*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        auto* first = dialog->ControlAs<QLineEdit>(CDlgSetPassWord::kNewEdit);
        auto* second = dialog->ControlAs<QLineEdit>(CDlgSetPassWord::kRepeatEdit);
        first->setText("1234");
        second->setText("1243");
        dialog->ControlAs<QPushButton>(1)->click(); // differs: stays open
        second->setText("1234");
        dialog->ControlAs<QPushButton>(1)->click();
    });
    ClickValue(grid, 7, 0);
    // The hook is removed before checking, so later boxes show normally.
    CDialogBase::SetMessageBoxHook(nullptr);
    EXPECT_TRUE(shown);
    // Exactly one message, the one for the mismatched repeat.
    EXPECT_EQ(messages,
              std::vector<QString>{QString::fromStdString(Text("IDS_CDlgSetPassWord_str1"))});
    // The drive holds the entered number, 1234.
    EXPECT_EQ(DriveValue(7, 0), 1234);
    EXPECT_TRUE(machine.ModifyRecords().empty()); // a password is not kept in the history
}

TEST_F(ParaGridSimTest, AnEditWhileOffLineWritesNothingAndSaysSo) {
    // No simulator and no connection: the edit has no drive to reach.
    CMachine& machine = AddDrive(false);
    CFormViewMould& grid = OpenGrid(machine, 0);
    ClickValue(grid, 0, 3);
    Enter(grid, "45");
    HTREEITEM row = grid.RowOf(0, 3);
    // Refused at once, with no wait, because nothing was sent.
    EXPECT_EQ(grid.List()->GetItemBkColor(row, CParaGridView::COL_VALUE),
              CParaGridView::kRefusedColor);
    EXPECT_EQ(
        grid.List()->model()->index(row->row(), CParaGridView::COL_VALUE).data(Qt::ToolTipRole),
        QString::fromStdString(Text("IDS_CFormViewMould_str5")));
    EXPECT_TRUE(machine.ModifyRecords().empty());
    // The value cell stays empty, since no read ever filled it.
    EXPECT_EQ(Cell(grid, 0, 3, CParaGridView::COL_VALUE), "");
}

} // namespace
