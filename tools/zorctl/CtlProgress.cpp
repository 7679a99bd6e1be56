/*
 * Keeps one bar per drive, with every call under one mutex because drives of different link groups
 * report at the same time. Start sets a step and its total, Step updates the count and Finish puts
 * the result in place of the step. On a terminal each call redraws all bars; otherwise only Start
 * and Finish print a line and Step stays silent.
 */
#include "CtlProgress.h"

#include <unistd.h>

#include <algorithm>

namespace {
constexpr int kBarWidth = 30;
}

CCtlProgress::CCtlProgress(std::vector<std::string> names, FILE* out, bool terminal)
    : m_out(out), m_terminal(terminal) {
    for (std::string& name : names)
        m_bars.push_back({std::move(name)});
}

bool CCtlProgress::StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void CCtlProgress::Start(size_t drive, const std::string& step, int total) {
    std::lock_guard lock(m_mutex);
    if (drive >= m_bars.size())
        return;
    tagBar& bar = m_bars[drive];
    bar.step = step;
    bar.total = total;
    bar.done = 0;
    bar.finished = false;
    if (m_terminal)
        Redraw();
    else
        std::fprintf(m_out, "zorctl: %s: %s\n", bar.name.c_str(), step.c_str());
}

void CCtlProgress::Step(size_t drive, int done) {
    std::lock_guard lock(m_mutex);
    // An unchanged count skips the redraw, so frequent callbacks with the same count do not flood
    // the terminal.
    if (drive >= m_bars.size() || m_bars[drive].done == done)
        return;
    m_bars[drive].done = done;
    if (m_terminal)
        Redraw();
}

void CCtlProgress::Finish(size_t drive, const std::string& result) {
    std::lock_guard lock(m_mutex);
    if (drive >= m_bars.size())
        return;
    tagBar& bar = m_bars[drive];
    bar.finished = true;
    bar.step = result;
    if (m_terminal)
        Redraw();
    else
        std::fprintf(m_out, "zorctl: %s: %s\n", bar.name.c_str(), result.c_str());
}

std::string CCtlProgress::BarLine(const tagBar& bar) const {
    // Example: 3 of 8 blocks fill 3 * 30 / 8 = 11 cells; a total of 0 leaves the bar empty and
    // hides the count.
    const int filled =
        bar.total > 0 ? std::clamp(bar.done * kBarWidth / bar.total, 0, kBarWidth) : 0;
    std::string line = bar.name;
    line.resize(std::max<size_t>(line.size(), 12), ' ');
    line += " [";
    line += bar.finished ? std::string(kBarWidth, '=')
                         : std::string(static_cast<size_t>(filled), '=') +
                               std::string(static_cast<size_t>(kBarWidth - filled), ' ');
    line += "] ";
    if (bar.total > 0 && !bar.finished)
        line += std::to_string(bar.done) + "/" + std::to_string(bar.total) + " ";
    return line + bar.step;
}

void CCtlProgress::Redraw() {
    // Back to the first bar, then every bar on a cleared line.
    if (m_drawn)
        std::fprintf(m_out, "\033[%zuA", m_bars.size());
    for (const tagBar& bar : m_bars)
        std::fprintf(m_out, "\r\033[2K%s\n", BarLine(bar).c_str());
    std::fflush(m_out);
    m_drawn = true;
}
