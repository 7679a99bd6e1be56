#include "SearchProgressView.h"

#include "DlgProgress.h"

#include "QueuedCall.h"

CSearchProgressView::CSearchProgressView(CKSLanHandle* lan) : m_dialog(new CDlgProgress) {
    m_dialog->SetLanHandlePoint(lan);
    m_dialog->SetCancelAllowed(true);
}

CSearchProgressView::~CSearchProgressView() {
    delete m_dialog.data();
}

void CSearchProgressView::SetProgressRange(int range) {
    QueueOnDialog(m_dialog, [range](CDlgProgress& d) { d.SetTotal(range); });
}

void CSearchProgressView::SetProgressPos(int pos) {
    QueueOnDialog(m_dialog, [pos](CDlgProgress& d) { d.SetPos(pos); });
}

// The dialog has no text line of its own; the title carries the search's state.
void CSearchProgressView::SetProgressText(const std::string& text) {
    QueueOnDialog(m_dialog,
                  [t = QString::fromStdString(text)](CDlgProgress& d) { d.setWindowTitle(t); });
}

void CSearchProgressView::Close() {
    m_closed = true;
    m_dialog->PostMessage(WM_DIALOG_SETCLOSE, 0, 0);
}

void CSearchProgressView::RunModal() {
    // A search that ended before the dialog runs would otherwise leave it open.
    if (m_closed)
        return;
    m_dialog->setModal(true);
    m_dialog->exec();
    m_cancelled = !m_dialog->IsCompleted();
}
