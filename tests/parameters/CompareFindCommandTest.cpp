// The main frame's compare and find commands on the drive selected in the project tree,
// off line and against the drive simulator.
#include "CommandIds.h"
#include "DlgCompareCode.h"
#include "DlgFindCode.h"
#include "LinkTestSupport.h"
#include "Machine.h"
#include "MainFrame.h"
#include "ParaGridView.h"
#include "ProgramFixture.h"
#include "ProjectAllFile.h"
#include "ProjectHolder.h"
#include "ProjectView.h"
#include "SimProcess.h"
#include "TreeListCtrl.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace {

// How long WaitUntil keeps polling before it reports failure.
constexpr int kPatienceMs = 30000;

// SetUp writes a project "Plant" holding one drive, keyed "fan", that links over Ethernet on
// m_port and m_port+1. The online test starts the simulator on m_port.
class CompareFindCommandTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        m_port = linktest::FreeUdpPort();
        Setting("ETH-LOCAL-IP", "127.0.0.1");
        tagConverterInfo drive;
        drive.strMachineType = "VX410";
        drive.strSecondName = "V1.00";
        drive.strKey = "fan";
        drive.nLinkType = 1;
        drive.nEthernetAddress = int32_t(0x7F000002);
        drive.nEthernetPort1 = m_port;
        drive.nEthernetPort2 = m_port + 1;
        const std::string projects = m_temp.filePath("projects").toStdString();
        CProjectAllFile project;
        ASSERT_EQ(project.CreateProject(projects, "Plant", &drive), FILE_SUCCESS);
        ASSERT_EQ(project.AddConverter(&drive), FILE_SUCCESS);
        project.setMaxNum("1");
        project.CloseProject();
        m_project = QString::fromStdString(projects + "/Plant/Plant.ipj");
    }
    // m_sim.Stop runs even in tests that never started the simulator.
    void TearDown() override {
        ProgramFixture::TearDown();
        m_sim.Stop();
    }
    // Opens the project, its drive on line when asked, and selects the drive.
    void Open(bool online) {
        QStringList arguments = {m_project};
        if (online)
            arguments << "--online";
        ASSERT_TRUE(Start(arguments));
        m_drive = CProjectHolder::Instance().FindMachine("fan");
        ASSERT_NE(m_drive, nullptr);
        Frame().ProjectView()->SelectMachine(m_drive);
    }
    // Pumps events between polls, so the program can make progress while the test waits. Returns
    // false once kPatienceMs has passed.
    static bool WaitUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > kPatienceMs)
                return false;
            Pump(20);
        }
        return true;
    }

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CDlgFindCode* FindDialog() { return Frame().findChild<CDlgFindCode*>(); }

    CSimProcess m_sim;
    uint16_t m_port = 0;
    QString m_project;
    CMachine* m_drive = nullptr;
};

// The command opens the find dialog. Clicking control 1 with "p3.7" selects group 3 in the tree
// and opens its grid focused on P03.07. A second command reuses the open dialog. After close, the
// QPointer turns null, so the next command builds a new dialog.
TEST_F(CompareFindCommandTest, FindOpensTheGridOfTheParameterFoundAndIsOpenedOnce) {
    Open(false);
    Frame().OnCommand(ID_FUNCCODE_FIND);
    QPointer<CDlgFindCode> find = FindDialog();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    find->TextEdit()->setText("p3.7");
    find->ControlAs<QPushButton>(1)->click();
    const tagMachineTreeitem item = CProjectView::ItemOf(Frame().ProjectView()->currentItem());
    EXPECT_EQ(item.pMachine, m_drive);
    EXPECT_EQ(item.nKind, TREE_GROUP);
    EXPECT_EQ(item.nGroup, 3);
    // The group's grid is open with the parameter's row in focus.
    QMdiSubWindow* child = Frame().MdiArea()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    auto* grid = qobject_cast<CParaGridView*>(child->widget());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->RowOf(3, 7), nullptr);
    EXPECT_EQ(grid->List()->GetFocusItem(), grid->RowOf(3, 7));

    Frame().OnCommand(ID_FUNCCODE_FIND);
    EXPECT_EQ(Frame().findChildren<CDlgFindCode*>().size(), 1);
    find->close();
    Pump();
    EXPECT_TRUE(find.isNull());
    Frame().OnCommand(ID_FUNCCODE_FIND);
    EXPECT_NE(FindDialog(), nullptr);
}

// An off-line drive first gets the question str4. Answering No opens no compare dialog; answering
// Yes opens it once.
TEST_F(CompareFindCommandTest, CompareOfADriveOffLineAsksFirstAndListsOnlyWhenTold) {
    Open(false);
    ASSERT_NE(m_drive->GetConnectState(), 0);
    m_replies[Text("IDS_CDlgCompareCode_str4")] = QMessageBox::No;
    Frame().OnCommand(ID_FUNCCODE_COMPARE);
    EXPECT_EQ(m_messages.back(), Text("IDS_CDlgCompareCode_str4"));
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "CDlgCompareCode"), 0);

    m_replies[Text("IDS_CDlgCompareCode_str4")] = QMessageBox::Yes;
    Frame().OnCommand(ID_FUNCCODE_COMPARE);
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "CDlgCompareCode"), 1);
}

// Waits until the simulated drive reports connect state 0, then writes P00.03 = 4000, which lists
// as 40.00. The compare dialog's handler records its rows and unread count. The only message
// expected is str5, and TransferTotal is expected back at zero.
TEST_F(CompareFindCommandTest, CompareReadsTheDriveThroughTheFramesMessagesFirst) {
    ASSERT_TRUE(m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--port", std::to_string(m_port),
                             "--udp", "127.0.0.2:VX410"}))
        << m_sim.Output();
    Open(true);
    ASSERT_TRUE(WaitUntil([this] { return m_drive->GetConnectState() == 0; }));
    ASSERT_TRUE(m_drive->WriteCode(0, 3, 4000)); // maximum frequency 40.00 Hz

    std::vector<std::string> rows;
    int notRead = -1;
    m_answers["CDlgCompareCode"] = [&](QDialog& dialog) {
        auto& compare = static_cast<CDlgCompareCode&>(dialog);
        for (const tagCompareGroup& group : compare.Result().groups)
            for (const tagCompareRow& row : group.rows)
                rows.push_back(row.label + " " + row.value + " / " + row.defaultText);
        notRead = compare.Result().nNotRead;
        return int(QDialog::Accepted);
    };
    Frame().OnCommand(ID_FUNCCODE_COMPARE);
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CDlgCompareCode_str5")});
    // The read completed (the list is shown) and every value came from the drive.
    EXPECT_EQ(notRead, 0);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "P00.03 40.00 / 50.00"), rows.end());
    EXPECT_EQ(m_drive->TransferTotal(), 0u);
}

} // namespace
