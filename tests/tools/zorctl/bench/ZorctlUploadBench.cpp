// zorctl upload of 32 simulated drives (16 on UDP, 16 on two serial lines) against the
// sum of the single-drive uploads through machine objects, one drive after another,
// measured in the same run on the same simulators. Run by hand:
//   tests/bench/ZorctlUploadBench [turns] [answer delay ms]
// The simulated links answer within a fraction of a millisecond; an answer delay (zorsim
// --late on every drive) stands in for the time a real line takes per transaction.
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ProjectAllFile.h"
#include "SettingStore.h"
#include "SimProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// kLines and kPerLine give the serial part of the plant: two lines of eight slaves each, addresses
// 1 to 8. With kUdpDrives that makes 2 × 8 + 16 = 32 drives, as the final printout states.
constexpr int kLines = 2;
constexpr int kPerLine = 8;
constexpr int kUdpDrives = 16;
// The two lines are COM kFirstCom and kFirstCom + 1. main maps both to simulator link paths, and
// they are the keys of byLink besides 0.
constexpr int kFirstCom = 40;
// A simulator holds at most two drives of one model: each of the two simulators gets
// every model once.
const std::vector<std::string> kModels = {
    "VX410",   "RTA180",           "VX7100", "eVARG",  "VX620RECTIFIER", "RTA150",
    "RTA170A", "RTA150A",          "RTC150", "VX310A", "RTB150A",        "VX47",
    "VX210",   "RTA150ARECTIFIER", "VX310",  "VX12"};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Takes a copy, so sorting leaves the caller's vector as it was. For an even count it returns the
// upper middle value, e.g. {1, 2, 3, 4} gives index 2, so 3. The vector must not be empty; main
// guarantees at least one turn.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The drives of the plant: the serial ones line by line, then the UDP ones.
std::vector<tagConverterInfo> Plant(uint16_t port) {
    std::vector<tagConverterInfo> drives;
    for (int line = 0; line < kLines; ++line)
        for (int i = 0; i < kPerLine; ++i) {
            tagConverterInfo info;
            // Slave i + 1 of either line takes model i from the first half of kModels. This is the
            // same model main passes to that line's simulator as "--drive i+1:model".
            info.strMachineType = kModels[static_cast<size_t>(i)];
            info.strKey = "s" + std::to_string(line) + "_" + std::to_string(i + 1);
            // Link type 3 marks a serial drive and 1 a UDP drive. main sorts the timings into
            // byLink by this value.
            info.nLinkType = 3;
            info.nSerialPort = kFirstCom + line;
            info.nSerialAddress = i + 1;
            info.nBaudRate = 115200;
            info.nDataBits = 8;
            info.cParity = 'n';
            info.nStopBits = 1;
            drives.push_back(info);
        }
    for (int i = 0; i < kUdpDrives; ++i) {
        tagConverterInfo info;
        // UDP drives take the second half of kModels twice over, e.g. i = 10 gives index 8 + 10 %
        // 8 = 10. This matches main, where UDP drive line * 8 + i of a simulator gets model
        // kPerLine + i.
        info.strMachineType = kModels[static_cast<size_t>(kPerLine + i % kPerLine)];
        info.strKey = "u" + std::to_string(i + 1);
        info.nLinkType = 1;
        // Host number 2 + i is the one main gives this drive in its "--udp 127.0.0.N" argument, so
        // u1 is served at 127.0.0.2.
        info.nEthernetAddress = static_cast<int32_t>(linktest::Loopback(2 + i));
        info.nEthernetPort1 = port;
        info.nEthernetPort2 = port + 1;
        drives.push_back(info);
    }
    return drives;
}

// One drive's upload through its own machine object; seconds, -1 when it did not end.
double SingleUpload(const tagConverterInfo& info, machinetest::CMessageLog& log) {
    // A fresh machine object per drive, connected and uploaded before the next one starts. The
    // times therefore never overlap and their sum is a purely sequential figure.
    CMachine machine(info, nullptr, tagMachineSetup{&log});
    machine.Reconnect(info);
    // Waits at most 10 s, polling every 5 ms. A drive that never connects still gets its upload
    // started, and the wait below then times out and returns -1.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (machine.GetConnectState() != kMachineConnected && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The log is shared by every drive and turn, so the end is judged relative to it. The upload
    // is done once the log holds as many more WM_MACHINE_UPLOAD_BLOCK messages as the machine has
    // read blocks.
    const size_t blocks = machine.ReadBlocks().size();
    const size_t before = log.Count(WM_MACHINE_UPLOAD_BLOCK);
    // The clock starts after the connection, so only the upload itself is timed.
    const auto start = Clock::now();
    machine.ReadAllParameters();
    if (!log.WaitFor(WM_MACHINE_UPLOAD_BLOCK, std::nullopt, std::chrono::seconds(60),
                     before + blocks))
        return -1;
    return Seconds(Clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
    // turns is at least 1 (default 3) and the delay at least 0 (default 0). A non-numeric argument
    // reads as 0, which gives 1 turn or no delay.
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int lateMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    machinetest::LoadModels(kModels);
    machinetest::CTestSettings settings; // time-outs of 500 ms, 2 attempts
    CSettingStore::Instance().SetSaveTime(65535);
    linktest::CScratchSettings links;
    // The in-process machines use these link settings; the same ETH-LOCAL-IP goes into the ini
    // below for zorctl.
    ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", links.Path());
    const fs::path dir = settings.Folder();
    const uint16_t port = linktest::FreeUdpPort();

    // The simulators: a serial line each and half the UDP drives each, on one port.
    std::vector<std::unique_ptr<CSimProcess>> sims;
    // This ini is later copied to program/setting.ini for zorctl. Its [SerialPorts] section gives
    // COM 40 and 41 the same link paths that links.MapPort gives the in-process machines.
    std::ofstream ini(dir / "program-setting.ini");
    ini << "[Setting]\nCOM-TIME_OUT=500\nETH-TIME_OUT=500\nCOM-RETRY=2\nETH-RETRY=2\n"
           "RETRY-CONNECT=TRUE\nRETRY-TIME=300000\nSAVE-TIME=65535\nFUNCODE-TIME=-5\n"
           "Language=EN\nETH-LOCAL-IP=127.0.0.1\n[SerialPorts]\n";
    for (int line = 0; line < kLines; ++line) {
        const std::string pty = (dir / ("line" + std::to_string(line))).string();
        links.MapPort(kFirstCom + line, pty);
        ini << "COM" << kFirstCom + line << "=" << pty << "\n";
        std::vector<std::string> args = {"--program", ZOR_PROGRAM_FOLDER, "--serial",
                                         pty,         "--port",           std::to_string(port)};
        for (int i = 0; i < kPerLine; ++i) {
            args.insert(args.end(),
                        {"--drive", std::to_string(i + 1) + ":" + kModels[static_cast<size_t>(i)]});
            const int udp = line * kPerLine + i;
            args.insert(args.end(), {"--udp", "127.0.0." + std::to_string(2 + udp) + ":" +
                                                  kModels[static_cast<size_t>(kPerLine + i)]});
            // With a delay, every drive gets it twice over: once by its slave address and once by
            // its UDP address.
            if (lateMs > 0)
                args.insert(args.end(),
                            {"--late", std::to_string(i + 1) + ":" + std::to_string(lateMs),
                             "--late",
                             "127.0.0." + std::to_string(2 + udp) + ":" + std::to_string(lateMs)});
        }
        sims.push_back(std::make_unique<CSimProcess>());
        if (!sims.back()->Start(args)) {
            std::fprintf(stderr, "zorsim did not start:\n%s\n", sims.back()->Output().c_str());
            return 1;
        }
    }
    // Closing flushes the ini before copy_file reads it.
    ini.close();

    const std::vector<tagConverterInfo> drives = Plant(port);
    const fs::path program = dir / "program";
    fs::create_directories(program);
    // Database and Language are linked from ZOR_PROGRAM_FOLDER rather than copied.
    fs::create_directory_symlink(fs::path(ZOR_PROGRAM_FOLDER) / "Database", program / "Database");
    fs::create_directory_symlink(fs::path(ZOR_PROGRAM_FOLDER) / "Language", program / "Language");
    fs::copy_file(dir / "program-setting.ini", program / "setting.ini");
    {
        CProjectAllFile project;
        // The project is written as dir/plant/plant.ipj, the file zorctl is given below. It is
        // closed and destroyed at the end of this block, before any upload runs.
        if (project.CreateProject(dir.string(), "plant", &drives[0]) != FILE_SUCCESS)
            return 1;
        for (const tagConverterInfo& info : drives)
            project.AddConverter(&info);
        project.CloseProject();
    }

    machinetest::CMessageLog log;
    std::vector<double> sequential, parallel, fixed;
    for (int turn = 0; turn < turns; ++turn) {
        double sum = 0;
        // Keys are 0, 40 and 41, which are the three per-link figures printed for each turn.
        std::map<int, double> byLink; // serial port, or 0 for the UDP drives
        for (const tagConverterInfo& info : drives) {
            const double s = SingleUpload(info, log);
            // A single drive whose upload does not end aborts the whole bench with code 1.
            if (s < 0) {
                std::fprintf(stderr, "drive %s: the upload did not end\n", info.strKey.c_str());
                return 1;
            }
            sum += s;
            byLink[info.nLinkType == 1 ? 0 : info.nSerialPort] += s;
        }
        sequential.push_back(sum);

        const fs::path out = dir / ("out" + std::to_string(turn));
        std::string output;
        const auto start = Clock::now();
        // Timed from outside, so the figure includes zorctl's process start-up. stderr is
        // discarded and stdout lands in output.
        const int code = CSimProcess::Run(
            std::string(ZORCTL_PATH) + " --program " + program.string() + " upload " +
                (dir / "plant" / "plant.ipj").string() + " --out " + out.string() + " 2>/dev/null",
            output);
        parallel.push_back(Seconds(Clock::now() - start));
        if (code != 0) {
            std::fprintf(stderr, "zorctl upload failed (%d):\n%s\n", code, output.c_str());
            return 1;
        }
        // Timed the same way but with its exit code unchecked. It stands for zorctl's fixed costs,
        // which are subtracted from the upload time at the end.
        const auto listStart = Clock::now();
        CSimProcess::Run(std::string(ZORCTL_PATH) + " --program " + program.string() + " list " +
                             (dir / "plant" / "plant.ipj").string() + " 2>/dev/null",
                         output);
        fixed.push_back(Seconds(Clock::now() - listStart));
        std::printf("turn %d: single-drive uploads one after another %.3f s (UDP drives %.3f s, "
                    "serial lines %.3f s and %.3f s); zorctl upload %.3f s, zorctl list %.3f s "
                    "(start-up, tables of 16 models, probes)\n",
                    turn + 1, sum, byLink[0], byLink[kFirstCom], byLink[kFirstCom + 1],
                    parallel.back(), fixed.back());
    }
    // Each series takes its own median, so s, p and f may come from different turns.
    const double s = Median(sequential);
    const double p = Median(parallel);
    const double f = Median(fixed);
    std::printf("32 drives (16 UDP, 2 serial lines of 8), answers %d ms late, medians of %d "
                "turns: sum of single-drive uploads %.3f s; zorctl upload %.3f s (ratio %.2f); "
                "zorctl list %.3f s; upload beyond list %.3f s (ratio %.2f)\n",
                lateMs, turns, s, p, s / p, f, p - f, s / std::max(p - f, 1e-3));
    return 0;
}
