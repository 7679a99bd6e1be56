// Transactions per second through a manager against raw exchanges of the same packets
// measured in the same run (the two take turns in short slices), and the CPU a connected
// manager uses.
//   UDP: manager on loopback vs. a blocking-socket ping-pong with the same drive
//   serial: manager on a pseudo-terminal vs. a poll()-based exchange on the same kind of pty
//   CPU: a connected idle manager, and one serving 10 cyclic tasks (period 100 ms)
//   link health: the same manager with its counters off, on with the frame capture
//   closed, and on with the capture open and read as the frame monitor reads it
// The drives, raw clients and callers run at the manager's threads' priority.
// Run by hand, pinned and unpinned:
//   build-dir/tests/bench/ManagerBench [seconds] [health]
//   taskset -c 0 build-dir/tests/bench/ManagerBench [seconds] [health]

#include "CommuManage.h"
#include "FakeLink.h"
#include "IniProfile.h"
#include "LinkCounters.h"
#include "LinkTestSupport.h"
#include "PlatformThread.h"
#include "TaskLog.h"
#include "UdpPacket.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace linktest;
using Clock = std::chrono::steady_clock;

namespace {

double g_seconds = 2.0;
constexpr int kComPort = 6;

double Elapsed(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Transactions that did not end with an accepted answer (each cost a time-out).
std::atomic<uint64_t> g_failed{0};

// Transactions, wall seconds and process CPU seconds summed over the slices of one side
// of a comparison. CPU per transaction hardly depends on what else the machine runs.
struct tagRate {
    uint64_t count = 0;
    double seconds = 0;
    double cpu = 0;
    double PerSecond() const { return seconds > 0 ? static_cast<double>(count) / seconds : 0; }
    double CpuMicroseconds() const {
        return count > 0 ? 1e6 * cpu / static_cast<double>(count) : 0;
    }
};

void Report(const char* what, const tagRate& manager, const tagRate& raw) {
    const double ratio = raw.PerSecond() > 0 ? manager.PerSecond() / raw.PerSecond() : 0.0;
    std::printf("%-30s manager %8.0f /s  raw %8.0f /s  ratio %.3f   CPU per transaction: manager "
                "%.1f us, raw %.1f us   (%llu failed)\n",
                what, manager.PerSecond(), raw.PerSecond(), ratio, manager.CpuMicroseconds(),
                raw.CpuMicroseconds(), static_cast<unsigned long long>(g_failed.exchange(0)));
}

// Counts completions and wakes the waiting caller.
struct tagCompletion {
    std::atomic<uint64_t> done{0};
    CWakeSignal wake;
    static void OnDone(void* user, uint32_t, uint32_t, uint8_t, uint32_t, uint32_t, uint16_t*,
                       uint32_t, enCommuType, enCommuState, uint8_t result) {
        auto* self = static_cast<tagCompletion*>(user);
        g_failed += result != 0;
        ++self->done;
        self->wake.Notify();
    }
};

tagTaskItem ReadTask(tagCompletion& completion, uint32_t dev, uint32_t key, enTaskType type,
                     uint32_t cycle = 0) {
    tagTaskItem t{};
    t.enType = type;
    t.nKey = key;
    t.nCycleTime = cycle;
    t.wTimeOut = 1000;
    t.byRetry = 3;
    t.pfnCallBack = tagCompletion::OnDone;
    t.pUser = &completion;
    t.nDevAddr = dev;
    t.byFunCode = 3;
    t.nCount = 1;
    return t;
}

// The two sides of a comparison take turns in short slices, so that a busy moment of the
// shared machine falls on both alike.
constexpr int kSlices = 10;

template <typename Raw, typename Manager> void Compare(const char* what, Raw raw, Manager manager) {
    tagRate rawRate;
    tagRate managerRate;
    const double slice = g_seconds / kSlices;
    for (int i = 0; i < kSlices; ++i) {
        for (auto [run, rate] :
             {std::pair<std::function<uint64_t(double)>, tagRate*>{raw, &rawRate},
              std::pair<std::function<uint64_t(double)>, tagRate*>{manager, &managerRate}}) {
            const auto start = Clock::now();
            const double cpu0 = ProcessCpuSeconds();
            rate->count += run(slice);
            rate->seconds += Elapsed(start);
            rate->cpu += ProcessCpuSeconds() - cpu0;
        }
    }
    Report(what, managerRate, rawRate);
}

// One-shot transactions back to back for the time, each waited for by the caller.
uint64_t CallerWaits(CCommuManage& manager, uint32_t dev, double seconds) {
    tagCompletion completion;
    static uint32_t key = 0;
    const auto start = Clock::now();
    while (Elapsed(start) < seconds) {
        const uint64_t before = completion.done.load();
        if (!manager.UserAddTask(ReadTask(completion, dev, ++key, TASK_TYPE_ONCE)))
            return 0;
        while (completion.done.load() == before)
            completion.wake.WaitFor(std::chrono::milliseconds(100));
    }
    return completion.done.load();
}

// The same with each next task queued by the callback of the previous one, on the
// manager's worker, as a machine object chains its requests.
struct tagChain {
    CCommuManage* manager;
    uint32_t dev;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    static void OnDone(void* user, uint32_t key, uint32_t, uint8_t, uint32_t, uint32_t, uint16_t*,
                       uint32_t, enCommuType, enCommuState, uint8_t result) {
        auto* self = static_cast<tagChain*>(user);
        g_failed += result != 0;
        ++self->done;
        if (!self->stop)
            self->manager->UserAddTask(self->Next(key + 1));
    }
    tagTaskItem Next(uint32_t key) {
        tagTaskItem t{};
        t.enType = TASK_TYPE_ONCE;
        t.nKey = key;
        t.wTimeOut = 1000;
        t.byRetry = 3;
        t.pfnCallBack = OnDone;
        t.pUser = this;
        t.nDevAddr = dev;
        t.byFunCode = 3;
        t.nCount = 1;
        return t;
    }
};

uint64_t Chained(CCommuManage& manager, uint32_t dev, double seconds) {
    tagChain chain{&manager, dev};
    manager.UserAddTask(chain.Next(1));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    chain.stop = true;
    // Callbacks run under the manager's lock before their task leaves the queue.
    while (!manager.UserGetTaskIsAllEmpty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return chain.done.load();
}

// A drive on 127.0.0.2 answering every read request.
class CBenchDrive {
public:
    CBenchDrive(uint16_t port) : m_port(port), m_fd(BoundUdpSocket(kDrive, port)) {
        m_thread = StartHighPriorityThread([this] {
            while (!m_stop) {
                uint32_t from = 0;
                const Bytes request = ReceiveDatagram(m_fd, &from, std::chrono::milliseconds(50));
                if (request.size() >= 16)
                    SendDatagram(m_fd, from, m_port, UdpAnswer(request, 0, {0x1234}));
            }
        });
    }
    ~CBenchDrive() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }

private:
    uint16_t m_port;
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A raw client of its own drive: a blocking-socket ping-pong.
class CUdpRaw {
public:
    CUdpRaw() : m_port(FreeUdpPort()), m_drive(m_port), m_fd(BoundUdpSocket(Loopback(1), m_port)) {}
    ~CUdpRaw() { close(m_fd); }
    uint64_t operator()(double seconds) {
        tagTaskItem task{};
        task.byFunCode = 3;
        task.nCount = 1;
        task.nDevAddr = kDrive;
        Bytes request(64);
        uint64_t exchanges = 0;
        const auto start = Clock::now();
        while (Elapsed(start) < seconds) {
            task.nKey = ++m_key;
            request.resize(64);
            request.resize(BuildUdpRequest(task, request));
            SendDatagram(m_fd, kDrive, m_port, request);
            if (ReceiveDatagram(m_fd, nullptr, std::chrono::milliseconds(1000)).empty())
                break;
            ++exchanges;
        }
        return exchanges;
    }

private:
    uint16_t m_port;
    CBenchDrive m_drive;
    int m_fd;
    uint32_t m_key = 0;
};

// The slave side of a pty: answers every 8-byte read request of slave 1.
std::thread PtySlave(const CPtyPair& pty, std::atomic<bool>& stop) {
    return StartHighPriorityThread([&pty, &stop] {
        const Bytes answer = ModbusReadAnswer(1, {0x1234});
        size_t have = 0;
        while (!stop) {
            uint8_t buf[64];
            pollfd p{pty.Master(), POLLIN, 0};
            if (poll(&p, 1, 50) != 1)
                continue;
            const ssize_t n = read(pty.Master(), buf, sizeof buf);
            for (have += n > 0 ? static_cast<size_t>(n) : 0; have >= 8; have -= 8)
                pty.Write(answer);
        }
    });
}

// A raw client on a pty of its own: a poll()-based exchange.
class CSerialRaw {
public:
    CSerialRaw() : m_fd(open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY)) {
        termios tio{};
        tcgetattr(m_fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_fd, TCSANOW, &tio);
        m_slave = PtySlave(m_pty, m_stop);
    }
    ~CSerialRaw() {
        m_stop = true;
        m_slave.join();
        close(m_fd);
    }
    uint64_t operator()(double seconds) {
        const Bytes request{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
        uint64_t exchanges = 0;
        const auto start = Clock::now();
        while (Elapsed(start) < seconds) {
            tcflush(m_fd, TCIFLUSH);
            if (write(m_fd, request.data(), request.size()) != 8)
                break;
            size_t got = 0;
            while (got < 7) {
                pollfd p{m_fd, POLLIN, 0};
                poll(&p, 1, 100);
                uint8_t b[16];
                const ssize_t n = read(m_fd, b, 7 - got);
                got += n > 0 ? static_cast<size_t>(n) : 0;
            }
            ++exchanges;
        }
        return exchanges;
    }

private:
    CPtyPair m_pty;
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_slave;
};

void CompareUdp() {
    const uint16_t port = FreeUdpPort();
    CBenchDrive drive(port);
    CCommuManage manager(port, FreeUdpPort());
    if (!manager.UserConnect())
        return;
    CUdpRaw raw;
    Compare("UDP, caller waits each answer", std::ref(raw),
            [&](double s) { return CallerWaits(manager, kDrive, s); });
    Compare("UDP, chained from callbacks", std::ref(raw),
            [&](double s) { return Chained(manager, kDrive, s); });
}

void CompareSerial(const CScratchSettings& settings) {
    CPtyPair pty;
    settings.MapPort(kComPort, pty.SlavePath());
    std::atomic<bool> stop{false};
    std::thread slave = PtySlave(pty, stop);
    {
        CCommuManage manager(tagSerialInfo{kComPort, 115200, 8, 1, 'n'});
        CSerialRaw raw;
        if (manager.UserConnect()) {
            Compare("pty, caller waits each answer", std::ref(raw),
                    [&](double s) { return CallerWaits(manager, 1, s); });
            Compare("pty, chained from callbacks", std::ref(raw),
                    [&](double s) { return Chained(manager, 1, s); });
        }
    }
    stop = true;
    slave.join();
}

// The frame monitor's reading: the frames since the last read, four times a second.
class CMonitorReader {
public:
    explicit CMonitorReader(std::shared_ptr<CFrameCapture> capture)
        : m_capture(std::move(capture)) {
        m_capture->Open();
        m_thread = std::thread([this] {
            uint64_t seq = 0;
            while (!m_stop) {
                const auto frames = m_capture->Since(seq);
                if (!frames.empty())
                    seq = frames.back().nSeq;
                m_wake.WaitFor(std::chrono::milliseconds(250));
            }
        });
    }
    ~CMonitorReader() {
        m_stop = true;
        m_wake.Notify();
        m_thread.join();
        m_capture->Close();
    }

private:
    std::shared_ptr<CFrameCapture> m_capture;
    std::atomic<bool> m_stop{false};
    CWakeSignal m_wake;
    std::thread m_thread;
};

// CPU nanoseconds per transaction of what the manager's hooks do for one request and its
// answer: the counters alone, and with the capture open (a frame each way), in a loop
// that nothing else disturbs; a figure to hold against the CPU per transaction.
std::pair<double, double> HookCost(size_t requestBytes, size_t answerBytes) {
    constexpr int kRounds = 200000;
    CLinkCounters counters;
    CFrameCapture capture;
    double ns[2] = {0, 0};
    for (int open = 0; open < 2; ++open) {
        if (open)
            capture.Open();
        const std::vector<uint8_t> request(requestBytes, 1), answer(answerBytes, 2);
        const double cpu0 = ProcessCpuSeconds();
        for (int i = 0; i < kRounds; ++i) {
            counters.CountSent(false);
            const auto sent = Clock::now();
            if (capture.IsOpen())
                capture.Add({0, 0, true, 1, enFrameVerdict::Request, 0, request});
            if (capture.IsOpen())
                capture.Add({0, 0, false, 1, enFrameVerdict::Accepted, 0, answer});
            const auto rtt =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent);
            counters.CountAnswer(0, static_cast<uint64_t>(rtt.count()));
        }
        ns[open] = 1e9 * (ProcessCpuSeconds() - cpu0) / kRounds;
    }
    capture.Close();
    return {ns[0], ns[1]};
}

// Chained transactions of one manager with its counters off, on, and on with the
// monitor open, taking turns in slices; each against the first.
void CompareHealth(const char* what, CCommuManage& manager, uint32_t dev) {
    const char* names[] = {"counters off", "counters on, monitor closed",
                           "counters on, monitor open"};
    tagRate rates[3];
    // Finer slices, each starting with another mode, so that neither drift nor order
    // favours one of them.
    constexpr int kHealthSlices = 4 * kSlices;
    const double slice = g_seconds / kHealthSlices;
    for (int i = 0; i < kHealthSlices; ++i) {
        for (int turn = 0; turn < 3; ++turn) {
            const int mode = (i + turn) % 3;
            manager.UserSetCounting(mode > 0);
            std::unique_ptr<CMonitorReader> monitor;
            if (mode == 2)
                monitor = std::make_unique<CMonitorReader>(manager.UserGetFrameCapture());
            const auto start = Clock::now();
            const double cpu0 = ProcessCpuSeconds();
            rates[mode].count += Chained(manager, dev, slice);
            rates[mode].seconds += Elapsed(start);
            rates[mode].cpu += ProcessCpuSeconds() - cpu0;
        }
    }
    manager.UserSetCounting(true);
    for (int mode = 0; mode < 3; ++mode)
        std::printf("%-6s %-28s %8.0f /s  ratio %.3f   CPU per transaction %.1f us\n", what,
                    names[mode], rates[mode].PerSecond(),
                    rates[0].PerSecond() > 0 ? rates[mode].PerSecond() / rates[0].PerSecond() : 0,
                    rates[mode].CpuMicroseconds());
    std::printf("%-6s (%llu failed)\n", what,
                static_cast<unsigned long long>(g_failed.exchange(0)));
    const bool udp = std::string(what) == "UDP";
    const auto [closed, open] = HookCost(udp ? 24 : 8, udp ? 26 : 7);
    const double base = 1000.0 * rates[0].CpuMicroseconds();
    std::printf("%-6s hooks per transaction: %.0f ns with the monitor closed (%.2f %% of the "
                "%.0f ns the manager spends), %.0f ns open (%.2f %%)\n",
                what, closed, base > 0 ? 100.0 * closed / base : 0, base, open,
                base > 0 ? 100.0 * open / base : 0);
}

void CompareHealthUdp() {
    const uint16_t port = FreeUdpPort();
    CBenchDrive drive(port);
    CCommuManage manager(port, FreeUdpPort());
    if (manager.UserConnect())
        CompareHealth("UDP", manager, kDrive);
}

void CompareHealthSerial(const CScratchSettings& settings) {
    CPtyPair pty;
    settings.MapPort(kComPort, pty.SlavePath());
    std::atomic<bool> stop{false};
    std::thread slave = PtySlave(pty, stop);
    {
        CCommuManage manager(tagSerialInfo{kComPort, 115200, 8, 1, 'n'});
        if (manager.UserConnect())
            CompareHealth("pty", manager, 1);
    }
    stop = true;
    slave.join();
}

// CPU of the whole process (manager, its link threads and the in-process drive) over
// the measuring time, in percent of one core.
void CpuUse(int cyclicTasks) {
    const uint16_t port = FreeUdpPort();
    CBenchDrive drive(port);
    CCommuManage manager(port, FreeUdpPort());
    if (!manager.UserConnect())
        return;
    tagCompletion completion;
    for (int i = 0; i < cyclicTasks; ++i)
        manager.UserAddTask(
            ReadTask(completion, kDrive, static_cast<uint32_t>(i + 1), TASK_TYPE_CYCLE, 100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const uint64_t before = completion.done.load();
    const double cpu0 = ProcessCpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(g_seconds));
    const double cpu = (ProcessCpuSeconds() - cpu0) / Elapsed(start) * 100.0;
    std::printf(
        "CPU, connected manager, %2d cyclic tasks: %6.2f %% of a core (%.0f transactions/s)\n",
        cyclicTasks, cpu, static_cast<double>(completion.done.load() - before) / Elapsed(start));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        g_seconds = std::atof(argv[1]);
    // The drives (started as high-priority threads), the raw clients and the callers (this
    // thread) run at the priority of the manager's threads: the comparison is then of the
    // code, not of who waits longer behind other work on a shared machine.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -20) != 0)
        std::printf("priority not raised: the raw clients run at normal priority\n");
    CScratchSettings settings;
    ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", settings.Path());
    std::printf("%.1f s per measurement, in %d slices taking turns with the raw client\n",
                g_seconds, kSlices);
    // "health" as the second argument runs the link health comparison alone.
    if (argc <= 2 || std::string(argv[2]) != "health") {
        CompareUdp();
        CompareSerial(settings);
        CpuUse(0);
        CpuUse(10);
    }
    CompareHealthUdp();
    CompareHealthSerial(settings);
    return 0;
}
