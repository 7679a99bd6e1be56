// The program against the drive simulator: three drives on a serial line and over UDP
// come on line, one goes off and on line again, a drive is added through the dialog
// (of another model than the simulator's, which the model check reports), the project
// is saved under a new name, closed and opened again. And the real executable starts
// on such a project with its drives on line.
#include "CommandIds.h"
#include "DlgTypeError.h"
#include "LinkControls.h"
#include "MainFrame.h"
#include "NewMachineDlg.h"
#include "ProgramFixture.h"
#include "ProjectAllFile.h"
#include "ProjectCommands.h"
#include "ProjectHolder.h"
#include "ProjectView.h"
#include "SimProcess.h"
#include "TreeListCtrl.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr int kSerialPort = 9;
constexpr int kPatienceMs = 30000;

tagConverterInfo SerialDrive(const std::string& key, const std::string& model, int slave) {
    tagConverterInfo info;
    info.strMachineType = model;
    info.strSecondName = "V1.00";
    info.strKey = key;
    info.nLinkType = 0;
    info.nSerialPort = kSerialPort;
    info.nSerialAddress = slave;
    info.nBaudRate = 9600;
    info.nDataBits = 8;
    info.cParity = 'n';
    info.nStopBits = 1;
    return info;
}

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

class ProgramSimTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        m_pty = "/tmp/" + CSimProcess::Unique("zor-program-") + ".pty";
        // A UDP port of this test process, so that parallel tests do not meet.
        m_port = 20000 + int(getpid() % 20000) / 2 * 2;
        ASSERT_TRUE(m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--serial", m_pty, "--drive",
                                 "1:VX410", "--drive", "3:VX620", "--udp", "127.0.0.2:VX410",
                                 "--udp", "127.0.0.3:VX7100", "--port", std::to_string(m_port)}))
            << m_sim.Output();
        Setting("COM" + std::to_string(kSerialPort), m_pty, "SerialPorts");
        Setting("ETH-LOCAL-IP", "127.0.0.1");
        m_projects = m_temp.filePath("projects").toStdString();
        m_drives = {SerialDrive("line", "VX410", 1), UdpDrive("fan", "VX410", 2, m_port),
                    UdpDrive("mill", "VX7100", 3, m_port)};
        m_project = WriteProject("Plant", m_drives);
    }

    std::string WriteProject(const std::string& name, const std::vector<tagConverterInfo>& drives) {
        CProjectAllFile project;
        EXPECT_EQ(project.CreateProject(m_projects, name, &drives.front()), FILE_SUCCESS);
        for (const auto& drive : drives)
            EXPECT_EQ(project.AddConverter(&drive), FILE_SUCCESS);
        project.setMaxNum(std::to_string(drives.size()));
        project.CloseProject();
        return m_projects + "/" + name + "/" + name + ".ipj";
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
    // The status bar's text of a drive's link state, with the drive selected in the tree.
    std::string StateShown(const std::string& key) {
        Frame().ProjectView()->SelectMachine(Holder().FindMachine(key));
        return Frame().StatusText(CMainFrame::STATUS_STATE).toStdString();
    }
    bool WaitShown(const std::string& key, const char* stateKey) {
        return WaitUntil([&] { return StateShown(key) == Text(stateKey); });
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const auto& drive : Holder().Drives())
            keys.push_back(drive.strKey);
        return keys;
    }

    CSimProcess m_sim;
    std::string m_pty;
    int m_port = 0;
    std::string m_projects;
    std::vector<tagConverterInfo> m_drives;
    std::string m_project;
};

TEST_F(ProgramSimTest, DrivesComeOnLineAndTheProjectSurvivesSaveAsAndReopen) {
    ASSERT_TRUE(Start({QString::fromStdString(m_project), "--online"}));
    ASSERT_EQ(Holder().Count(), 3u);
    for (const char* key : {"line", "fan", "mill"})
        EXPECT_TRUE(WaitShown(key, "IDS_CMainFrame_str20")) << key << ": " << StateShown(key);

    Frame().ProjectView()->SelectMachine(Holder().FindMachine("fan"));
    Frame().OnCommand(ID_MENU_OPERATE_OFFLINE);
    EXPECT_TRUE(WaitShown("fan", "IDS_CMainFrame_str21")) << StateShown("fan");
    EXPECT_EQ(StateShown("line"), Text("IDS_CMainFrame_str20"));
    Frame().ProjectView()->SelectMachine(Holder().FindMachine("fan"));
    Frame().OnCommand(ID_MENU_OPERATE_ONLINE);
    EXPECT_TRUE(WaitShown("fan", "IDS_CMainFrame_str20")) << StateShown("fan");

    // Added through the dialog as a VX410, the drive at slave 3 is a VX620: it comes on
    // line, and the model check names it.
    m_answers["CNewMachineDlg"] = [](QDialog& dialog) {
        dialog.show();
        auto& d = static_cast<CNewMachineDlg&>(dialog);
        auto* models = d.ControlAs<QComboBox>(CNewMachineDlg::kModelList);
        models->setCurrentIndex(models->findData("VX410"));
        d.Link().Load(SerialDrive("", "VX410", 3));
        d.ControlAs<QLineEdit>(CNewMachineDlg::kNameEdit)->setText("press");
        d.accept();
        return d.result();
    };
    Frame().OnCommand(ID_MENU_OPERATE_ADD);
    ASSERT_EQ(Keys(), (std::vector<std::string>{"line", "fan", "mill", "press"}));
    Frame().ProjectView()->SelectMachine(Holder().FindMachine("press"));
    Frame().OnCommand(ID_MENU_OPERATE_ONLINE);
    EXPECT_TRUE(WaitShown("press", "IDS_CMainFrame_str20")) << StateShown("press");
    ASSERT_TRUE(WaitUntil([this] { return Frame().TypeErrorDialog() != nullptr; }));
    CTreeListCtrl& rows = *Frame().TypeErrorDialog()->List();
    ASSERT_EQ(rows.GetItemCount(), 1);
    EXPECT_EQ(rows.GetItemText(rows.GetItemOfRow(0), 1), "press");
    EXPECT_EQ(rows.GetItemText(rows.GetItemOfRow(0), 3), "0X 010A"); // VX410's code, 266
    EXPECT_EQ(StateShown("press"), Text("IDS_CMainFrame_str20"));
    Frame().ProjectView()->SelectMachine(Holder().FindMachine("press"));
    EXPECT_EQ(Frame().StatusText(CMainFrame::STATUS_NOTICE).toStdString(),
              Text("IDS_CMainFrame_str36"));

    fs::create_directories(m_projects + "/Copy");
    m_saveFile = QString::fromStdString(m_projects + "/Copy/Copy.ipj");
    m_messages.clear();
    Frame().OnCommand(ID_PRO_SAVE_AS);
    EXPECT_EQ(m_messages, std::vector<std::string>{Text("IDS_CMainFrame_str16")});
    Frame().OnCommand(ID_PRO_CLOSE);
    EXPECT_FALSE(Holder().IsOpen());

    m_openFile = m_saveFile;
    Frame().OnCommand(ID_PRO_OPEN);
    ASSERT_TRUE(Holder().IsOpen());
    EXPECT_EQ(Keys(), (std::vector<std::string>{"line", "fan", "mill", "press"}));
    EXPECT_EQ(Holder().Drives()[3].nSerialAddress, 3);
    Frame().Commands().CloseWithoutAsking();

    // The copy on disk, read by a storage object of its own.
    CProjectFile stored;
    ASSERT_EQ(stored.OpenProject(m_saveFile.toStdString()), FILE_SUCCESS);
    ASSERT_EQ(stored.GetInfo().nConverterNum, 4);
    EXPECT_EQ(stored.GetInfo().pConverterInfo[3]->strKey, "press");
    EXPECT_EQ(stored.GetInfo().pConverterInfo[3]->strMachineType, "VX410");
    EXPECT_EQ(stored.GetInfo().strMaxNameNum, "4");
    stored.CloseProject();
    for (const char* key : {"line", "fan", "mill", "press"})
        EXPECT_TRUE(fs::is_directory(m_projects + "/Copy/" + key)) << key;
}

// The executable itself, on the offscreen platform, opens the project from its command
// line, takes the drives on line, saves its window and ends.
TEST_F(ProgramSimTest, TheProgramStartsOnAProjectWithItsDrivesOnLine) {
    // A program folder of the test's own: the executable copied (it finds its folder
    // through its own path), the libraries and tables of the build beside it.
    for (const auto& entry : fs::directory_iterator(ZOR_PROGRAM_FOLDER)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("lib", 0) == 0)
            fs::create_symlink(entry.path(), m_folder + "/" + name);
    }
    fs::copy_file(std::string(ZOR_PROGRAM_FOLDER) + "/ZorStudio", m_folder + "/ZorStudio");
    const QString work = m_temp.filePath("work");
    fs::create_directories(work.toStdString());
    {
        std::ofstream log((work + "/logconfig.properties").toStdString());
        log << "log4cplus.rootLogger=INFO, FILE\n"
               "log4cplus.appender.FILE=log4cplus::FileAppender\n"
               "log4cplus.appender.FILE.File=ZorStudio.log\n"
               "log4cplus.appender.FILE.layout=log4cplus::PatternLayout\n"
               "log4cplus.appender.FILE.layout.ConversionPattern=%m%n\n";
    }
    QProcess program;
    program.setWorkingDirectory(work);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    const QString shot = m_temp.filePath("window.png");
    program.start(QString::fromStdString(m_folder + "/ZorStudio"),
                  {QString::fromStdString(m_project), "--online", "--screenshot", shot});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ended = program.waitForFinished(120000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    const std::string output = program.readAll().toStdString();
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;
    EXPECT_TRUE(QFile::exists(shot)) << output;

    QFile logFile(work + "/ZorStudio.log");
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const std::string log = logFile.readAll().toStdString();
    // "Connected at %02d:%02d:%02d" of each drive, in the program's language.
    CKSLanHandle lan;
    lan.InitLanguage(std::string(ZOR_DATA_DIR) + "/Language/language.ini");
    lan.LoadLanguage(m_folder + "/setting.ini", ZOR_DATA_DIR, "EN");
    const std::string connected = lan.LoadIniString("IDS_CMachine_str8");
    const std::string prefix = connected.substr(0, connected.find('%'));
    for (const char* key : {"line", "fan", "mill"})
        EXPECT_NE(log.find(std::string("drive ") + key + ": " + prefix), std::string::npos)
            << key << "\n"
            << log;
}

} // namespace
