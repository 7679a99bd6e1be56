// The control panel inside the program: opened from a drive's tree item, it follows the
// drive through the frame's routed messages, and its export runs through the program's
// prompts with the progress moved by the routed transfer messages.
#include "DlgFileType.h"
#include "MainFrame.h"
#include "PanelPicture.h"
#include "ProgramFixture.h"
#include "ProjectAllFile.h"
#include "ProjectHolder.h"
#include "ProjectView.h"
#include "SimProcess.h"
#include "ViewControl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <unistd.h>

namespace {

// Built out of line: GCC 12 at -O3 warns falsely about the strings of a record filled inline.
tagConverterInfo UdpDrive(int port) {
    tagConverterInfo info;
    info.strMachineType = "VX410";
    info.strSecondName = "V1.00";
    info.strKey = "fan";
    info.nLinkType = 1;
    info.nEthernetAddress = int32_t(0x7F000002u);
    info.nEthernetPort1 = port;
    info.nEthernetPort2 = port + 1;
    return info;
}

class PanelProgramTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // A UDP port of this test process, so that parallel tests do not meet.
        m_port = 30000 + int(getpid() % 16000) / 2 * 2;
        ASSERT_TRUE(m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--udp", "127.0.0.2:VX410",
                                 "--port", std::to_string(m_port)}))
            << m_sim.Output();
        Setting("ETH-LOCAL-IP", "127.0.0.1");
        const tagConverterInfo drive = UdpDrive(m_port);
        CProjectAllFile project;
        const std::string folder = m_temp.filePath("projects").toStdString();
        ASSERT_EQ(project.CreateProject(folder, "Plant", &drive), FILE_SUCCESS);
        ASSERT_EQ(project.AddConverter(&drive), FILE_SUCCESS);
        project.setMaxNum("1");
        project.CloseProject();
        m_project = folder + "/Plant/Plant.ipj";
    }

    static bool WaitUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 30000)
                return false;
            Pump(20);
        }
        return true;
    }

    CSimProcess m_sim;
    int m_port = 0;
    std::string m_project;
};

TEST_F(PanelProgramTest, PanelFollowsTheDriveAndExportsThroughTheProgram) {
    ASSERT_TRUE(Start({QString::fromStdString(m_project), "--online"}));
    CMainFrame& frame = *m_app->MainFrame();
    CMachine* machine = CProjectHolder::Instance().FindMachine("fan");
    ASSERT_NE(machine, nullptr);
    frame.ProjectView()->openItem(machine, TREE_CONTROL_PANEL, -1);
    QMdiSubWindow* child = frame.MdiArea()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    auto* panel = qobject_cast<CViewControl*>(child->widget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->LinkLabel().text(), "127.0.0.2");

    // Only the routed messages refresh the panel here.
    ASSERT_TRUE(WaitUntil([&] { return panel->Picture().State() == enPanelState::Stopped; }));
    panel->Button(CViewControl::kRunButton)->click();
    EXPECT_TRUE(WaitUntil([&] { return panel->Picture().State() == enPanelState::Running; }));
    panel->Button(CViewControl::kCoastStopButton)->click();
    EXPECT_TRUE(WaitUntil([&] { return panel->Picture().State() == enPanelState::Stopped; }));

    m_answers["CDlgFileType"] = [](QDialog& dialog) {
        auto& type = static_cast<CDlgFileType&>(dialog);
        type.ControlAs<QPushButton>(CDlgFileType::kParameterFileButton)->click();
        return type.result();
    };
    m_answers["CDlgProgress"] = [](QDialog& dialog) { return dialog.exec(); };
    m_saveFile = m_temp.filePath("fan.dat");
    m_dialogs.clear(); // the start-up's welcome
    panel->Button(CViewControl::kExportButton)->click();
    EXPECT_TRUE(QFile::exists(m_saveFile));
    EXPECT_EQ(m_dialogs, (std::vector<std::string>{"CDlgFileType", "CDlgProgress"}));
    EXPECT_TRUE(m_messages.empty());
}

} // namespace
