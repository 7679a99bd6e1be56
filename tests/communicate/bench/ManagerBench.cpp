// Transactions per second through a manager against raw exchanges of the same packets
// measured in the same run, and the CPU a connected manager uses.
//   UDP: manager on loopback vs. a blocking-socket ping-pong with the same drive
//   serial: manager on a pseudo-terminal vs. a poll()-based exchange on the same kind of pty
//   CPU: a connected idle manager, and one serving 10 cyclic tasks (period 100 ms)
// Run by hand, pinned and unpinned:
//   build-dir/tests/bench/ManagerBench [seconds]
//   taskset -c 0 build-dir/tests/bench/ManagerBench [seconds]

#include "CommuManage.h"
#include "FakeLink.h"
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "TaskLog.h"
#include "UdpPacket.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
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

void Report(const char* what, double manager, double raw) {
    std::printf("%-30s manager %10.0f /s   raw %10.0f /s   ratio %.3f\n", what, manager, raw,
                raw > 0 ? manager / raw : 0.0);
}

// Counts completions and wakes the waiting caller.
struct tagCompletion {
    std::atomic<uint64_t> done{0};
    CWakeSignal wake;
    static void OnDone(void* user, uint32_t, uint32_t, uint8_t, uint32_t, uint32_t, uint16_t*,
                       uint32_t, enCommuType, enCommuState, uint8_t) {
        auto* self = static_cast<tagCompletion*>(user);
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

// Runs one-shot transactions back to back for the measuring time.
double ManagerRate(CCommuManage& manager, uint32_t dev) {
    tagCompletion completion;
    uint64_t key = 0;
    const auto start = Clock::now();
    while (Elapsed(start) < g_seconds) {
        const uint64_t before = completion.done.load();
        if (!manager.UserAddTask(
                ReadTask(completion, dev, static_cast<uint32_t>(++key), TASK_TYPE_ONCE)))
            return 0;
        while (completion.done.load() == before)
            completion.wake.WaitFor(std::chrono::milliseconds(100));
    }
    return static_cast<double>(completion.done.load()) / Elapsed(start);
}

// The same with each next task queued by the callback of the previous one, on the
// manager's worker, as a machine object chains its requests.
struct tagChain {
    CCommuManage* manager;
    uint32_t dev;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    static void OnDone(void* user, uint32_t key, uint32_t, uint8_t, uint32_t, uint32_t, uint16_t*,
                       uint32_t, enCommuType, enCommuState, uint8_t) {
        auto* self = static_cast<tagChain*>(user);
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

double ChainedRate(CCommuManage& manager, uint32_t dev) {
    tagChain chain{&manager, dev};
    const auto start = Clock::now();
    manager.UserAddTask(chain.Next(1));
    std::this_thread::sleep_for(std::chrono::duration<double>(g_seconds));
    const double rate = static_cast<double>(chain.done.load()) / Elapsed(start);
    chain.stop = true;
    manager.UserDisconnect();
    return rate;
}

// A drive on 127.0.0.2 answering every read request.
class CBenchDrive {
public:
    CBenchDrive(uint16_t port) : m_port(port), m_fd(BoundUdpSocket(kDrive, port)) {
        m_thread = std::thread([this] {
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

double UdpManager(bool chained) {
    const uint16_t port = FreeUdpPort();
    CBenchDrive drive(port);
    CCommuManage manager(port, FreeUdpPort());
    if (!manager.UserConnect())
        return 0;
    return chained ? ChainedRate(manager, kDrive) : ManagerRate(manager, kDrive);
}

double UdpRaw() {
    const uint16_t port = FreeUdpPort();
    CBenchDrive drive(port);
    const int fd = BoundUdpSocket(Loopback(1), port);
    tagTaskItem task{};
    task.byFunCode = 3;
    task.nCount = 1;
    task.nDevAddr = kDrive;
    Bytes request(64);
    uint64_t exchanges = 0;
    const auto start = Clock::now();
    while (Elapsed(start) < g_seconds) {
        task.nKey = static_cast<uint32_t>(exchanges + 1);
        request.resize(64);
        request.resize(BuildUdpRequest(task, request));
        SendDatagram(fd, kDrive, port, request);
        if (ReceiveDatagram(fd, nullptr, std::chrono::milliseconds(1000)).empty())
            break;
        ++exchanges;
    }
    close(fd);
    return static_cast<double>(exchanges) / Elapsed(start);
}

// The slave side of a pty: answers every 8-byte read request of slave 1.
std::thread PtySlave(const CPtyPair& pty, std::atomic<bool>& stop) {
    return std::thread([&pty, &stop] {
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

double SerialManager(const CScratchSettings& settings, bool chained) {
    CPtyPair pty;
    settings.MapPort(kComPort, pty.SlavePath());
    std::atomic<bool> stop{false};
    std::thread slave = PtySlave(pty, stop);
    double rate = 0;
    {
        CCommuManage manager(tagSerialInfo{kComPort, 115200, 8, 1, 'n'});
        if (manager.UserConnect())
            rate = chained ? ChainedRate(manager, 1) : ManagerRate(manager, 1);
    }
    stop = true;
    slave.join();
    return rate;
}

double SerialRaw() {
    CPtyPair pty;
    const int fd = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    std::atomic<bool> stop{false};
    std::thread slave = PtySlave(pty, stop);
    const Bytes request{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
    uint64_t exchanges = 0;
    const auto start = Clock::now();
    while (Elapsed(start) < g_seconds) {
        tcflush(fd, TCIFLUSH);
        if (write(fd, request.data(), request.size()) != 8)
            break;
        size_t got = 0;
        while (got < 7) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
            uint8_t b[16];
            const ssize_t n = read(fd, b, 7 - got);
            got += n > 0 ? static_cast<size_t>(n) : 0;
        }
        ++exchanges;
    }
    stop = true;
    slave.join();
    close(fd);
    return static_cast<double>(exchanges) / Elapsed(start);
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
    CScratchSettings settings;
    ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", settings.Path());
    std::printf("%.1f s per measurement\n", g_seconds);
    const double udpRaw = UdpRaw();
    Report("UDP, caller waits each answer", UdpManager(false), udpRaw);
    Report("UDP, chained from callbacks", UdpManager(true), udpRaw);
    const double serialRaw = SerialRaw();
    Report("pty, caller waits each answer", SerialManager(settings, false), serialRaw);
    Report("pty, chained from callbacks", SerialManager(settings, true), serialRaw);
    CpuUse(0);
    CpuUse(10);
    return 0;
}
