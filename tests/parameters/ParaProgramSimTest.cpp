// The program with a simulated VX410 on UDP: the project tree's group item opens the
// group grid in the drive's window, a value edited there reaches the drive, and the
// bottom pane's selection tab lists the parameter ticked in the grid.
#include "AllParaTabPane.h"
#include "FormViewMould.h"
#include "FormViewSelectPara.h"
#include "FormviewParaEdit.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MainFrame.h"
#include "ProgramFixture.h"
#include "ProjectAllFile.h"
#include "ProjectHolder.h"
#include "ProjectView.h"
#include "SimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <unistd.h>

namespace {

// Upper limit for each WaitUntil, in milliseconds.
constexpr int kPatienceMs = 30000;

class ParaProgramSimTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Even port derived from the process id: pid 12345 gives 12345 % 18000 = 12345, halved and
        // doubled 12344, so port 33344, with 33345 as the second port. The range is 21000 to
        // 38998.
        m_port = 21000 + int(getpid() % 18000) / 2 * 2;
        // The simulator starts before the project is written, with the drive on the same port
        // pair.
        ASSERT_TRUE(m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--udp", "127.0.0.2:VX410",
                                 "--port", std::to_string(m_port)}))
            << m_sim.Output();
        Setting("ETH-LOCAL-IP", "127.0.0.1");
        tagConverterInfo drive;
        drive.strMachineType = "VX410";
        drive.strSecondName = "V1.00";
        drive.strKey = "fan";
        drive.nLinkType = 1;
        drive.nEthernetAddress = int32_t(0x7F000002u);
        drive.nEthernetPort1 = m_port;
        drive.nEthernetPort2 = m_port + 1;
        const std::string folder = m_temp.filePath("projects").toStdString();
        CProjectAllFile project;
        // The project is created with the drive, the converter is added, and the project is
        // closed, so the program opens it from the file path.
        ASSERT_EQ(project.CreateProject(folder, "Plant", &drive), FILE_SUCCESS);
        ASSERT_EQ(project.AddConverter(&drive), FILE_SUCCESS);
        project.setMaxNum("1");
        project.CloseProject();
        m_project = folder + "/Plant/Plant.ipj";
    }

    // Pumps events in 20 ms steps until done holds; gives false after kPatienceMs.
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

    CSimProcess m_sim;
    int m_port = 0;
    std::string m_project;
};

TEST_F(ParaProgramSimTest, AGroupItemOpensItsGridWhoseEditsReachTheDrive) {
    // Started with the project and --online, so the drive connects without a user action.
    ASSERT_TRUE(Start({QString::fromStdString(m_project), "--online"}));
    CMainFrame& frame = *m_app->MainFrame();
    CMachine* machine = CProjectHolder::Instance().FindMachine("fan");
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return machine->GetConnectState() == kMachineConnected; }));

    // Emitted as a click on the group 0 item of the project tree would be.
    emit frame.ProjectView()->openItem(machine, TREE_GROUP, 0);
    auto* grid = frame.findChild<CFormViewMould*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(machine->ReadGroup(0));
    ASSERT_TRUE(WaitUntil([&] {
        return grid->List()->GetItemText(grid->RowOf(0, 3), CParaGridView::COL_VALUE) == "50.00";
    }));

    // Opens the editor directly, without a mouse click.
    ASSERT_TRUE(grid->BeginEdit(grid->RowOf(0, 3)));
    auto* edit = grid->List()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText("42.5");
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
    EXPECT_EQ(grid->List()->GetItemText(grid->RowOf(0, 3), CParaGridView::COL_VALUE), "42.50");
    // Read back after the write's answer: a refused write would bring the old value.
    ASSERT_TRUE(machine->ReadGroup(0));
    ASSERT_TRUE(WaitUntil([&] {
        return grid->List()->GetItemBkColor(grid->RowOf(0, 3), CParaGridView::COL_NAME) !=
               CParaGridView::kChangedColor;
    }));
    EXPECT_EQ(machine->Data().ParameterValue(0, 3), 4250);
    ASSERT_EQ(machine->ModifyRecords().size(), 1u);

    // The all-parameters item opens the tab pane; the selection tab follows the ticks.
    emit frame.ProjectView()->openItem(machine, TREE_ALL_PARA, -1);
    auto* pane = frame.findChild<CAllParaTabPane*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->AllParameters()->List()->GetItemText(pane->AllParameters()->RowOf(0, 3),
                                                         CParaGridView::COL_VALUE),
              "42.50");
    // Selecting the drive in the project tree binds the bottom pane's selection view to it.
    frame.ProjectView()->SelectMachine(machine);
    auto* selection = frame.findChild<CFormViewSelectPara*>();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->Machine(), machine);
    // The ticked row appears in the selection view without waiting.
    grid->List()->SetCheck(grid->RowOf(0, 3), true);
    EXPECT_NE(selection->RowOf(0, 3), nullptr);
}

} // namespace
