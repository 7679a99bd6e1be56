// Benchmarks of the machine object, run by hand (never by ctest):
//   1. the full VX410 parameter upload over UDP and over a pseudo-terminal, against the
//      same transactions sent one after the other by a raw client in the same run
//      (medians of nine rounds each);
//   2. CPU use of 256 simulated drives on line (224 on UDP at 127.0.0.2 on, 32 on four
//      serial lines of eight) with their polling and no view, against the same polling
//      tasks queued straight on the managers with callbacks that only count (what the
//      polling traffic itself costs), measured in the same run. Both runs take turns
//      (three by default); the medians are compared.
// Usage: MachineBench [seconds of each run, default 10] [turns, default 3] [drives, default
//        256: one in eight on a serial line, the rest on UDP]
//        MachineBench upload [rounds, default 9]: only the uploads (1.), with eight
//        simulated drives
#include "CommuAction.h"
#include "CommuManage.h"
#include "ConverterFile.h"
#include "FaultWatch.h"
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ModbusFrame.h"
#include "ModelRegistry.h"
#include "PollPlan.h"
#include "SettingStore.h"
#include "SimProcess.h"
#include "UdpPacket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

tagTaskItem ReadTask(uint32_t dev, uint32_t reg, uint32_t count, uint32_t key) {
    tagTaskItem task{};
    task.nKey = key;
    task.nDevAddr = dev;
    task.byFunCode = FUNC_READ_REGISTERS;
    task.nRegAddr = reg;
    task.nCount = count;
    return task;
}

// The benchmark's message sink: counts by message id and argument, and wakes its waiter
// only when the count it waits for is reached, so the sink costs next to nothing.
class CBenchSink : public IMessageTarget {
public:
    void PostMessage(uint32_t nMessage, uintptr_t, intptr_t lParam) override {
        std::lock_guard lock(m_mutex);
        const size_t n = ++m_counts[{nMessage, lParam}];
        ++m_totals[nMessage];
        if (m_waiting && nMessage == m_waitMessage &&
            (m_waitArgument ? *m_waitArgument == lParam && n >= m_waitCount
                            : m_totals[nMessage] >= m_waitCount))
            m_cond.notify_all();
    }
    bool WaitFor(uint32_t message, std::optional<intptr_t> argument,
                 std::chrono::seconds timeout = std::chrono::seconds(60), size_t count = 1) {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_waitMessage = message;
        m_waitArgument = argument;
        m_waitCount = count;
        const bool reached =
            m_cond.wait_for(lock, timeout, [&] { return CountLocked(message, argument) >= count; });
        m_waiting = false;
        return reached;
    }
    size_t Count(uint32_t message) {
        std::lock_guard lock(m_mutex);
        return CountLocked(message, std::nullopt);
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_counts.clear();
        m_totals.clear();
    }

private:
    size_t CountLocked(uint32_t message, std::optional<intptr_t> argument) const {
        if (argument) {
            const auto it = m_counts.find({message, *argument});
            return it == m_counts.end() ? 0 : it->second;
        }
        const auto it = m_totals.find(message);
        return it == m_totals.end() ? 0 : it->second;
    }

    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::map<std::pair<uint32_t, intptr_t>, size_t> m_counts;
    std::map<uint32_t, size_t> m_totals;
    bool m_waiting = false;
    uint32_t m_waitMessage = 0;
    std::optional<intptr_t> m_waitArgument;
    size_t m_waitCount = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The raw client of the uploads: the blocks sent one after the other over a plain socket.
class CRawUdp {
public:
    CRawUdp(uint32_t drive, uint16_t port)
        : m_fd(linktest::BoundUdpSocket(linktest::Loopback(1), 0)), m_drive(drive), m_port(port) {}
    ~CRawUdp() { close(m_fd); }
    CRawUdp(const CRawUdp&) = delete;
    CRawUdp& operator=(const CRawUdp&) = delete;

    // One round; its seconds.
    double operator()(const std::vector<uint32_t>& blocks) {
        std::array<uint8_t, 256> request{};
        const auto start = Clock::now();
        for (uint32_t block : blocks) {
            const size_t n =
                BuildUdpRequest(ReadTask(m_drive, block >> 16, block & 0xFFFF, m_key++), request);
            linktest::SendDatagram(m_fd, m_drive, m_port,
                                   linktest::Bytes(request.begin(), request.begin() + n));
            if (linktest::ReceiveDatagram(m_fd).empty())
                std::fprintf(stderr, "raw UDP: no answer\n");
        }
        return Seconds(Clock::now() - start);
    }

private:
    int m_fd;
    uint32_t m_drive;
    uint16_t m_port;
    uint32_t m_key = 1;
};

bool ReadExactly(int fd, size_t n) {
    std::array<uint8_t, 600> buffer{};
    size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            return false;
        const ssize_t r = read(fd, buffer.data(), std::min(buffer.size(), n - got));
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// The same over a pseudo-terminal of its own, to slave 1 (a simulated VX410).
class CRawSerial {
public:
    explicit CRawSerial(const std::string& device) : m_fd(open(device.c_str(), O_RDWR | O_NOCTTY)) {
        termios t{};
        tcgetattr(m_fd, &t);
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
    }
    ~CRawSerial() { close(m_fd); }
    CRawSerial(const CRawSerial&) = delete;
    CRawSerial& operator=(const CRawSerial&) = delete;

    double operator()(const std::vector<uint32_t>& blocks) {
        std::array<uint8_t, 256> request{};
        const auto start = Clock::now();
        for (uint32_t block : blocks) {
            const uint32_t count = block & 0xFFFF;
            const size_t n = BuildSerialRequest(ReadTask(1, block >> 16, count, 0), request);
            if (write(m_fd, request.data(), n) != static_cast<ssize_t>(n) ||
                !ReadExactly(m_fd, 5 + 2 * count))
                std::fprintf(stderr, "raw serial: no answer\n");
        }
        return Seconds(Clock::now() - start);
    }

private:
    int m_fd;
};

// The simulated drives answer at the priority of the program's link threads, and so does
// the raw client (this thread): the comparison is then of the program against the raw
// client, not of who waits longer behind other work on a shared machine.
void RaiseToLinkPriority(pid_t task) {
    constexpr int kHighestNice = -20;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(task), kHighestNice) != 0)
        std::fprintf(stderr, "priority of task %d not raised\n", static_cast<int>(task));
}

void RaiseSimulators() {
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(process.path() / "stat");
        std::string pid;
        std::string comm;
        std::string state;
        pid_t parent = 0;
        if (!(stat >> pid >> comm >> state >> parent) || parent != getpid())
            continue;
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator(process.path() / "task", ec))
            RaiseToLinkPriority(static_cast<pid_t>(std::stoi(task.path().filename().string())));
    }
}

struct tagDrive {
    CConverterFile file;
    std::unique_ptr<CMachine> machine;
};

std::unique_ptr<tagDrive> MakeDrive(const std::string& folder, const std::string& model,
                                    int linkType, uint32_t address, int index,
                                    IMessageTarget* target, bool withFile = true) {
    auto drive = std::make_unique<tagDrive>();
    tagConverterInfo info;
    info.strMachineType = model;
    info.strKey = "d" + std::to_string(index);
    info.nLinkType = linkType;
    info.nEthernetAddress = static_cast<int32_t>(address);
    info.nSerialAddress = static_cast<int32_t>(address);
    drive->file.Open(folder, &info);
    drive->machine = std::make_unique<CMachine>(info, withFile ? &drive->file : nullptr,
                                                tagMachineSetup{target});
    return drive;
}

// One full upload through the machine object; seconds, or -1 when it did not finish. With
// saved, also the seconds until the drive file was written after it.
double Upload(CMachine& machine, CBenchSink& log, double* saved) {
    const size_t blocks = machine.ReadBlocks().size();
    const size_t before = log.Count(WM_MACHINE_UPLOAD_BLOCK);
    const size_t savesBefore = log.Count(WM_MACHINE_CONFIG_SAVED);
    const auto start = Clock::now();
    machine.ReadAllParameters();
    if (!log.WaitFor(WM_MACHINE_UPLOAD_BLOCK, std::nullopt, std::chrono::seconds(60),
                     before + blocks))
        return -1;
    const double seconds = Seconds(Clock::now() - start);
    if (saved != nullptr)
        *saved = log.WaitFor(WM_MACHINE_CONFIG_SAVED, std::nullopt, std::chrono::seconds(10),
                             savesBefore + 1)
                     ? Seconds(Clock::now() - start)
                     : -1;
    return seconds;
}

// The rounds of one machine object and of the raw client, taking turns.
struct tagUploadRounds {
    std::vector<double> machine;
    std::vector<double> raw;
    std::vector<double> saved; // until the drive file was written, with a file
};

// Medians over the rounds; each ratio is against the raw rounds that took turns with it.
void Report(const char* link, size_t blocks, const tagUploadRounds& withFile,
            const tagUploadRounds& noFile) {
    const double r = Median(withFile.raw);
    const double rawNoFile = Median(noFile.raw);
    std::printf("%-6s upload: %zu transactions, medians of %zu rounds taking turns with a raw "
                "client: raw %.2f ms (%.3f ms per transaction); machine %.2f ms (ratio %.2f; drive "
                "file written %.2f ms after the start), without a drive file %.2f ms (ratio %.2f "
                "against raw %.2f ms)\n",
                link, blocks, withFile.raw.size(), r * 1000, r * 1000 / static_cast<double>(blocks),
                Median(withFile.machine) * 1000, Median(withFile.machine) / r,
                Median(withFile.saved) * 1000, Median(noFile.machine) * 1000,
                Median(noFile.machine) / rawNoFile, rawNoFile * 1000);
}

// Uploads of a connected drive, rounds times, each followed by a round of the raw client.
template <typename Connect, typename Raw>
tagUploadRounds Uploads(const std::string& folder, int linkType, uint32_t address, bool withFile,
                        CBenchSink& log, int rounds, Connect connect, Raw& raw,
                        std::vector<uint32_t>* blocks) {
    auto drive = MakeDrive(folder, "VX410", linkType, address, withFile ? 0 : 1, &log, withFile);
    connect(*drive->machine);
    log.WaitFor(WM_MACHINE_LINK_STATE, kMachineConnected);
    *blocks = drive->machine->ReadBlocks();
    tagUploadRounds result;
    for (int r = 0; r < rounds; ++r) {
        double saved = 0;
        result.machine.push_back(Upload(*drive->machine, log, withFile ? &saved : nullptr));
        result.saved.push_back(saved);
        result.raw.push_back(raw(*blocks));
    }
    return result;
}

std::atomic<long> g_answers{0};

void CountAnswer(void*, uint32_t, uint32_t, uint8_t, uint32_t, uint32_t, uint16_t*, uint32_t,
                 enCommuType, enCommuState, uint8_t result) {
    if (result == RESULT_ACCEPTED)
        ++g_answers;
}

void AddCounted(CCommuManage& manager, uint32_t dev, uint32_t key, uint8_t func, uint32_t reg,
                uint32_t count, uint32_t period) {
    tagTaskItem task{};
    task.enType = TASK_TYPE_CYCLE_SORTED;
    task.nKey = key;
    task.nCycleTime = period;
    task.wTimeOut = 500;
    task.byRetry = 2;
    task.pfnCallBack = &CountAnswer;
    task.nDevAddr = dev;
    task.byFunCode = func;
    task.nRegAddr = reg;
    task.nCount = count;
    task.wData[0] = 1;
    manager.UserAddTask(task);
}

// The machine objects' polling of one drive, queued straight on its manager.
void QueuePollingOf(CCommuManage& manager, const std::string& model, uint32_t dev, int linkKind) {
    const auto data = CModelRegistry::Instance().Find(model, "");
    for (const tagPollRun& run : CPollPlan::RunParameterRuns(*data->status, linkKind))
        if (run.nPeriod > 0)
            AddCounted(manager, dev, run.nKey, FUNC_READ_REGISTERS, run.nRegister, run.nCount,
                       run.nPeriod);
    const CFaultWatch faults(model, CModelRegistry::Instance().MachineListRecord(model), data.get(),
                             linkKind);
    if (faults.FaultRegister() >= 0)
        AddCounted(manager, dev, 1, FUNC_READ_REGISTERS,
                   static_cast<uint32_t>(faults.FaultRegister()), faults.FaultWordCount(), 1000);
    if (linkKind == kLinkSerial) {
        AddCounted(manager, dev, kLinkCheckKey, FUNC_READ_REGISTERS, 0, 1, 180000);
        return;
    }
    if (model != "RTA150A")
        for (const auto& [group, number] : {std::pair{0, 7}, std::pair{2, 5}})
            AddCounted(manager, dev, 2 + group, FUNC_READ_REGISTERS,
                       static_cast<uint32_t>(data->ParameterAddress(
                           group, CPollPlan::Position(*data, group, number), linkKind)),
                       1, 1000);
    AddCounted(manager, dev, 5, FUNC_WRITE_REGISTER, model == "VX7100" ? 0x3200 : 0x3202, 1,
               120000);
}

// Where the simulated drives are: drive i is on serial line i / 8 of the first drives
// that go to serial lines (one in eight of all), else on UDP.
struct tagPlant {
    int udpDrives = 0;
    int serialLines = 0;
    static constexpr int kDrivesPerLine = 8;
    static constexpr int kFirstComPort = 40;
    uint16_t port = 0;
    std::vector<std::string> models;

    const std::string& Model(int i) const { return models[static_cast<size_t>(i) % models.size()]; }
    uint32_t UdpAddress(int i) const {
        // 127.0.0.2 on, past 127.0.0.255 into 127.0.1.x.
        return linktest::Loopback(1) + 1 + static_cast<uint32_t>(i);
    }
    tagSerialInfo Line(int line) const { return {kFirstComPort + line, 115200, 8, 1, 'n'}; }
};

} // namespace

// The CPU time of one thread} // namespace

// The CPU time of one thread in seconds, from the scheduler's exact sum (the tick-based
// times of /proc/.../stat lose whatever a thread runs below one tick).
double ThreadCpuSeconds(const std::filesystem::path& task) {
    std::ifstream sched(task / "sched");
    for (std::string line; std::getline(sched, line);)
        if (line.rfind("se.sum_exec_runtime", 0) == 0)
            return std::stod(line.substr(line.find(':') + 1)) / 1000;
    return 0;
}

// CPU seconds of the process's threads, summed by thread name (the link, manager and
// machine object threads name themselves; the rest are "other").
std::map<std::string, double> CpuByThreadName() {
    std::map<std::string, double> cpu;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream commFile(task.path() / "comm");
        std::string name;
        if (!std::getline(commFile, name))
            continue;
        if (name.rfind("zor-", 0) != 0)
            name = "other";
        cpu[name] += ThreadCpuSeconds(task.path());
    }
    return cpu;
}

// Datagrams sent on this machine so far (the drives' answers and the requests), so that
// the two runs can be seen to carry the same traffic.
long UdpDatagramsSent() {
    std::ifstream snmp("/proc/net/snmp");
    std::string header;
    std::string values;
    while (std::getline(snmp, header) && std::getline(snmp, values)) {
        if (header.rfind("Udp:", 0) != 0)
            continue;
        std::istringstream names(header);
        std::istringstream numbers(values);
        std::string name;
        std::string number;
        while (names >> name && numbers >> number)
            if (name == "OutDatagrams")
                return std::stol(number);
    }
    return 0;
}

struct tagCpuRun {
    double wall = 0;
    double cpu = 0;
    long answers = 0;
    long datagrams = 0;
    std::map<std::string, double> byThread; // CPU seconds per thread name
    double Share() const { return 100 * cpu / wall; }
};

// CPU of the process while the load runs for the given seconds, after a warm-up.
template <typename Answers> tagCpuRun MeasureCpu(int seconds, Answers answers) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long answers0 = answers();
    const double cpu0 = CpuSeconds();
    const auto threads0 = CpuByThreadName();
    const long datagrams0 = UdpDatagramsSent();
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    tagCpuRun run{Seconds(Clock::now() - wall0),
                  CpuSeconds() - cpu0,
                  answers() - answers0,
                  UdpDatagramsSent() - datagrams0,
                  {}};
    run.byThread = CpuByThreadName();
    for (auto& [name, seconds0] : threads0)
        run.byThread[name] -= seconds0;
    return run;
}

void PrintThreads(const tagCpuRun& run) {
    std::printf("    %.0f datagrams/s; by thread:", static_cast<double>(run.datagrams) / run.wall);
    for (const auto& [name, seconds] : run.byThread)
        std::printf(" %s %.2f%%", name.c_str(), 100 * seconds / run.wall);
    std::printf("\n");
}

tagCpuRun ManagerOnlyRun(const tagPlant& plant, int seconds) {
    static int owner = 0;
    std::vector<CCommuManage*> managers;
    CCommuManage* udp = g_CommuAction.GetEthernetUDPManager(
        plant.port, static_cast<uint16_t>(plant.port + 1), &owner);
    managers.push_back(udp);
    for (int i = 0; udp && i < plant.udpDrives; ++i)
        QueuePollingOf(*udp, plant.Model(i), plant.UdpAddress(i), kLinkEthernet);
    for (int line = 0; line < plant.serialLines; ++line) {
        CCommuManage* serial = g_CommuAction.GetSerialManager(plant.Line(line), &owner);
        managers.push_back(serial);
        for (int d = 0; serial && d < tagPlant::kDrivesPerLine; ++d)
            QueuePollingOf(*serial, plant.Model(line * tagPlant::kDrivesPerLine + d),
                           static_cast<uint32_t>(d + 1), kLinkSerial);
    }
    const tagCpuRun run = MeasureCpu(seconds, [] { return g_answers.load(); });
    for (CCommuManage* manager : managers)
        g_CommuAction.RemoveManager(manager, &owner);
    return run;
}

tagCpuRun MachineRun(const tagPlant& plant, int seconds, const std::string& folder,
                     CBenchSink& log) {
    std::vector<std::unique_ptr<tagDrive>> drives;
    for (int i = 0; i < plant.udpDrives; ++i) {
        drives.push_back(MakeDrive(folder, plant.Model(i), 1, plant.UdpAddress(i), 10 + i, &log));
        drives.back()->machine->ConnectEthernet(plant.port, static_cast<uint16_t>(plant.port + 1));
    }
    for (int line = 0; line < plant.serialLines; ++line) {
        for (int d = 0; d < tagPlant::kDrivesPerLine; ++d) {
            const int index = line * tagPlant::kDrivesPerLine + d;
            drives.push_back(MakeDrive(folder, plant.Model(index), 3, static_cast<uint32_t>(d + 1),
                                       1000 + index, &log));
            drives.back()->machine->ConnectSerial(plant.Line(line));
        }
    }
    const tagCpuRun run =
        MeasureCpu(seconds, [&] { return static_cast<long>(log.Count(WM_MACHINE_POLL_STORED)); });
    drives.clear();
    log.Clear();
    return run;
}

int main(int argc, char** argv) {
    const bool uploadsOnly = argc > 1 && std::string(argv[1]) == "upload";
    const int runSeconds = argc > 1 && !uploadsOnly ? std::max(1, std::atoi(argv[1])) : 10;
    const int turns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int driveCount = uploadsOnly ? 8
                           : argc > 3  ? std::clamp(std::atoi(argv[3]), 8, 1000)
                                       : 256;
    const int kRounds = uploadsOnly && argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    tagPlant plant;
    plant.serialLines = driveCount / 8 / tagPlant::kDrivesPerLine;
    plant.udpDrives = driveCount - plant.serialLines * tagPlant::kDrivesPerLine;
    // The drives cycle through the models of the machine list.
    plant.models = {"VX410",   "RTA180",           "VX7100", "eVARG",  "VX620RECTIFIER", "RTA150",
                    "RTA170A", "RTA150A",          "RTC150", "VX310A", "RTB150A",        "VX47",
                    "VX210",   "RTA150ARECTIFIER", "VX310",  "VX12"};
    machinetest::LoadModels(plant.models);
    machinetest::CTestSettings settings;
    CSettingStore::Instance().SetSaveTime(65535);
    linktest::CScratchSettings links;
    ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", links.Path());
    plant.port = linktest::FreeUdpPort();
    const uint16_t port = plant.port;
    const std::string folder = settings.Folder().string();

    std::vector<std::string> args = {"--program", ZOR_PROGRAM_FOLDER, "--port",
                                     std::to_string(port)};
    for (int i = 0; i < plant.udpDrives; ++i) {
        in_addr a{htonl(plant.UdpAddress(i))};
        args.insert(args.end(), {"--udp", std::string(inet_ntoa(a)) + ":" + plant.Model(i)});
    }
    CSimProcess sim;
    if (!sim.Start(args)) {
        std::fprintf(stderr, "zorsim did not start:\n%s\n", sim.Output().c_str());
        return 1;
    }
    // Serial line 0 also serves the uploads (its drive 1 is a VX410); the raw client has a
    // line of its own with a VX410 as drive 1, so that the two can take turns.
    const int lines = std::max(1, plant.serialLines);
    std::vector<std::unique_ptr<CSimProcess>> serialSims;
    for (int line = 0; line <= lines; ++line) {
        const bool raw = line == lines;
        const std::string path =
            (settings.Folder() / (raw ? "raw.pty" : "bench" + std::to_string(line) + ".pty"))
                .string();
        if (!raw)
            links.MapPort(plant.Line(line).nPort, path);
        std::vector<std::string> lineArgs = {"--program", ZOR_PROGRAM_FOLDER, "--serial", path};
        if (raw)
            lineArgs.insert(lineArgs.end(), {"--drive", "1:VX410"});
        for (int d = 0; d < tagPlant::kDrivesPerLine && !raw; ++d)
            lineArgs.insert(lineArgs.end(),
                            {"--drive", std::to_string(d + 1) + ":" +
                                            plant.Model(line * tagPlant::kDrivesPerLine + d)});
        serialSims.push_back(std::make_unique<CSimProcess>());
        if (!serialSims.back()->Start(lineArgs)) {
            std::fprintf(stderr, "zorsim did not start:\n%s\n",
                         serialSims.back()->Output().c_str());
            return 1;
        }
    }
    CBenchSink log;
    RaiseSimulators();
    RaiseToLinkPriority(gettid());

    const auto udp = [&](CMachine& m) { m.ConnectEthernet(port, static_cast<uint16_t>(port + 1)); };
    const auto serial = [&](CMachine& m) { m.ConnectSerial(plant.Line(0)); };
    std::vector<uint32_t> blocks;
    {
        CRawUdp raw(linktest::Loopback(2), port);
        const auto withFile =
            Uploads(folder, 1, linktest::Loopback(2), true, log, kRounds, udp, raw, &blocks);
        const auto noFile =
            Uploads(folder, 1, linktest::Loopback(2), false, log, kRounds, udp, raw, &blocks);
        Report("UDP", blocks.size(), withFile, noFile);
    }
    {
        CRawSerial raw((settings.Folder() / "raw.pty").string());
        const auto withFile = Uploads(folder, 3, 1, true, log, kRounds, serial, raw, &blocks);
        const auto noFile = Uploads(folder, 3, 1, false, log, kRounds, serial, raw, &blocks);
        Report("serial", blocks.size(), withFile, noFile);
    }
    if (uploadsOnly) {
        sim.Stop();
        for (auto& serialSim : serialSims)
            serialSim->Stop();
        return 0;
    }

    // Raw CPU per transaction: ten-register reads, one after the other.
    const int fd = linktest::BoundUdpSocket(linktest::Loopback(1), 0);
    std::array<uint8_t, 256> request{};
    constexpr int kRaw = 2000;
    const double rawCpu0 = CpuSeconds();
    for (int i = 0; i < kRaw; ++i) {
        const size_t n = BuildUdpRequest(
            ReadTask(linktest::Loopback(2), 4352, 10, static_cast<uint32_t>(i + 1)), request);
        linktest::SendDatagram(fd, linktest::Loopback(2), port,
                               linktest::Bytes(request.begin(), request.begin() + n));
        linktest::ReceiveDatagram(fd);
    }
    const double rawCpuPerTransaction = (CpuSeconds() - rawCpu0) / kRaw;
    close(fd);

    // The two runs take turns, so that a busy moment of the shared machine does not fall
    // on one of them only; the medians are compared.
    std::printf("%d drives: %d on UDP, %d on %d serial lines\n", driveCount, plant.udpDrives,
                plant.serialLines * tagPlant::kDrivesPerLine, plant.serialLines);
    std::vector<double> baseShares;
    std::vector<double> machineShares;
    std::vector<double> rawShares;
    for (int turn = 0; turn < turns; ++turn) {
        const tagCpuRun base = ManagerOnlyRun(plant, runSeconds);
        baseShares.push_back(base.Share());
        const double raw =
            100 * static_cast<double>(base.answers) * rawCpuPerTransaction / base.wall;
        rawShares.push_back(raw);
        std::printf("manager only: %.1f s, %ld answers (%.0f/s), CPU %.2f%% of one core; a raw "
                    "client would spend %.2f%% on that traffic\n",
                    base.wall, base.answers, static_cast<double>(base.answers) / base.wall,
                    base.Share(), raw);
        PrintThreads(base);
        const tagCpuRun run = MachineRun(plant, runSeconds, folder, log);
        machineShares.push_back(run.Share());
        std::printf("machine objects: %.1f s, %ld run-parameter answers (%.0f/s), CPU %.2f%% of "
                    "one core (%.4f%% per drive)\n",
                    run.wall, run.answers, static_cast<double>(run.answers) / run.wall, run.Share(),
                    run.Share() / driveCount);
        PrintThreads(run);
    }
    std::printf("medians: raw client %.2f%%, manager only %.2f%%, machine objects %.2f%% of one "
                "core; beyond the raw client %.2f%%, beyond the manager-only run %.2f%%\n",
                Median(rawShares), Median(baseShares), Median(machineShares),
                Median(machineShares) - Median(rawShares),
                Median(machineShares) - Median(baseShares));
    sim.Stop();
    for (auto& serialSim : serialSims)
        serialSim->Stop();
    return 0;
}
