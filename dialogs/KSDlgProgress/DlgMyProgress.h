#pragma once

#include "DialogBase.h"

class QProgressBar;

// A modeless progress display driven by calls; the user cannot cancel it, and the
// close message ends it.
class CDlgMyProgress : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 15000;
    static constexpr int kProgressBar = 1115;

    CDlgMyProgress();

    // Shows the dialog without a parent window.
    bool Create();
    // A range below 0 counts as 0; the running total starts again at 0.
    void SetProgressRange(int range);
    // Adds k (below 0 counts as 0, above the range counts as the range) to the total.
    void SetProgressPos(int k);
    void SetProgressTitle(const QString& title);

    int ProgressTotal() const { return m_total; }
    int ProgressRange() const { return m_range; }
    void OnSetClose();

    void reject() override {}

protected:
    void OnMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
    int m_range = 0;
    int m_total = 0;
    bool m_closing = false;
};
