/*
 * Drives the zorsim simulator as a child process. Start forks and execs it with pipes for its
 * standard input and merged output, then waits for its ready line. Send writes command lines,
 * WaitFor reads until text appears past the last match, and Stop ends it with SIGTERM, then
 * SIGKILL. All reading goes through ReadSome into m_output, and m_seen marks where the next
 * WaitFor search begins.
 */
#include "SimProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>

namespace {

// The bound on waiting for the ready line; kOutputWait bounds each WaitFor and Stop's wait for the
// exit.
constexpr auto kStartWait = std::chrono::seconds(30);
constexpr auto kOutputWait = std::chrono::seconds(10);

} // namespace

CSimProcess::~CSimProcess() {
    Stop();
}

bool CSimProcess::Start(const std::vector<std::string>& args) {
    m_output.clear();
    m_seen = 0;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return false;
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // A test that aborts (a sanitizer report) must not leave the simulator running.
        // The signal follows the forking thread, which is the test's own.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the test process died before prctl took effect, the parent is already another
        // process, so the child quits instead of running orphaned.
        if (getppid() != parent)
            _exit(127);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        // The child's copies of all four pipe ends are closed after dup2, so closing m_in in the
        // test gives the simulator end of file.
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        std::vector<char*> argv = {const_cast<char*>(ZORSIM_PATH)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZORSIM_PATH, argv.data());
        _exit(127);
    }
    // The parent closes the ends the child uses, so end of file on m_out arrives once the child
    // and its output are gone.
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    while (m_output.find("zorsim: ready") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !ReadSome(100))
            return false;
    }
    return true;
}

// False when the output ended.
bool CSimProcess::ReadSome(int waitMs) {
    pollfd fd = {m_out, POLLIN, 0};
    // A time-out or poll error counts as still open; only a read of zero or less ends the output.
    if (poll(&fd, 1, waitMs) <= 0)
        return true;
    char buffer[4096];
    const ssize_t n = read(m_out, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    m_output.append(buffer, static_cast<size_t>(n));
    return true;
}

void CSimProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    if (m_in >= 0 && write(m_in, text.data(), text.size()) < 0)
        perror("write to zorsim");
}

bool CSimProcess::WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kOutputWait;
    size_t found;
    while ((found = m_output.find(text, m_seen)) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !ReadSome(100))
            return false;
    }
    // The next search starts past this match, so waiting twice for the same text needs two
    // occurrences.
    m_seen = found + text.size();
    return true;
}

int CSimProcess::Stop() {
    if (m_pid <= 0)
        return -1;
    kill(m_pid, SIGTERM);
    int status = 0;
    int code = -1;
    const auto deadline = std::chrono::steady_clock::now() + kOutputWait;
    while (true) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        // Reading while waiting keeps the child from blocking on a full output pipe as it exits.
        if (!ReadSome(50)) // the output ended; the exit is near
            usleep(10'000);
    }
    // Drains what is still buffered in the pipe, stopping at end of file or when nothing more is
    // ready.
    while (ReadSome(0) && m_out >= 0) {
        pollfd fd = {m_out, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0)
            break;
    }
    for (int* fd : {&m_in, &m_out})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    m_pid = -1;
    return code;
}

std::string CSimProcess::Unique(const std::string& prefix) {
    static int counter = 0;
    return prefix + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

int CSimProcess::Run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        output += buffer.data();
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
