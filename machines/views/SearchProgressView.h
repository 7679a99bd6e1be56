#pragma once

#include "DlgProgress.h"
#include "FindMachine.h"

#include <QPointer>

#include <atomic>

class CKSLanHandle;

// Shows a drive search in the progress dialog, run modally; the user may cancel it.
// The search's worker thread reaches the dialog only through queued calls on the
// dialog's own thread. Positions are absolute; the dialog ends itself at the range.
class CSearchProgressView : public ISearchProgressView {
public:
    explicit CSearchProgressView(CKSLanHandle* lan);
    ~CSearchProgressView() override;
    CSearchProgressView(const CSearchProgressView&) = delete;
    CSearchProgressView& operator=(const CSearchProgressView&) = delete;

    void SetProgressRange(int range) override;
    void SetProgressPos(int pos) override;
    void SetProgressText(const std::string& text) override;
    void Close() override;
    void RunModal() override;

    // True when the dialog ended because the user cancelled it.
    bool Cancelled() const { return m_cancelled; }
    CDlgProgress* Dialog() const { return m_dialog; }

private:
    QPointer<CDlgProgress> m_dialog;
    std::atomic<bool> m_closed{false};
    bool m_cancelled = false;
};
