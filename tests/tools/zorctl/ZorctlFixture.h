#pragma once

// A plant for zorctl: a program folder of the test's own (the build's device tables and
// texts, a settings file mapping the simulator's line), a project of four drives (two
// VX410 on one serial line, a VX410 and an RTA180 on UDP) and zorsim playing them.

#include "SimProcess.h"

#include <filesystem>
#include <string>
#include <vector>

struct tagConverterInfo;

struct tagCtlRun {
    int code = -1;
    std::string out;
    std::string err;
};

class CZorctlPlant {
public:
    static constexpr int kComPort = 41;

    CZorctlPlant();
    ~CZorctlPlant();

    // Starts zorsim with the four drives; false with its output.
    bool StartSim(const std::vector<std::string>& extra = {});
    CSimProcess& Sim() { return m_sim; }

    // zorctl --program <folder> <arguments> (a shell word list), with its exit code,
    // standard output and standard error.
    tagCtlRun Run(const std::string& arguments) const;
    // A register of a serial drive through mbpoll (read, or write when value >= 0).
    int Mbpoll(int slave, int reg, int value = -1) const;

    const std::filesystem::path& Dir() const { return m_dir; }
    std::string Project() const { return (m_dir / "plant" / "plant.ipj").string(); }
    std::string ProjectFolder() const { return (m_dir / "plant").string(); }
    const std::vector<tagConverterInfo>& Drives() const;
    // A listing of every file below a folder with size and time, to see that nothing
    // changed.
    static std::string Snapshot(const std::filesystem::path& folder);

private:
    void WriteProgramFolder();
    void WriteProject();

    std::filesystem::path m_dir;
    std::string m_link;
    uint16_t m_port = 0;
    CSimProcess m_sim;
};
