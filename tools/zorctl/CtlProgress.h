#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// Progress of the drives on standard error: on a terminal one bar per drive, redrawn
// in place; otherwise one line per drive when a step starts and when it ends. Called
// from the drives' worker threads.
class CCtlProgress {
public:
    CCtlProgress(std::vector<std::string> names, FILE* out, bool terminal);
    // Whether standard error is a terminal.
    static bool StderrIsTerminal();

    void Start(size_t drive, const std::string& step, int total);
    void Step(size_t drive, int done);
    void Finish(size_t drive, const std::string& result);

private:
    struct tagBar {
        std::string name;
        std::string step;
        int total = 0;
        int done = 0;
        bool finished = false;
    };
    void Redraw();
    std::string BarLine(const tagBar& bar) const;

    std::mutex m_mutex;
    std::vector<tagBar> m_bars;
    FILE* const m_out;
    const bool m_terminal;
    bool m_drawn = false;
};
