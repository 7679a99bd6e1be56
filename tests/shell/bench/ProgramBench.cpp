// Times the program, run by hand (never by ctest):
//   ProgramBench [drives] [idle seconds]
// 1. start-up: the executable from process start to its window shown with the machine
//    list loaded (it saves its window and ends at once, as --screenshot without a
//    project does), against a plain Qt program that shows and saves a main window;
// 2. opening a project of N UDP drives of the drive simulator until every drive is on
//    line, in the program's frame against the same drives in machine objects without a
//    window;
// 3. the CPU of the idle program with that project open, against the machine objects
//    without a window (the polling traffic alone).
#include "DatabaseLoader.h"
#include "DialogBase.h"
#include "IniProfile.h"
#include "KELMStudioApp.h"
#include "KSLanHandle.h"
#include "LinkSettings.h"
#include "MachineDefine.h"
#include "MainFrame.h"
#include "ProjectAllFile.h"
#include "ProjectCommands.h"
#include "ProjectHolder.h"
#include "SettingStore.h"
#include "ShellPrompt.h"
#include "SimProcess.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// CPU time of the whole process, so time spent on the worker threads of the machines counts too.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Takes a copy because it sorts. For three runs it returns the middle one. The vector must not be
// empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall milliseconds of one run of a program until it ends.
double RunMs(const QString& program, const QStringList& arguments) {
    // The child runs on the offscreen platform and its stderr is passed through. A failure to end
    // within 120 s, or a non-zero exit, returns -1.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The baseline of the start-up: a main window shown and saved by plain Qt.
int Baseline(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1200, 800);
    window.show();
    // Lets the show be processed before the window is grabbed.
    QApplication::processEvents();
    return window.grab().save(argv[2]) ? 0 : 1;
}

struct tagBench {
    std::string folder; // the program folder of the run
    std::string project;
    int drives = 32;
};

// Builds a program folder from links to the installed files. The executable and setting.ini are
// copies, and setting.ini is then written with a local address. The folder gets a project of
// b.drives UDP drives.
void PrepareFolder(tagBench& b, const QString& temp, int port) {
    b.folder = (temp + "/program").toStdString();
    fs::create_directories(b.folder);
    for (const auto& entry : fs::directory_iterator(ZOR_PROGRAM_FOLDER)) {
        const std::string name = entry.path().filename().string();
        if (name == "ZorStudio")
            fs::copy_file(entry.path(), b.folder + "/" + name);
        else if (name != "setting.ini")
            fs::create_symlink(entry.path(), b.folder + "/" + name);
    }
    fs::copy_file(std::string(ZOR_PROGRAM_FOLDER) + "/setting.ini", b.folder + "/setting.ini");
    ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", b.folder + "/setting.ini");
    std::vector<tagConverterInfo> drives;
    for (int i = 0; i < b.drives; ++i) {
        tagConverterInfo info;
        info.strMachineType = "VX410";
        info.strSecondName = "V2.30";
        info.strKey = "drive-" + std::to_string(i + 1);
        info.nLinkType = 1;
        info.nEthernetAddress = int32_t(0x7F000002u + uint32_t(i));
        info.nEthernetPort1 = port;
        info.nEthernetPort2 = port + 1;
        drives.push_back(info);
    }
    CProjectAllFile project;
    // Needs at least one drive; main clamps the count to 1 or more.
    project.CreateProject((temp + "/projects").toStdString(), "Bench", &drives.front());
    for (const auto& drive : drives)
        project.AddConverter(&drive);
    project.CloseProject();
    b.project = (temp + "/projects/Bench/Bench.ipj").toStdString();
}

// An empty holder counts as not connected, so an empty project never ends the wait early.
bool AllConnected(const CProjectHolder& holder) {
    for (size_t i = 0; i < holder.Count(); ++i)
        if (holder.Machine(i)->GetConnectState() != kMachineConnected)
            return false;
    return holder.Count() > 0;
}

// Waits while the user-interface thread keeps dispatching; milliseconds, -1 on time-out.
double WaitConnected(const CProjectHolder& holder, QElapsedTimer& timer) {
    while (!AllConnected(holder)) {
        if (timer.elapsed() > 60000)
            return -1;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Percent of one core: CPU seconds over wall seconds, times 100, so 0.5 s of CPU over 10 s gives
// 5.0. WaitForMoreEvents blocks up to 100 ms per pass, so the loop itself adds little.
double IdleCpuPercent(int seconds) {
    const double cpu0 = CpuSeconds();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return 100.0 * (CpuSeconds() - cpu0) / (double(timer.nsecsElapsed()) / 1e9);
}

// The same drives in machine objects of a holder without a window.
void WithoutWindow(const tagBench& b, int idleSeconds, double& openMs, double& cpu) {
    // The texts and settings the program would have bound.
    CKSLanHandle lan;
    lan.InitLanguage(b.folder + "/Language/language.ini");
    lan.SetSettingIniPathName(b.folder + "/setting.ini");
    lan.LoadLanguage(b.folder + "/setting.ini", b.folder, "");
    CSettingStore::Instance().SetLanHandle(&lan);
    CSettingStore::Instance().LoadAll();
    SetLinkSettingsFile(b.folder + "/setting.ini");
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    loader.SetLanguage(&lan);
    std::string state;
    loader.LoadMachineList(b.folder, state);
    loader.PrepareFileLists("EN", b.folder);
    CProjectHolder holder;
    holder.SetModelLoader([](const std::string& model) {
        return CDatabaseLoader::Instance().LoadModel(model, nullptr, nullptr);
    });
    QElapsedTimer timer;
    timer.start();
    const bool opened = holder.OpenProject(b.project);
    std::printf("  (machine objects: project opened in %lld ms)\n", timer.elapsed());
    // The machines are reconnected one by one here; in the frame, AllOnLine is used instead.
    if (opened)
        for (size_t i = 0; i < holder.Count(); ++i)
            holder.Machine(i)->Reconnect(*holder.InfoOf(holder.Machine(i)));
    openMs = WaitConnected(holder, timer);
    cpu = IdleCpuPercent(idleSeconds);
    // The loader and the store are singletons, so they are cleared and unbound before InFrame
    // starts the program.
    holder.CloseProject();
    loader.Clear();
    loader.SetLanguage(nullptr);
    CSettingStore::Instance().SetLanHandle(nullptr);
}

void InFrame(const tagBench& b, int idleSeconds, double& openMs, double& cpu) {
    // The welcome dialog counts as accepted without being shown, and every other dialog runs
    // modally as usual.
    CShellPrompt::SetDialogHook([](QDialog& dialog) {
        return dialog.metaObject()->className() == std::string("CDlgWelcome")
                   ? int(QDialog::Accepted)
                   : dialog.exec();
    });
    CKELMStudioApp app;
    app.SetSplashTime(1);
    if (!app.InitInstance(b.folder)) {
        openMs = cpu = -1;
        return;
    }
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    // The timer starts only after InitInstance, so start-up is left out of the open figure.
    app.MainFrame()->Commands().OpenPath(QString::fromStdString(b.project));
    std::printf("  (the program opened the project in %lld ms)\n", timer.elapsed());
    app.MainFrame()->Commands().AllOnLine();
    openMs = WaitConnected(CProjectHolder::Instance(), timer);
    cpu = IdleCpuPercent(idleSeconds);
    app.ExitInstance();
    CShellPrompt::SetDialogHook(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--baseline")
        return Baseline(argc, argv);
    tagBench b;
    // atoi gives 0 for non-numbers, which max raises to 1.
    b.drives = argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    // Runtime and config files of the program go into the temporary folder.
    qputenv("XDG_RUNTIME_DIR", temp.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (temp.path() + "/config").toLocal8Bit());
    // An even port between 30000 and 39998 picked from the process id. For pid 12345: 12345 %
    // 10000 = 2345, halved and doubled gives 2344, so the port is 32344 and the second port is
    // 32345.
    const int port = 30000 + int(getpid() % 10000) / 2 * 2;
    PrepareFolder(b, temp.path(), port);

    std::vector<std::string> sim = {"--program", ZOR_PROGRAM_FOLDER, "--port",
                                    std::to_string(port)};
    for (int i = 0; i < b.drives; ++i) {
        sim.push_back("--udp");
        sim.push_back("127.0.0." + std::to_string(2 + i) + ":VX410");
    }
    CSimProcess zorsim;
    if (!zorsim.Start(sim)) {
        std::fprintf(stderr, "zorsim: %s\n", zorsim.Output().c_str());
        return 1;
    }

    std::vector<double> program;
    std::vector<double> baseline;
    const QString shot = temp.path() + "/window.png";
    // Program and baseline runs alternate, and each figure is the median of three.
    for (int round = 0; round < 3; ++round) {
        program.push_back(
            RunMs(QString::fromStdString(b.folder + "/ZorStudio"), {"--screenshot", shot}));
        // This executable starts itself again, and main hands the --baseline run to Baseline.
        baseline.push_back(RunMs(QCoreApplication::applicationFilePath(), {"--baseline", shot}));
    }
    std::printf("start-up to the window shown (median of 3): ZorStudio %.0f ms, plain Qt "
                "window %.0f ms, ratio %.1f (the splash shows for %d ms of it)\n",
                Median(program), Median(baseline), Median(program) / Median(baseline),
                CKELMStudioApp::kSplashMs);

    double bareMs = 0, bareCpu = 0, frameMs = 0, frameCpu = 0;
    // Both measurements run in this process, one after the other, against the same simulator and
    // project.
    WithoutWindow(b, idleSeconds, bareMs, bareCpu);
    InFrame(b, idleSeconds, frameMs, frameCpu);
    std::printf("%d drives open and on line: program %.0f ms, machine objects without a "
                "window %.0f ms, ratio %.2f\n",
                b.drives, frameMs, bareMs, frameMs / bareMs);
    std::printf("idle CPU over %d s with the project open: program %.2f %% of a core, "
                "machine objects without a window %.2f %%, difference %.2f %%\n",
                idleSeconds, frameCpu, bareCpu, frameCpu - bareCpu);
    zorsim.Stop();
    return 0;
}
