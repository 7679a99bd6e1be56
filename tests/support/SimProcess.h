#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// zorsim as a child process of a test: started with arguments, fed commands on its
// standard input, read on its merged output, and always ended by its pid.
class CSimProcess {
public:
    CSimProcess() = default;
    ~CSimProcess();
    CSimProcess(const CSimProcess&) = delete;
    CSimProcess& operator=(const CSimProcess&) = delete;

    // Starts zorsim and waits (bounded) for "zorsim: ready"; false with its output.
    bool Start(const std::vector<std::string>& args);
    void Send(const std::string& line);
    // Reads the output until it holds text after the last text found (bounded wait).
    bool WaitFor(const std::string& text);
    const std::string& Output() const { return m_output; }
    bool IsRunning() const { return m_pid > 0; }
    // SIGTERM, then waits (bounded); the exit code, or -1 when it had to be killed.
    int Stop();

    // A unique name for this test process: prefix + pid + counter.
    static std::string Unique(const std::string& prefix);
    // Runs a command line through the shell with its output; the exit code.
    static int Run(const std::string& command, std::string& output);

private:
    bool ReadSome(int waitMs);

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_output;
    size_t m_seen = 0;
};
