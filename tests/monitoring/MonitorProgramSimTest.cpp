// The monitoring panes of the program against the drive simulator: a fault injected into
// a VX410 and a VX7100 shows among the current faults with the table's cause and remedy,
// in the drive status, in today's fault history with the fault parameters the drive
// reported, and in the status bar until acknowledged; a reset clears the current faults
// but not the history; the state history fills at the record interval.
#include "FaultNotice.h"
#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "FormViewPane.h"
#include "FormViewRunParam.h"
#include "FormviewAlarm.h"
#include "FormviewStatus.h"
#include "MachineDefine.h"
#include "MainFrame.h"
#include "ProgramFixture.h"
#include "ProjectAllFile.h"
#include "ProjectCommands.h"
#include "ProjectHolder.h"
#include "ProjectView.h"
#include "SimProcess.h"
#include "TreeListCtrl.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QTest>
#include <gmock/gmock.h>

#include <unistd.h>

namespace {

constexpr int kPatienceMs = 30000;
constexpr const char* kFan = "127.0.0.2";
constexpr const char* kMill = "127.0.0.3";

tagConverterInfo UdpDrive(const std::string& key, const std::string& model, uint32_t host,
                          int port) {
    tagConverterInfo info;
    info.strMachineType = model;
    info.strSecondName = "V1.00";
    info.strKey = key;
    info.nLinkType = 1;
    info.nEthernetAddress = int32_t(0x7F000000u + host);
    info.nEthernetPort1 = port;
    info.nEthernetPort2 = port + 1;
    return info;
}

class MonitorProgramSimTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        m_port = 20001 + int(getpid() % 20000) / 2 * 2;
        ASSERT_TRUE(m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--udp",
                                 std::string(kFan) + ":VX410", "--udp",
                                 std::string(kMill) + ":VX7100", "--port", std::to_string(m_port)}))
            << m_sim.Output();
        Setting("ETH-LOCAL-IP", "127.0.0.1");
        Setting("SAVE-TIME", "1");
        const std::string folder = m_temp.filePath("projects").toStdString();
        const std::vector<tagConverterInfo> drives = {UdpDrive("fan", "VX410", 2, m_port),
                                                      UdpDrive("mill", "VX7100", 3, m_port)};
        CProjectAllFile project;
        ASSERT_EQ(project.CreateProject(folder, "Plant", &drives.front()), FILE_SUCCESS);
        for (const auto& drive : drives)
            ASSERT_EQ(project.AddConverter(&drive), FILE_SUCCESS);
        project.setMaxNum("2");
        project.CloseProject();
        m_project = folder + "/Plant/Plant.ipj";
    }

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
    CMachine* Drive(const std::string& key) { return CProjectHolder::Instance().FindMachine(key); }
    void Select(const std::string& key) { Frame().ProjectView()->SelectMachine(Drive(key)); }
    template <class View> View* Tab(int index) {
        return qobject_cast<View*>(Frame().BottomPane()->widget(index));
    }
    static std::vector<std::string> Column(CTreeListCtrl* list, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < list->GetItemCount(); ++row)
            texts.push_back(list->GetItemText(list->GetItemOfRow(row), column).toStdString());
        return texts;
    }
    static bool Holds(CTreeListCtrl* list, int column, const std::string& text) {
        const auto texts = Column(list, column);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    CSimProcess m_sim;
    int m_port = 0;
    std::string m_project;
};

TEST_F(MonitorProgramSimTest, InjectedFaultsShowInThePanesAndStayInTheHistory) {
    ASSERT_TRUE(Start({QString::fromStdString(m_project), "--online"}));
    ASSERT_TRUE(WaitUntil([this] {
        return Drive("fan") && Drive("mill") &&
               Drive("fan")->GetConnectState() == kMachineConnected &&
               Drive("mill")->GetConnectState() == kMachineConnected;
    }));
    auto* current = Tab<CFormviewAlarm>(0);
    auto* status = Tab<CFormviewStatus>(2);
    auto* states = Tab<CFormViewHistoryStatus>(3);
    auto* history = Tab<CFormViewHistoryAlarm>(4);
    auto* runParams = Frame().Dock("CRunParaPane")->findChild<CFormViewRunParam*>();
    ASSERT_TRUE(current && status && states && history && runParams);

    Select("fan");
    ASSERT_TRUE(WaitUntil([&] {
        return Column(current->List(), 0) ==
               std::vector<std::string>{Text("IDS_CFormviewAlarm_str5")};
    }));
    // The run parameters of the selected drive fill from its polling.
    ASSERT_TRUE(WaitUntil([&] {
        return runParams->List()->GetItemCount() > 0 &&
               !runParams->List()->GetItemText(runParams->List()->GetItemOfRow(0), 2).isEmpty();
    }));
    const int historyRows = history->List()->GetItemCount();

    m_sim.Send(std::string("fault ") + kFan + " 1");
    ASSERT_TRUE(WaitUntil([&] {
        return Column(current->List(), 0) ==
               std::vector<std::string>{"Overcurrent during acceleration"};
    })) << Column(current->List(), 0).front();
    // The table's first cause and remedy, and the further ones on lines of their own.
    EXPECT_THAT(Column(current->List(), 1).front(),
                testing::StartsWith("Acceleration time too short for the load inertia.\n"));
    EXPECT_THAT(Column(current->List(), 2).front(),
                testing::StartsWith("Increase the acceleration time.\n"));
    ASSERT_TRUE(WaitUntil([&] { return history->List()->GetItemCount() == historyRows + 1; }));
    CTreeListCtrl* faults = history->List();
    HTREEITEM last = faults->GetItemOfRow(historyRows);
    EXPECT_EQ(faults->GetItemText(last, 1), "Overcurrent during acceleration");
    // The fault parameters the drive reported, in the columns of its fault-record codes.
    EXPECT_GT(faults->GetColumnCount(), 2);
    for (int column = 2; column < faults->GetColumnCount(); ++column)
        EXPECT_FALSE(faults->GetItemText(last, column).isEmpty()) << column;
    ASSERT_TRUE(WaitUntil([this] { return Frame().FaultNotice()->isVisible(); }));
    EXPECT_TRUE(Frame().FaultNotice()->text().contains("fan"));
    EXPECT_TRUE(Frame().FaultNotice()->text().contains("Overcurrent during acceleration"));

    // The VX7100 reports fault words: entry 94 shows with its node in the drive status.
    m_sim.Send(std::string("fault ") + kMill + " 94");
    HTREEITEM millNode = status->List()->GetChildItem(nullptr, 1);
    ASSERT_EQ(status->List()->GetItemText(millNode, 0), "mill");
    ASSERT_TRUE(WaitUntil([&] { return status->List()->GetChildCount(millNode) > 0; }));
    const std::string entry94 =
        status->List()->GetItemText(status->List()->GetChildItem(millNode, 0), 2).toStdString();
    EXPECT_FALSE(entry94.empty());
    ASSERT_TRUE(WaitUntil([this] { return Frame().FaultNotice()->text().contains("mill"); }));
    EXPECT_EQ(Column(current->List(), 0).front(), "Overcurrent during acceleration");
    // Acknowledging shows that drive's current faults.
    QTest::mouseClick(Frame().FaultNotice(), Qt::LeftButton);
    EXPECT_FALSE(Frame().FaultNotice()->isVisible());
    EXPECT_EQ(Frame().BottomPane()->currentIndex(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Holds(current->List(), 0, entry94); }));

    // A reset clears the current faults; the history keeps the record.
    m_sim.Send(std::string("reset ") + kFan);
    Select("fan");
    ASSERT_TRUE(WaitUntil([&] {
        return Column(current->List(), 0) ==
               std::vector<std::string>{Text("IDS_CFormviewAlarm_str5")};
    }));
    EXPECT_EQ(history->List()->GetItemCount(), historyRows + 1);
    HTREEITEM fanNode = status->List()->GetChildItem(nullptr, 0);
    EXPECT_EQ(status->List()->GetChildCount(fanNode), 0);

    // With a record every second the state history grows while it is shown.
    const int stateRows = states->List()->GetItemCount();
    ASSERT_TRUE(WaitUntil([&] { return states->List()->GetItemCount() >= stateRows + 2; }));

    // Closing the project empties the panes.
    Frame().Commands().CloseWithoutAsking();
    EXPECT_EQ(status->List()->GetChildCount(nullptr), 0);
    EXPECT_EQ(current->List()->GetItemCount(), 0);
    EXPECT_EQ(history->List()->GetItemCount(), 0);
    EXPECT_EQ(runParams->List()->GetItemCount(), 0);
}

} // namespace
