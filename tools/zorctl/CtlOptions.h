#pragma once

#include <string>
#include <vector>

// Exit codes of zorctl.
inline constexpr int kExitOk = 0;
inline constexpr int kExitDrivesFailed = 1;
inline constexpr int kExitBadInput = 2;

// The command line of zorctl: [--program DIR] COMMAND PROJECT.ipj [options].
struct CCtlOptions {
    std::string command;
    std::string project;
    std::string programFolder; // empty: the folder of zorctl
    bool bHelp = false;        // --help (of the command when one is named)
    bool bJson = false;
    std::vector<std::string> drives; // --drive NAME, repeatable
    std::string format = "dat";      // upload: dat, csv, json
    std::string outFolder = ".";     // upload, download (backup)
    std::string file;                // download: the parameter file
    bool bOnlyDiffering = false;
    bool bDryRun = false;
    std::string against; // compare: FILE, DRIVE or "defaults"; empty: the drives among themselves
    std::string from;    // faults: YYYY-MM-DD
    std::string to;
    int nIntervalMs = 1000; // monitor
    int nCount = 0;         // monitor: 0 runs until interrupted
    int nTimeOutMs = 3000;  // how long a drive may take to answer first
    int nSeconds = 5;       // link: how long the drives are polled

    // False with the reason for bad usage.
    bool Parse(const std::vector<std::string>& args, std::string& error);

    static bool IsCommand(const std::string& name);
    // The overview, or the manual page of one command.
    static std::string HelpText(const std::string& command);
};
