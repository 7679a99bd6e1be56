#pragma once

#include "DialogBase.h"

#include <cstdint>

class QProgressBar;

// The modal progress of a parameter transfer. It completes when the done count reaches
// the total, and may cancel itself when nothing moves for longer than a time-out.
class CDlgProgress : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 374;
    static constexpr int kProgressBar = 1115;
    static constexpr int kTimerMs = 10;

    explicit CDlgProgress(QWidget* parent = nullptr);

    void SetTotal(int total);
    void SetCancelAllowed(bool allowed) { m_cancelAllowed = allowed; }
    // 0 means no inactivity time-out.
    void SetTimeOut(uint32_t timeoutMs);

    // One more item done.
    void Step();
    // The done count jumps to count (nothing happens when it is unchanged).
    void SetPos(int count);

    bool IsCompleted() const { return m_completed; }
    int Percent() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void OnMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) override;

private:
    void Touch();
    void ShowProgress();

    QProgressBar* m_bar;
    int m_done = 0;
    int m_total = 0;
    bool m_cancelAllowed = false;
    bool m_completed = false;
    uint32_t m_timeoutMs = 0;
    uint32_t m_lastActivityMs = 0;
    int m_timerId = 0;
};
