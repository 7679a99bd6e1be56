#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Bounds on a child process: CPU seconds (the kernel ends it past them), wall time
// (the parent kills it), address space it may add to what it inherits, and bytes of
// output the parent accepts.
struct tagChildLimits {
    int cpuSeconds = 5;
    int wallMilliseconds = 8000;
    size_t memoryBytes = size_t{1} << 30;
    size_t maxOutputBytes = size_t{32} << 20;
};

enum class enChildEnd {
    Exited,         // ran to its end; exitCode holds the status
    Signalled,      // ended by a signal (a crash, or the CPU limit); signal holds it
    TimedOut,       // killed at the wall-time limit
    OutputTooLarge, // killed when its output passed the limit
    StartFailed     // no pipe or no process
};

struct tagChildResult {
    enChildEnd end = enChildEnd::StartFailed;
    int exitCode = 0;
    int signal = 0;
    std::string output; // what the child wrote, at most maxOutputBytes
};

// Runs work in a forked child under limits and collects what it writes to the
// descriptor it is given. Whatever the work does (crash, loop, flood its output,
// exhaust memory), the caller gets a result and no process is left behind.
class CChildRun {
public:
    static tagChildResult Run(const std::function<void(int fd)>& work,
                              const tagChildLimits& limits);
    // A short English description of how the child ended, for messages.
    static std::string Describe(const tagChildResult& result);
};
