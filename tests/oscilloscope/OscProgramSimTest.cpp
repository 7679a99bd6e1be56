// The oscilloscope in the program against the drive simulator: opened from the project
// tree, it samples a drive streaming over UDP and one polled on a serial line, draws
// their curves, holds the display while paused, refuses the layout reset while it
// samples, and writes the run into the project's replay file when it stops.
#include "CommandIds.h"
#include "FormViewFrameOsci.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "MachineDefine.h"
#include "MainFrame.h"
#include "OscAcquisition.h"
#include "OscData.h"
#include "OscTrendFile.h"
#include "ProgramFixture.h"
#include "ProjectAllFile.h"
#include "ProjectHolder.h"
#include "ProjectView.h"
#include "SimProcess.h"
#include "Trend.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>

#include <unistd.h>

namespace {

constexpr int kSerialPort = 9;
constexpr int kPatienceMs = 30000;
constexpr QRgb kFirstColor = 0xFFFF0000; // channel 1's COLORREF 0x0000FF

class OscProgramSimTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        m_pty = "/tmp/" + CSimProcess::Unique("zor-osc-") + ".pty";
        m_port = 20000 + int(getpid() % 20000) / 2 * 2;
        ASSERT_TRUE(
            m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--serial", m_pty, "--drive", "1:VX410",
                         "--udp", "127.0.0.2:VX410", "--port", std::to_string(m_port)}))
            << m_sim.Output();
        Setting("COM" + std::to_string(kSerialPort), m_pty, "SerialPorts");
        Setting("ETH-LOCAL-IP", "127.0.0.1");
        m_projects = m_temp.filePath("projects").toStdString();
        tagConverterInfo udp;
        udp.strMachineType = "VX410";
        udp.strKey = "fan";
        udp.nLinkType = 1;
        udp.nEthernetAddress = int32_t(0x7F000002);
        udp.nEthernetPort1 = m_port;
        udp.nEthernetPort2 = m_port + 1;
        tagConverterInfo serial;
        serial.strMachineType = "VX410";
        serial.strKey = "line";
        serial.nLinkType = 0;
        serial.nSerialPort = kSerialPort;
        serial.nSerialAddress = 1;
        serial.nBaudRate = 19200;
        serial.nDataBits = 8;
        serial.cParity = 'n';
        serial.nStopBits = 1;
        CProjectAllFile project;
        ASSERT_EQ(project.CreateProject(m_projects, "Scope", &udp), FILE_SUCCESS);
        for (const auto* drive : {&udp, &serial})
            ASSERT_EQ(project.AddConverter(drive), FILE_SUCCESS);
        project.CloseProject();
        m_project = m_projects + "/Scope/Scope.ipj";
        COscData::Instance().ReleaseAll();
    }
    void TearDown() override {
        COscData::Instance().ReleaseAll();
        ProgramFixture::TearDown();
    }

    static bool WaitUntil(const std::function<bool()>& done, int ms = kPatienceMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms)
                return false;
            Pump(20);
        }
        return true;
    }
    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CProjectHolder& Holder() { return CProjectHolder::Instance(); }
    bool Connected(size_t drive) {
        return Holder().Machine(drive)->GetConnectState() == kMachineConnected;
    }
    CFormViewFrameOsci* OpenScope(size_t drive) {
        emit Frame().ProjectView()->openItem(Holder().Machine(drive), TREE_OSCILLO, -1);
        const auto views = Frame().MdiArea()->findChildren<CFormViewFrameOsci*>();
        return views.size() == 1 ? views.front() : nullptr;
    }
    // Pixels of a colour inside the plot rectangle of the shown view.
    static int CountColor(CFormViewFrameOsci& scope, QRgb color) {
        const QImage image = scope.Plot()->grab().toImage();
        const CTrend& trend = scope.Trend();
        int n = 0;
        for (int y = trend.Top(); y <= trend.Bottom(); ++y)
            for (int x = trend.Left(); x <= trend.Right(); ++x)
                n += image.pixel(x, y) == color;
        return n;
    }

    CSimProcess m_sim;
    std::string m_pty;
    int m_port = 0;
    std::string m_projects;
    std::string m_project;
};

TEST_F(OscProgramSimTest, SamplesBothLinksDrawsThemAndWritesTheReplayFileOnStop) {
    ASSERT_TRUE(Start({QString::fromStdString(m_project), "--online"}));
    ASSERT_EQ(Holder().Count(), 2u);
    ASSERT_TRUE(WaitUntil([this] { return Connected(0) && Connected(1); }));

    CFormViewFrameOsci* scope = OpenScope(0);
    ASSERT_NE(scope, nullptr);
    // Opened again from the other drive, it is the same window.
    EXPECT_EQ(OpenScope(1), scope);
    COscData& data = COscData::Instance();
    ASSERT_EQ(scope->Acquisition().AddSignal(1, 0), 0); // output frequency, streamed
    ASSERT_EQ(scope->Acquisition().AddSignal(1, 3), 1); // phase U current, streamed
    ASSERT_EQ(scope->Acquisition().AddSignal(2, 0), 2); // output frequency, polled
    scope->ListBar()->Refresh();

    scope->Start();
    ASSERT_TRUE(WaitUntil([&] { return scope->Sampling(); }));
    ASSERT_TRUE(WaitUntil([&] {
        return data.Channel(0).nLastKey > 40 && data.Channel(1).nLastKey > 40 &&
               data.Channel(2).nLastKey > 20;
    })) << data.Channel(0).nLastKey
        << " " << data.Channel(2).nLastKey;

    // Sampling refuses the layout reset.
    Frame().OnCommand(ID_OPERATOR_RESETVIEW);
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CMainFrame_str37")});

    // Every streamed block arrived: the ring is full from key 1 on, at 64 samples a key.
    const tagOscChannel& streamed = data.Channel(1);
    const int64_t end = int64_t(streamed.nLastKey + 1) * kOscBlockSamples;
    int64_t empty = 0;
    for (int64_t i = kOscBlockSamples; i < end; ++i)
        empty += streamed.pRing[i] == EMPTY_SAMPLE;
    EXPECT_EQ(empty, 0);
    EXPECT_NE(data.Channel(2).pRing[int64_t(data.Channel(2).nLastKey) * kOscBlockSamples],
              EMPTY_SAMPLE);
    const tagTrendView view = scope->Trend().State().View();
    EXPECT_GE(view.nTotal, 20 * kOscBlockSamples);

    // Channel 1's curve in its colour, in the lower half of a range around what it showed
    // (the phase current's curve lies across the middle).
    data.Channel(0).nShowMax = data.Channel(0).nSeenMax + 30;
    data.Channel(0).nShowMin = data.Channel(0).nSeenMin - 10;
    scope->Plot()->repaint();
    EXPECT_GT(CountColor(*scope, kFirstColor), 0);

    // Paused, the display stays while the blocks still come.
    scope->SetPaused(true);
    const int32_t held = scope->Trend().State().View().nNewest;
    const uint32_t keyAtPause = data.Channel(0).nLastKey;
    ASSERT_TRUE(WaitUntil([&] { return data.Channel(0).nLastKey > keyAtPause + 10; }));
    EXPECT_EQ(scope->Trend().State().View().nNewest, held);
    scope->SetPaused(false);
    ASSERT_TRUE(WaitUntil([&] { return scope->Trend().State().View().nNewest != held; }));

    scope->Stop();
    ASSERT_TRUE(WaitUntil([&] { return !scope->Sampling(); }));
    const std::string replay = m_projects + "/Scope/" + COscAcquisition::kReplayFile;
    tagOscFileTiming timing;
    COscTrendFile file(data, timing);
    EXPECT_EQ(file.Check(replay), COscTrendFile::kValid);
    EXPECT_EQ(file.SegmentCount(), 1);
    // The reset is no longer refused: it asks.
    m_messages.clear();
    m_replies[Text("IDS_CMainFrame_str34")] = QMessageBox::No;
    Frame().OnCommand(ID_OPERATOR_RESETVIEW);
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CMainFrame_str34")});
}

} // namespace
