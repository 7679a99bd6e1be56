#pragma once

#include "FindMachine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// A progress view that records what a search shows. RunModal waits (bounded) until the
// search closes the view or the test cancels it, as the user's cancel button would.
class CRecordingView : public ISearchProgressView {
public:
    static constexpr std::chrono::seconds kModalLimit{60};

    void SetProgressRange(int range) override;
    void SetProgressPos(int pos) override;
    void SetProgressText(const std::string& text) override;
    void Close() override;
    void RunModal() override;

    void Cancel();

    int Range() const;
    std::vector<int> Positions() const;
    std::vector<std::string> Texts() const;
    bool ClosedBySearch() const;
    int ModalRuns() const;
    // Calls that came after RunModal had returned.
    int CallsAfterModal() const;

private:
    void Record();

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_range = 0;
    std::vector<int> m_positions;
    std::vector<std::string> m_texts;
    bool m_closed = false;
    bool m_cancelled = false;
    bool m_modalOver = false;
    int m_modalRuns = 0;
    int m_callsAfterModal = 0;
};
