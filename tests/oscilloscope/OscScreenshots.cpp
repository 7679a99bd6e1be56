// Saves a picture of the oscilloscope window while it samples a simulated drive over UDP
// (8 channels, the drive running), and its dialogs, in every shipped language (see
// ScreenshotRun.h):
//   OscScreenshots <data folder> <output folder>
#include "DatabaseLoader.h"
#include "DlgAddSingal.h"
#include "DlgColorSet.h"
#include "DlgTimeAxis.h"
#include "FormViewFrameOsci.h"
#include "FormviewOsciListBar.h"
#include "IniProfile.h"
#include "KSLanHandle.h"
#include "LinkSettings.h"
#include "LoadViews.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MessageTarget.h"
#include "ModelRegistry.h"
#include "OscAcquisition.h"
#include "OscData.h"
#include "ProjectHolder.h"
#include "ScreenshotRun.h"
#include "SettingStore.h"
#include "SignalProperty.h"
#include "SimProcess.h"
#include "Trend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

class CAcceptAll : public ILoadResultView {
public:
    bool Confirm(const std::vector<tagFailedTable>&) override { return true; }
};

// The machine objects' messages go to the window on the user-interface thread.
class CForward : public IMessageTarget {
public:
    void PostMessage(uint32_t message, uintptr_t machine, intptr_t argument) override {
        QPointer<CFormViewFrameOsci> target = frame;
        QMetaObject::invokeMethod(
            qApp,
            [target, message, machine, argument] {
                // The lambda runs later in the user-interface event loop, so the window may be
                // gone or not yet set; the QPointer copy is null in both cases and the message is
                // dropped.
                if (target)
                    target->OnMachineMessage(message, machine, argument);
            },
            Qt::QueuedConnection);
    }
    // Null until main points it at the scope window, and cleared by QPointer when that window is
    // destroyed at the end of its block.
    QPointer<CFormViewFrameOsci> frame;
};

// Polls every 20 ms while QTest::qWait keeps processing events, so queued machine messages and
// timers still run. After the time limit done() is asked once more, so a condition met during the
// last wait still counts as success.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

} // namespace

// Exits with 2 on bad arguments, with 1 when the simulator cannot start or any language pass
// failed, else with 0.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    const std::string program = ZOR_PROGRAM_FOLDER;
    // The shipped settings (link time-outs and retries) under the languages' settings file.
    std::filesystem::copy_file(run.data + "/setting.ini",
                               QDir(run.out).filePath("setting.ini").toStdString(),
                               std::filesystem::copy_options::overwrite_existing);
    const std::string links = QDir(run.out).filePath("links.ini").toStdString();
    ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", links);
    SetLinkSettingsFile(links);
    // An even port from 20000 to 39998 taken from the process id, so the drive's pair port and
    // port + 1 stays inside the range; e.g. pid 12345 gives 20000 + 12344 = 32344.
    const int port = 20000 + int(getpid() % 20000) / 2 * 2;
    CSimProcess sim;
    if (!sim.Start(
            {"--program", program, "--udp", "127.0.0.2:VX410", "--port", std::to_string(port)})) {
        // The simulator's own output is printed to show why it did not start.
        std::fprintf(stderr, "%s\n", sim.Output().c_str());
        return 1;
    }
    int failures = 0;
    // A return inside the lambda ends only this language's pass, after counting a failure.
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        // The model's tables in the language of the picture.
        CModelRegistry::Instance().Clear();
        CDatabaseLoader& loader = CDatabaseLoader::Instance();
        loader.SetLanguage(&lan);
        std::string state;
        CAcceptAll accept;
        if (!loader.LoadMachineList(program, state)) {
            ++failures;
            return;
        }
        // The language suffix is passed without its first character.
        loader.PrepareFileLists(suffix.mid(1).toStdString(), program);
        loader.LoadModel("VX410", nullptr, &accept);
        CSettingStore::Instance().SetLanHandle(&lan);
        CSettingStore::Instance().LoadAll();

        QTemporaryDir projects;
        // Points the drive at the simulator by link type 1, the Ethernet address and the port pair
        // derived from port.
        tagConverterInfo drive;
        drive.strMachineType = "VX410";
        drive.strKey = "fan";
        drive.nLinkType = 1;
        drive.nEthernetAddress = int32_t(0x7F000002);
        drive.nEthernetPort1 = port;
        drive.nEthernetPort2 = port + 1;
        CForward forward;
        CProjectHolder holder;
        holder.SetMachineSetup({&forward, &lan, true});
        CMachine* machine = nullptr;
        // The conditions run in order and stop at the first that fails, so machine is assigned
        // only after NewProject succeeded, and the drive then has 10 s to report
        // kMachineConnected.
        if (!holder.NewProject(drive, "Scope", projects.path().toStdString()) ||
            !(machine = holder.Machine(0))->Reconnect(drive) ||
            !WaitFor([&] { return machine->GetConnectState() == kMachineConnected; }, 10000)) {
            std::fprintf(stderr, "the simulated drive did not come on line\n");
            ++failures;
            return;
        }
        const uint16_t runCommand = 1;
        machine->WriteRegisters(0x1000, 1, &runCommand, FUNC_WRITE_REGISTER); // the drive runs

        // Channels left by an earlier language are released before this window adds its own.
        COscData::Instance().ReleaseAll();
        {
            // The inner block destroys the window and every dialog before the channels are
            // released and before holder and forward go out of scope.
            CFormViewFrameOsci scope(lan, holder);
            // Set before Start, so the messages sent while sampling reach this window.
            forward.frame = &scope;
            for (int row = 0; row < 8; ++row)
                scope.Acquisition().AddSignal(1, row);
            scope.resize(1280, 880);
            scope.show();
            scope.Start();
            // Three seconds of sampling with events processed, so the trend holds data before the
            // cursors are placed on it.
            QTest::qWait(3000);
            scope.Trend().SetCursors(300, 250, true);
            scope.ListBar()->Refresh();
            SaveScreenshot(scope, run.out, "FormviewOsciView" + suffix);
            CDlgAddSingal chooser(&lan, COscData::Instance(), scope.Acquisition());
            chooser.Tree()->expandAll();
            SaveScreenshot(chooser, run.out, "CDlgAddSingal" + suffix);
            // The properties dialog is shown for channel 3, one of the eight added above.
            CSignalProperty property(&lan, COscData::Instance().Channel(3), false);
            SaveScreenshot(property, run.out, "CSignalProperty" + suffix);
            CDlgTimeAxis time(&lan, scope.Trend().SpanSeconds());
            SaveScreenshot(time, run.out, "CDlgTimeAxis" + suffix);
            CDlgColorSet colors(&lan, tagOscColorSet{}, "");
            SaveScreenshot(colors, run.out, "CDlgColorSet" + suffix);
            // Sampling is stopped and given up to 5 s to end before the window is destroyed at the
            // closing brace.
            scope.Stop();
            WaitFor([&] { return !scope.Sampling(); }, 5000);
        }
        COscData::Instance().ReleaseAll();
        // The store stops pointing at this pass's language handle before the lambda returns.
        CSettingStore::Instance().SetLanHandle(nullptr);
    });
    // Unsets the links file before the simulator is stopped.
    SetLinkSettingsFile("");
    sim.Stop();
    return failures == 0 ? 0 : 1;
}
