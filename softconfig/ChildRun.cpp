#include "ChildRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Present only in sanitizer builds, where a fuzzer registers its crash dump with it.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Clock = std::chrono::steady_clock;

// Exit status of a child whose work threw (for example when its memory ran out).
constexpr int kExceptionExit = 125;

// Size of the address space the child starts with; its memory limit is added to it,
// because it inherits everything the parent has mapped (sanitizer shadows included).
size_t CurrentAddressSpace() {
    size_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void ApplyLimits(const tagChildLimits& limits) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent's handlers (crash reporters, a fuzzer's) would act on the parent's
    // behalf; in this copy a fault just ends it.
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGPIPE, SIGXCPU})
        std::signal(signal, SIG_DFL);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(nullptr);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const auto cpu = static_cast<rlim_t>(limits.cpuSeconds);
    const rlimit cpuLimit{cpu, cpu + 1};
    setrlimit(RLIMIT_CPU, &cpuLimit);
    const size_t base = CurrentAddressSpace();
    if (base > 0) {
        const rlimit space{base + limits.memoryBytes, base + limits.memoryBytes};
        setrlimit(RLIMIT_AS, &space);
    }
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads the child's output until it closes its end, the deadline passes or the output
// passes its limit. Returns the end it saw (Exited meaning "closed in time").
enChildEnd Collect(int fd, Clock::time_point deadline, size_t maxOutput, std::string& output) {
    char chunk[65536];
    for (;;) {
        const int wait = MillisecondsLeft(deadline);
        if (wait == 0)
            return enChildEnd::TimedOut;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0 ? enChildEnd::TimedOut : enChildEnd::Exited;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return enChildEnd::Exited;
        if (output.size() + static_cast<size_t>(n) > maxOutput)
            return enChildEnd::OutputTooLarge;
        output.append(chunk, static_cast<size_t>(n));
    }
}

// True once the child has ended (it stays unreaped), false when the deadline came first.
// A process descriptor wakes the wait at once; older kernels fall back to polling.
bool WaitForEnd(pid_t pid, Clock::time_point deadline) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        int ready = 0;
        while ((ready = poll(&p, 1, MillisecondsLeft(deadline))) < 0 && errno == EINTR) {
        }
        close(pidfd);
        return ready > 0;
    }
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == pid)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits for the child until the deadline, then kills it; always reaps it.
int Reap(pid_t pid, Clock::time_point deadline, bool& killed) {
    if (!WaitForEnd(pid, deadline)) {
        kill(pid, SIGKILL);
        killed = true;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string SignalName(int signal) {
    const char* name = sigdescr_np(signal);
    return name ? name : "unknown";
}

} // namespace

tagChildResult CChildRun::Run(const std::function<void(int fd)>& work,
                              const tagChildLimits& limits) {
    tagChildResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.wallMilliseconds);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        ApplyLimits(limits);
        // An exception must not unwind into the copy of the caller's frames.
        try {
            work(fds[1]);
        } catch (...) {
            _exit(kExceptionExit);
        }
        // No exit handlers: they belong to the parent's state, not to this copy.
        _exit(0);
    }
    close(fds[1]);
    const enChildEnd seen = Collect(fds[0], deadline, limits.maxOutputBytes, result.output);
    close(fds[0]);
    bool killed = false;
    if (seen != enChildEnd::Exited) {
        kill(pid, SIGKILL);
        killed = true;
    }
    const int status = Reap(pid, deadline, killed);
    if (killed) {
        result.end = seen == enChildEnd::Exited ? enChildEnd::TimedOut : seen;
        return result;
    }
    if (WIFSIGNALED(status)) {
        result.end = enChildEnd::Signalled;
        result.signal = WTERMSIG(status);
    } else {
        result.end = enChildEnd::Exited;
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

std::string CChildRun::Describe(const tagChildResult& result) {
    switch (result.end) {
    case enChildEnd::Exited:
        return "the reader ended with status " + std::to_string(result.exitCode);
    case enChildEnd::Signalled:
        if (result.signal == SIGXCPU || result.signal == SIGKILL)
            return "the reader was stopped at its CPU time limit";
        return "the reader crashed (signal " + std::to_string(result.signal) + ", " +
               SignalName(result.signal) + ")";
    case enChildEnd::TimedOut:
        return "the reader was stopped at its time limit";
    case enChildEnd::OutputTooLarge:
        return "the reader produced more data than allowed";
    case enChildEnd::StartFailed:
        break;
    }
    return "the reader could not be started";
}
