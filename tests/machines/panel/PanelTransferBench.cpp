// Times the full VX410 upload to a .dat file through the panel's transfer (file type,
// progress dialog run modally, messages handed to it on the user-interface thread, the
// file written) against the machine object alone (the same read, waited for on the same
// thread, the same file written), over UDP and over a pseudo-terminal, turns alternating:
// The simulated links answer within a fraction of a millisecond; an answer delay (zorsim
// --late on both drives) stands in for a real line's time per transaction:
//   PanelTransferBench [turns] [answer delay ms]
#include "ConverterFile.h"
#include "DlgFileType.h"
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ParameterTransfer.h"
#include "SimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kComPort = 41;

// Hands the machine's messages to the transfer on this thread, as the frame does, and
// counts the answered blocks for the machine-alone turns.
class CTarget : public IMessageTarget {
public:
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == WM_MACHINE_UPLOAD_BLOCK)
            ++m_blocks;
        QMetaObject::invokeMethod(
            &m_receiver,
            [this, message, wParam, lParam] {
                if (m_transfer)
                    m_transfer->OnMachineMessage(message, wParam, lParam);
            },
            Qt::QueuedConnection);
    }
    CParameterTransfer* m_transfer = nullptr;
    std::atomic<int> m_blocks{0};
    QObject m_receiver;
};

// Built out of line: GCC 12 at -O3 warns falsely about the strings of a record filled inline.
tagConverterInfo Drive(int linkType) {
    tagConverterInfo info;
    info.strMachineType = "VX410";
    info.strKey = linkType == 1 ? "udp" : "pty";
    info.nLinkType = linkType;
    info.nEthernetAddress = int32_t(0x7F000002u);
    info.nSerialAddress = 1;
    return info;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Wait(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        // Sleeps until the next message (every answer posts one): a busy loop would take
        // the processor from the link's threads.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    machinetest::LoadModels({"VX410"});
    machinetest::CTestSettings settings;
    linktest::CScratchSettings links;
    ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", links.Path());
    const uint16_t port = linktest::FreeUdpPort();
    const std::string pty = (settings.Folder() / "bench.pty").string();
    links.MapPort(kComPort, pty);
    CSimProcess sim;
    std::vector<std::string> args = {
        "--program", ZOR_PROGRAM_FOLDER, "--port",   std::to_string(port),
        "--udp",     "127.0.0.2:VX410",  "--serial", pty,
        "--drive",   "1:VX410"};
    if (argc > 2)
        for (const char* drive : {"127.0.0.2", "1"})
            args.insert(args.end(), {"--late", std::string(drive) + ":" + argv[2]});
    if (!sim.Start(args)) {
        std::fprintf(stderr, "zorsim did not start: %s\n", sim.Output().c_str());
        return 1;
    }
    QTemporaryDir out;
    for (int linkType : {1, 3}) {
        const tagConverterInfo info = Drive(linkType);
        CConverterFile file;
        if (file.Open(settings.Folder().string(), &info) != FILE_SUCCESS)
            return 1;
        CTarget target;
        CMachine machine(info, &file, tagMachineSetup{&target, nullptr, true});
        const bool linked = linkType == 1
                                ? machine.ConnectEthernet(port, static_cast<uint16_t>(port + 1))
                                : machine.ConnectSerial(tagSerialInfo{kComPort, 19200, 8, 1, 'n'});
        if (!linked || !Wait([&] { return machine.GetConnectState() == kMachineConnected; })) {
            std::fprintf(stderr, "the drive did not come on line\n");
            return 1;
        }
        const std::string path = out.filePath("set.dat").toStdString();
        tagTransferSetup setup;
        setup.prompts.runDialog = [](QDialog& dialog) {
            if (auto* type = qobject_cast<CDlgFileType*>(&dialog)) {
                type->ControlAs<QPushButton>(CDlgFileType::kParameterFileButton)->click();
                return type->result();
            }
            return dialog.exec();
        };
        setup.prompts.pickFile = [&](bool, const QString&, const QString&) {
            return QString::fromStdString(path);
        };
        CParameterTransfer transfer(machine, setup, nullptr);
        target.m_transfer = &transfer;
        std::vector<double> alone, panel;
        bool good = true;
        const int blocks = static_cast<int>(machine.ReadBlocks().size());
        const auto timeAlone = [&] {
            QElapsedTimer timer;
            machine.ClearTransfer();
            target.m_blocks = 0;
            // The alone turn's messages must not move a progress dialog.
            target.m_transfer = nullptr;
            timer.start();
            good = machine.ReadAllParameters() &&
                   Wait([&] { return target.m_blocks.load() >= blocks; }) &&
                   machine.SaveParameterFile(path) == FILE_SUCCESS && good;
            alone.push_back(timer.nsecsElapsed() / 1e6);
            good = machine.TransferFailures() == 0 && good;
            machine.ClearTransfer();
            QCoreApplication::sendPostedEvents();
            target.m_transfer = &transfer;
        };
        const auto timePanel = [&] {
            QElapsedTimer timer;
            target.m_blocks = 0;
            timer.start();
            good = transfer.Upload() && good;
            panel.push_back(timer.nsecsElapsed() / 1e6);
            good = target.m_blocks.load() == blocks && good;
            QCoreApplication::sendPostedEvents();
        };
        // Turns alternate which goes first, so that neither always follows the other.
        for (int turn = 0; turn < turns; ++turn) {
            if (turn % 2 == 0) {
                timeAlone();
                timePanel();
            } else {
                timePanel();
                timeAlone();
            }
        }
        target.m_transfer = nullptr;
        const double a = Median(alone);
        const double p = Median(panel);
        std::printf("%s: %zu parameters, machine alone %.1f ms, panel transfer %.1f ms, ratio %.3f "
                    "(medians of %d turns)%s\n",
                    linkType == 1 ? "UDP" : "pty", size_t(machine.ParameterCount()), a, p, p / a,
                    turns, good ? "" : " — some turns failed");
        machine.Disconnect();
    }
    sim.Stop();
    return 0;
}
