/*
 * Runs the drive simulator as a child process joined by two pipes, one to its standard input and
 * one from its standard output and error. Start keeps that output in m_output until the ready line
 * shows, then a thread reads and drops the rest. Stop ends the child, joins the thread and closes
 * both pipe ends, and may be called again.
 */
#include "SimDrives.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kReadyWait = std::chrono::seconds(30);
constexpr auto kEndWait = std::chrono::seconds(10);

} // namespace

// A std::thread still joinable at destruction would call std::terminate.
CSimDrives::~CSimDrives() {
    Stop();
}

bool CSimDrives::Start(const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (pipe(in) != 0)
        return false;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    m_pid = fork();
    if (m_pid == 0) {
        // A test that aborts takes its simulator with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        // The child keeps only its standard streams, so the output pipe reaches end of file once
        // the child is gone.
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        std::vector<char*> argv = {const_cast<char*>(ZORSIM_PATH)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZORSIM_PATH, argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
    // The pipe ends are stored before this check so that Stop closes them after a failed fork.
    if (m_pid < 0)
        return false;
    if (!ReadUntil("zorsim: ready", kReadyWait))
        return false;
    // The thread ends on end of file; Stop closes the descriptor only after joining it.
    m_drain = std::thread([fd = m_out] {
        char buffer[512];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
    });
    return true;
}

// The whole kept output is searched each pass, so text split across reads is found; end of file
// returns false.
bool CSimDrives::ReadUntil(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_output.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_output.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void CSimDrives::Send(const std::string& line) const {
    const std::string text = line + "\n";
    if (m_in >= 0 && write(m_in, text.data(), text.size()) < 0)
        return;
}

void CSimDrives::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + kEndWait;
        int status = 0;
        // waitpid with WNOHANG gives 0 while the child runs; the loop checks every 20 ms and gives
        // up after kEndWait.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_pid = -1;
    }
    if (m_drain.joinable())
        m_drain.join();
    for (int* fd : {&m_in, &m_out}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}
