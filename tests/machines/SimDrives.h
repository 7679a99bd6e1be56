#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// The drive simulator as a child process of a test: started with arguments, given
// commands on its standard input, ended by its pid. Waits are bounded.
class CSimDrives {
public:
    CSimDrives() = default;
    ~CSimDrives();
    CSimDrives(const CSimDrives&) = delete;
    CSimDrives& operator=(const CSimDrives&) = delete;

    // Starts zorsim and waits for "zorsim: ready"; false (with its output kept) otherwise.
    // Later output is read and dropped.
    bool Start(const std::vector<std::string>& args);
    void Send(const std::string& line) const;
    const std::string& Output() const { return m_output; }
    // SIGTERM, a bounded wait, SIGKILL when it did not end.
    void Stop();

private:
    bool ReadUntil(const std::string& text, std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_output;
    std::thread m_drain; // keeps the output pipe from filling up after start
};
