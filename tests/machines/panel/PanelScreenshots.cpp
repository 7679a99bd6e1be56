// Saves pictures of the control panel of VX410 (running), VX7100 and eVARG (with its main
// circuit) against the drive simulator, of the download choice with the drive's values
// beside the file's, and of the list of refused parameters, in every shipped language
// (see ScreenshotRun.h):
//   PanelScreenshots <data folder> <output folder>
#include "ConverterFile.h"
#include "DatabaseLoader.h"
#include "DlgUpDownResult.h"
#include "DownloadDlg.h"
#include "IniProfile.h"
#include "KSLanHandle.h"
#include "LinkTestSupport.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ModelRegistry.h"
#include "PanelPicture.h"
#include "ScreenshotRun.h"
#include "SimProcess.h"
#include "ViewControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// Every prompt about failed tables is answered yes, so LoadModel goes on with no one to answer.
class CAcceptAll : public ILoadResultView {
public:
    bool Confirm(const std::vector<tagFailedTable>&) override { return true; }
};

// Counts the transfer blocks answered; the panel is refreshed by polling here.
class CCounter : public IMessageTarget {
public:
    // Only upload-block messages are counted, and nothing reaches the view, so every wait that
    // needs a fresh state calls Refresh itself.
    void PostMessage(uint32_t message, uintptr_t, intptr_t) override {
        if (message == WM_MACHINE_UPLOAD_BLOCK)
            ++m_blocks;
    }
    std::atomic<int> m_blocks{0};
};

// Runs Qt events in slices of up to 20 ms until the condition holds, and returns false once more
// than ms milliseconds have passed. The callers at 414 and 425 ignore that result and go on to the
// screenshot.
template <typename Condition> bool Eventually(Condition condition, int ms = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Loads the models' tables in the language of the store, dropping those of another.
bool LoadModels(const CKSLanHandle& lan, const std::string& code,
                const std::vector<std::string>& models) {
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    // Clear drops the tables loaded for the previous language before the new language is set and
    // its tables are loaded.
    loader.Clear();
    loader.SetLanguage(&lan);
    std::string state;
    // The loader fills state, and nothing here reads it.
    if (!loader.LoadMachineList(ZOR_PROGRAM_FOLDER, state))
        return false;
    loader.PrepareFileLists(code, ZOR_PROGRAM_FOLDER);
    CAcceptAll accept;
    for (const std::string& model : models)
        if (!loader.LoadModel(model, nullptr, &accept))
            return false;
    return true;
}

struct tagDrive {
    const char* model;
    const char* ip;
};
const tagDrive kDrives[] = {
    {"VX410", "127.0.0.2"}, {"VX7100", "127.0.0.3"}, {"eVARG", "127.0.0.4"}};

uint32_t Ip(const char* dotted) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(dotted, "%u.%u.%u.%u", &a, &b, &c, &d);
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// Built out of line: GCC 12 at -O3 warns falsely about the strings of a record filled inline.
tagConverterInfo UdpDrive(const tagDrive& drive) {
    tagConverterInfo info;
    info.strMachineType = drive.model;
    // The model name also serves as the key, so each drive in the loop has a different key.
    info.strKey = drive.model;
    info.nLinkType = 1;
    info.nEthernetAddress = static_cast<int32_t>(Ip(drive.ip));
    return info;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    // Exit codes: 2 for bad arguments, 1 when the simulator fails to start or any picture step
    // fails, and 0 otherwise.
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    machinetest::CTestSettings settings;
    linktest::CScratchSettings links;
    ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", links.Path());
    const uint16_t port = linktest::FreeUdpPort();
    CSimProcess sim;
    std::vector<std::string> args = {"--program", ZOR_PROGRAM_FOLDER, "--port",
                                     std::to_string(port)};
    for (const tagDrive& d : kDrives) {
        args.push_back("--udp");
        args.push_back(std::string(d.ip) + ":" + d.model);
    }
    if (!sim.Start(args)) {
        std::fprintf(stderr, "zorsim did not start: %s\n", sim.Output().c_str());
        return 1;
    }
    int failures = 0;
    // The body runs once per shipped language. A failure counts toward the exit code, and the
    // remaining languages still run.
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        // The language code is the suffix without its first character.
        if (!LoadModels(lan, suffix.mid(1).toStdString(), {"VX410", "VX7100", "eVARG"})) {
            std::fprintf(stderr, "the models did not load\n");
            ++failures;
            return;
        }
        for (const tagDrive& d : kDrives) {
            const tagConverterInfo info = UdpDrive(d);
            CConverterFile file;
            if (file.Open(settings.Folder().string(), &info) != FILE_SUCCESS) {
                ++failures;
                continue;
            }
            CCounter counter;
            auto machine =
                std::make_unique<CMachine>(info, &file, tagMachineSetup{&counter, &lan, true});
            tagControlSetup setup;
            setup.lan = &lan;
            // The lambda holds its own copy of info.
            setup.driveInfo = [info] { return std::optional<tagConverterInfo>(info); };
            setup.programFolder = ZOR_PROGRAM_FOLDER;
            setup.transfer.lan = &lan;
            CViewControl view(*machine, std::move(setup));
            view.resize(640, 500);
            machine->ConnectEthernet(port, static_cast<uint16_t>(port + 1));
            // Refresh is called on every poll because CCounter forwards no messages to the view.
            const auto known = [&] {
                view.Refresh();
                return view.Picture().State() != enPanelState::Unknown;
            };
            // A drive that never leaves Unknown counts as a failure, but its picture is still
            // saved.
            if (!Eventually(known))
                ++failures;
            // VX7100 is pictured as it is after connecting; the other two models are started first
            // so their pictures show them running.
            if (std::string(d.model) != "VX7100") {
                view.Button(CViewControl::kRunButton)->click();
                Eventually([&] {
                    view.Refresh();
                    return view.Picture().State() == enPanelState::Running;
                });
            }
            SaveScreenshot(view, run.out, QString("CViewControl_%1%2").arg(d.model, suffix));
            // The coast stop leaves the drive stopped, because the same simulator serves the next
            // language's pass.
            view.Command(enPanelCommand::CoastStop);

            if (std::string(d.model) == "VX410") {
                // The choice with the drive's values: every parameter read, two changed.
                machine->ReadAllParameters();
                // The wait ends once the answered blocks reach the number of blocks the full read
                // asks for.
                Eventually(
                    [&] { return counter.m_blocks.load() >= int(machine->ReadBlocks().size()); });
                const auto model = CModelRegistry::Instance().Find("VX410", "");
                auto records =
                    CParameterFile::Records(*model, machine->HiddenGroup(), [&](int g, int n) {
                        return machine->Data().ParameterValue(g, n);
                    });
                records[3].wValue = 4000;
                records[6].wValue = 3550;
                CDownloadDlg choice(*machine, records, &lan);
                SaveScreenshot(choice, run.out, "CDownloadDlg" + suffix);

                // Values beyond their limits are refused, and an accepted P00.06 that the
                // read-back finds changed did not take: the result list.
                machine->ClearTransfer();
                // Clearing the transfer and the counter together keeps the earlier full read out
                // of the results and out of the wait below.
                counter.m_blocks = 0;
                machine->WriteParameterList({{0, 3, 65000}, {0, 4, 65000}});
                machine->WriteParameterList({{0, 6, 4000}});
                Eventually([&] { return counter.m_blocks.load() >= 2; });
                const std::vector<tagTransferResult> results = machine->TransferResults();
                std::vector<tagNotTaken> notTaken;
                for (const tagTransferResult& r : results)
                    if (r.nStatus == 1 && r.nNumber == 6) {
                        tagTransferResult held = r;
                        held.bWrite = false;
                        held.wValue = 3000;
                        held.strText = machine->ParameterText(0, 6, held.wValue);
                        notTaken.push_back({r, held});
                    }
                CDlgUpDownResult result(*machine, results, notTaken, &lan);
                SaveScreenshot(result, run.out, "CDlgUpDownResult" + suffix);
                // Clearing again keeps these results out of the next pass.
                machine->ClearTransfer();
            }
            machine.reset();
            file.Close();
        }
    });
    // The tables are cleared and the simulator is stopped before the exit code is returned.
    CDatabaseLoader::Instance().Clear();
    sim.Stop();
    return failures == 0 ? 0 : 1;
}
