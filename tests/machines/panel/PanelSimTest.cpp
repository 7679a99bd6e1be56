// The control panel against the drive simulator: the buttons move the simulated drive,
// a refused command sends nothing, and the parameter set goes to files and back.
#include "ConverterFile.h"
#include "DlgFileType.h"
#include "DlgProgress.h"
#include "DlgSetHex.h"
#include "DlgUpDownResult.h"
#include "DownloadDlg.h"
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "PanelPicture.h"
#include "ShippedLanguage.h"
#include "SimProcess.h"
#include "ViewControl.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>

namespace {

constexpr const char* kDriveIp = "127.0.0.2";
constexpr uint32_t kDriveAddress = 0x7F000002;
constexpr uint32_t kMaxFrequencyRegister = 3; // P00.03 on Ethernet, default 50.00 Hz

// Built out of line: GCC 12 at -O3 warns falsely about the strings of a record filled inline.
tagConverterInfo Drive() {
    tagConverterInfo info;
    info.strMachineType = "VX410";
    info.strKey = "pump1";
    info.nLinkType = 1;
    info.nEthernetAddress = static_cast<int32_t>(kDriveAddress);
    return info;
}

// Hands the machine's messages to the panel on the user-interface thread, as the frame does.
class CPanelTarget : public IMessageTarget {
public:
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == WM_MACHINE_POLL_STORED)
            ++m_stored;
        // Calls still queued when the target goes are dropped with its receiver.
        QMetaObject::invokeMethod(
            &m_receiver,
            [this, message, wParam, lParam] {
                if (CViewControl* view = m_view.load())
                    view->OnMachineMessage(message, wParam, lParam);
            },
            Qt::QueuedConnection);
    }
    std::atomic<CViewControl*> m_view{nullptr};
    std::atomic<int> m_stored{0}; // polling and one-shot reads stored
    QObject m_receiver;
};

class PanelSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        machinetest::LoadModels({"VX410"});
        ASSERT_TRUE(m_temp.isValid());
        LoadShippedLanguage(m_lan, (m_settings.Folder() / "lan.ini").string());
        ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", m_links.Path());
        m_port = linktest::FreeUdpPort();
        CDialogBase::SetMessageBoxHook([this](const QString& text, QMessageBox::StandardButtons) {
            m_messages.push_back(text.toStdString());
            return QMessageBox::Ok;
        });
        ASSERT_TRUE(m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--port", std::to_string(m_port),
                                 "--udp", std::string(kDriveIp) + ":VX410"}))
            << m_sim.Output();

        const tagConverterInfo info = Drive();
        ASSERT_EQ(m_file.Open(m_settings.Folder().string(), &info), FILE_SUCCESS);
        m_machine =
            std::make_unique<CMachine>(info, &m_file, tagMachineSetup{&m_target, nullptr, true});
        tagControlSetup setup;
        setup.lan = &m_lan;
        setup.driveInfo = [info] { return std::optional<tagConverterInfo>(info); };
        setup.transfer.lan = &m_lan;
        setup.transfer.timeoutMs = 8000;
        setup.transfer.backupFolder = m_temp.filePath("backup").toStdString();
        setup.transfer.prompts.runDialog = [this](QDialog& dialog) { return Answer(dialog); };
        setup.transfer.prompts.pickFile = [this](bool save, const QString&, const QString&) {
            return save ? m_saveFile : m_openFile;
        };
        m_view = std::make_unique<CViewControl>(*m_machine, std::move(setup));
        m_target.m_view = m_view.get();
    }
    void TearDown() override {
        m_target.m_view = nullptr;
        m_machine.reset();
        m_view.reset();
        m_sim.Stop();
        CDialogBase::SetMessageBoxHook(nullptr);
    }

    // Decides the dialogs of a transfer: the file type chosen, the progress run for real,
    // the choice taken as ticked, the result list noted.
    int Answer(QDialog& dialog) {
        const std::string name = dialog.metaObject()->className();
        m_dialogs.push_back(name);
        if (auto* type = qobject_cast<CDlgFileType*>(&dialog)) {
            qobject_cast<QPushButton*>(type->Control(m_fileType))->click();
            return type->result();
        }
        if (qobject_cast<CDlgProgress*>(&dialog)) {
            const int answer = dialog.exec();
            ++m_progressRuns;
            if (m_afterProgress)
                m_afterProgress(m_progressRuns);
            return answer;
        }
        if (auto* entry = qobject_cast<CDlgSetHex*>(&dialog)) {
            entry->ControlAs<QLineEdit>(CDlgSetHex::kDecimalEdit)->setText(m_entry);
            entry->accept();
            return entry->result();
        }
        if (auto* result = qobject_cast<CDlgUpDownResult*>(&dialog)) {
            m_failed = result->FailedCount();
            m_notTaken = result->NotTakenCount();
            CTreeListCtrl& list = result->List();
            for (int row = 0; row < list.GetItemCount(); ++row) {
                HTREEITEM item = list.GetItemOfRow(row);
                m_resultRows.push_back(list.GetItemText(item, CDlgUpDownResult::kColumnCode) + " " +
                                       list.GetItemText(item, CDlgUpDownResult::kColumnReason));
            }
            return QDialog::Accepted;
        }
        if (auto* choice = qobject_cast<CDownloadDlg*>(&dialog)) {
            m_differing = choice->DifferingCount();
            CTreeListCtrl& list = choice->List();
            for (const QString& code : m_untick)
                if (HTREEITEM row = list.FindItem(nullptr, code, CDownloadDlg::kColumnCode))
                    list.SetCheck(row, false);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    template <typename Condition> static bool Eventually(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + machinetest::kPatience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    bool Connect() {
        return m_machine->ConnectEthernet(m_port, static_cast<uint16_t>(m_port + 1)) &&
               Eventually([this] { return m_view->Picture().State() != enPanelState::Unknown; });
    }
    // The drive's value of a group 0 code (register = number on Ethernet) as read now.
    uint16_t ReadGroup0(int number) {
        // Polling stores values all the time: wait for a few stores after the read.
        const int before = m_target.m_stored.load();
        if (!m_machine->ReadRegisters(static_cast<uint32_t>(number), 0, 1) ||
            !Eventually([&] { return m_target.m_stored.load() > before + 3; }))
            return 0;
        return m_machine->Data().ParameterValue(0, number);
    }
    uint16_t ReadMaxFrequency() { return ReadGroup0(3); }
    bool Clicked(CViewControl::enControl id) {
        QPushButton* button = m_view->Button(id);
        if (button == nullptr)
            return false;
        button->click();
        return true;
    }

    QTemporaryDir m_temp;
    machinetest::CTestSettings m_settings;
    linktest::CScratchSettings m_links;
    CKSLanHandle m_lan;
    CSimProcess m_sim;
    uint16_t m_port = 0;
    CConverterFile m_file;
    CPanelTarget m_target;
    std::unique_ptr<CMachine> m_machine;
    std::unique_ptr<CViewControl> m_view;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_dialogs;
    int m_fileType = CDlgFileType::kParameterFileButton;
    QString m_saveFile;
    QString m_openFile;
    size_t m_failed = 0;
    size_t m_notTaken = 0;
    QStringList m_resultRows; // code and reason of each row of the result list
    // Runs after each progress dialog with its count, while the transfer goes on.
    std::function<void(int)> m_afterProgress;
    int m_progressRuns = 0;
    int m_differing = -1;
    QStringList m_untick; // codes the choice clears
    QString m_entry;      // the value typed into the set-point entry
};

} // namespace

namespace {

TEST_F(PanelSimTest, RunAndStopButtonsMoveTheSimulatedDrive) {
    ASSERT_TRUE(Connect());
    EXPECT_EQ(m_view->Picture().State(), enPanelState::Stopped);
    EXPECT_EQ(m_view->LinkLabel().text(), "127.0.0.2");

    ASSERT_TRUE(Clicked(CViewControl::kRunButton));
    EXPECT_TRUE(Eventually([&] { return m_view->Picture().State() == enPanelState::Running; }));
    EXPECT_TRUE(
        m_view->StateLabel().text().contains(QString::fromStdString(m_machine->DriveStateText())));

    ASSERT_TRUE(Clicked(CViewControl::kCoastStopButton));
    EXPECT_TRUE(Eventually([&] { return m_view->Picture().State() == enPanelState::Stopped; }));

    // Jog runs the drive until it ends.
    ASSERT_TRUE(Clicked(CViewControl::kJogButton));
    EXPECT_TRUE(Eventually([&] { return m_view->Picture().State() == enPanelState::Running; }));
    ASSERT_TRUE(Clicked(CViewControl::kJogEndButton));
    EXPECT_TRUE(Eventually([&] { return m_view->Picture().State() == enPanelState::Stopped; }));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PanelSimTest, SetPointWritesTheDigitalFrequencyWithinItsLimits) {
    ASSERT_TRUE(Connect());
    m_entry = "45.5";
    m_view->SetPoint();
    EXPECT_EQ(ReadGroup0(6), 4550);
    // Above P00.03 (50.00 Hz) the entry refuses the value: nothing is written.
    m_entry = "55";
    m_view->SetPoint();
    EXPECT_EQ(ReadGroup0(6), 4550);
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "CDlgSetHex"), 2);
}

TEST_F(PanelSimTest, CommandWhileTheDriveIsLostIsRefusedAndNothingIsSent) {
    ASSERT_TRUE(Connect());
    m_sim.Send(std::string("silent ") + kDriveIp + " on");
    ASSERT_TRUE(m_sim.WaitFor("not answering"));
    ASSERT_TRUE(Eventually([&] { return m_machine->GetConnectState() == kMachineLost; }));

    ASSERT_TRUE(Clicked(CViewControl::kRunButton));
    EXPECT_EQ(m_messages, std::vector<std::string>{m_lan.LoadIniString("IDS_CViewControl_str20")});

    // Back on line, the drive was never told to run.
    m_sim.Send(std::string("silent ") + kDriveIp + " off");
    ASSERT_TRUE(Eventually([&] { return m_machine->GetConnectState() == kMachineConnected; }));
    const int stored = m_target.m_stored.load();
    ASSERT_TRUE(Eventually([&] { return m_target.m_stored.load() > stored + 5; }));
    EXPECT_EQ(m_view->Picture().State(), enPanelState::Stopped);
}

TEST_F(PanelSimTest, UploadThenDownloadPutsAChangedParameterBackAndUndoTakesItBack) {
    ASSERT_TRUE(Connect());
    m_saveFile = m_temp.filePath("pump1.dat");
    ASSERT_TRUE(m_view->Export());
    EXPECT_TRUE(QFile::exists(m_saveFile));
    // Everything came: no result list.
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "CDlgUpDownResult"), 0);

    ASSERT_TRUE(m_machine->WriteParameter(kMaxFrequencyRegister, 4000));
    ASSERT_EQ(ReadMaxFrequency(), 4000);

    m_openFile = m_saveFile;
    // Lowered P00.03 makes the drive refuse group 0's block (P00.04 above it) until
    // P00.03 is back: the refused codes go again one by one.
    ASSERT_TRUE(m_view->Import()) << m_failed;
    EXPECT_EQ(m_differing, 1); // P00.03 alone differs from the file
    EXPECT_EQ(m_failed, 0u);
    EXPECT_EQ(ReadMaxFrequency(), 5000);

    // The set before the download was kept, with the changed value.
    const std::string backup = m_view->Transfer().LastBackup();
    ASSERT_FALSE(backup.empty());
    std::string model;
    std::vector<tagParameterRecord> records;
    ASSERT_EQ(CParameterFile::Read(backup, model, records), CParameterFile::READ_OK);
    EXPECT_EQ(model, "VX410");
    const auto p0003 = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.nGroup == 0 && r.nPosition == 3;
    });
    ASSERT_NE(p0003, records.end());
    EXPECT_EQ(p0003->wValue, 4000);

    // The undo writes the saved set back. It held four codes whose maximum is P00.03
    // at 50.00 Hz while P00.03 was 40.00 Hz: the drive refuses those, and says so.
    ASSERT_TRUE(m_view->Button(CViewControl::kUndoButton)->isEnabled());
    EXPECT_FALSE(m_view->UndoDownload());
    EXPECT_EQ(ReadMaxFrequency(), 4000);
    EXPECT_EQ(m_failed, 4u);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PanelSimTest, DownloadWritesOnlyTheTickedParametersAndKeepsTheChoiceInTheFile) {
    ASSERT_TRUE(Connect());
    m_saveFile = m_temp.filePath("pump1.dat");
    ASSERT_TRUE(m_view->Export());
    ASSERT_TRUE(m_machine->WriteParameter(kMaxFrequencyRegister, 6000));
    ASSERT_TRUE(m_machine->WriteParameter(6, 3000)); // P00.06

    m_openFile = m_saveFile;
    m_untick = {"P00.03"};
    m_progressRuns = 0;
    ASSERT_TRUE(m_view->Import());
    // Read before, written, read back; the drive holds what was written: no result list.
    EXPECT_EQ(m_progressRuns, 3);
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "CDlgUpDownResult"), 0);
    EXPECT_EQ(m_differing, 2);
    EXPECT_EQ(ReadMaxFrequency(), 6000);
    EXPECT_EQ(ReadGroup0(6), 5000);

    std::string model;
    std::vector<tagParameterRecord> records;
    ASSERT_EQ(CParameterFile::Read(m_saveFile.toStdString(), model, records),
              CParameterFile::READ_OK);
    for (const tagParameterRecord& r : records)
        if (r.nGroup == 0 && (r.nPosition == 3 || r.nPosition == 6)) {
            EXPECT_EQ(r.bChosen, r.nPosition == 6) << r.nPosition;
        }
}

TEST_F(PanelSimTest, WrittenValueTheDriveDoesNotHoldAfterwardsIsListedAsNotTaken) {
    ASSERT_TRUE(Connect());
    m_saveFile = m_temp.filePath("pump1.dat");
    ASSERT_TRUE(m_view->Export());
    ASSERT_TRUE(m_machine->WriteParameter(6, 3000)); // P00.06
    ASSERT_EQ(ReadGroup0(6), 3000);

    // The drive accepts P00.06 = 50.00 Hz, then holds 30.00 Hz again before the read-back
    // (another master writes it; the simulator keeps every accepted write otherwise).
    m_progressRuns = 0;
    m_afterProgress = [this](int run) {
        if (run == 2) {
            ASSERT_TRUE(m_machine->WriteParameter(6, 3000));
            ASSERT_EQ(ReadGroup0(6), 3000);
        }
    };
    m_openFile = m_saveFile;
    EXPECT_FALSE(m_view->Import());
    EXPECT_EQ(m_progressRuns, 3);
    EXPECT_EQ(m_notTaken, 1u);
    EXPECT_EQ(m_failed, 1u);
    ASSERT_EQ(m_resultRows.size(), 1);
    EXPECT_TRUE(m_resultRows[0].startsWith("P00.06 Did not take")) << m_resultRows[0].toStdString();
    EXPECT_TRUE(m_resultRows[0].contains("30.00")) << m_resultRows[0].toStdString();
}

TEST_F(PanelSimTest, CsvUploadWritesHeadingThenGroupsInOrderWithOptionTexts) {
    ASSERT_TRUE(Connect());
    m_fileType = CDlgFileType::kSpreadsheetButton;
    m_saveFile = m_temp.filePath("pump1.csv");
    ASSERT_TRUE(m_view->Export());
    std::ifstream in(m_saveFile.toStdString(), std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "Code,Name,Value\r");
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "P00.00,Control mode,1:Sensorless vector control (SVC)\r");
    int lastGroup = 0;
    size_t rows = 1;
    while (std::getline(in, line)) {
        ++rows;
        ASSERT_EQ(line.back(), '\r') << line;
        ASSERT_EQ(line.rfind('P', 0), 0u) << line;
        const int group = std::stoi(line.substr(1, 2));
        EXPECT_GE(group, lastGroup) << line;
        lastGroup = group;
        if (line.rfind("P00.03,", 0) == 0) {
            EXPECT_EQ(line, "P00.03,Maximum output frequency,50.00\r");
        }
    }
    EXPECT_GT(lastGroup, 0);
    EXPECT_GT(rows, 100u);
}

TEST_F(PanelSimTest, JsonSetGoesOutAndBackAndAnotherModelsIsRefused) {
    ASSERT_TRUE(Connect());
    m_saveFile = m_temp.filePath("pump1.json");
    ASSERT_TRUE(m_view->Transfer().ExportJson());
    QFile file(m_saveFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    EXPECT_EQ(root["model"].toString(), "VX410");
    const QJsonArray parameters = root["parameters"].toArray();
    const auto p0003 = std::find_if(parameters.begin(), parameters.end(), [](const QJsonValue& v) {
        return v.toObject()["code"].toString() == "P00.03";
    });
    ASSERT_NE(p0003, parameters.end());
    EXPECT_EQ(p0003->toObject()["register"].toInt(), 3);
    EXPECT_EQ(p0003->toObject()["value"].toInt(), 5000);
    EXPECT_EQ(p0003->toObject()["text"].toString(), "50.00");
    EXPECT_EQ(p0003->toObject()["unit"].toString(), "Hz");

    // P00.06, the digital frequency setting, changed on the drive comes back.
    ASSERT_TRUE(m_machine->WriteParameter(6, 3000));
    m_openFile = m_saveFile;
    ASSERT_TRUE(m_view->ImportJson());
    EXPECT_EQ(m_differing, 1);
    EXPECT_EQ(ReadGroup0(6), 5000);

    root["model"] = "RTA180";
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
    file.close();
    m_dialogs.clear();
    EXPECT_FALSE(m_view->ImportJson());
    EXPECT_EQ(m_messages, std::vector<std::string>{m_lan.LoadIniString("IDS_CViewControl_str7")});
    EXPECT_TRUE(m_dialogs.empty());
}

TEST_F(PanelSimTest, FileOfAnotherModelIsRefusedBeforeTheChoice) {
    ASSERT_TRUE(Connect());
    m_openFile = m_temp.filePath("other.dat");
    ASSERT_EQ(CParameterFile::Write(m_openFile.toStdString(), "RTA180", {{0, 0, true, 1}}),
              FILE_SUCCESS);
    EXPECT_FALSE(m_view->Import());
    EXPECT_EQ(m_messages, std::vector<std::string>{m_lan.LoadIniString("IDS_CViewControl_str7")});
    EXPECT_TRUE(m_dialogs.empty());
}

TEST_F(PanelSimTest, DriveGoingSilentDuringAnUploadEndsWithTheFailedList) {
    ASSERT_TRUE(Connect());
    m_saveFile = m_temp.filePath("never.dat");
    m_sim.Send(std::string("silent ") + kDriveIp + " on");
    ASSERT_TRUE(m_sim.WaitFor("not answering"));
    EXPECT_FALSE(m_view->Export());
    EXPECT_FALSE(QFile::exists(m_saveFile));
    EXPECT_EQ(std::count(m_dialogs.begin(), m_dialogs.end(), "CDlgUpDownResult"), 1);
    EXPECT_GT(m_failed, 0u);
    // The transfer state is forgotten once shown.
    EXPECT_EQ(m_machine->TransferFailures(), 0u);
}

} // namespace
