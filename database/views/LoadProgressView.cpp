/*
 * Forwards the loader's range and position to the progress dialog through queued calls, and closes
 * it with a posted message.
 */
#include "LoadProgressView.h"

#include "DlgMyProgress.h"

#include "QueuedCall.h"

CLoadProgressView::CLoadProgressView(const QString& title) : m_dialog(new CDlgMyProgress) {
    m_dialog->SetProgressTitle(title);
}

CLoadProgressView::~CLoadProgressView() {
    // m_dialog is a QPointer, so if the dialog was already destroyed elsewhere the pointer is null
    // and the delete does nothing.
    delete m_dialog.data();
}

void CLoadProgressView::SetProgressRange(int range) {
    QueueOnDialog(m_dialog, [range](CDlgMyProgress& d) { d.SetProgressRange(range); });
}

void CLoadProgressView::SetProgressPos(int pos) {
    QueueOnDialog(m_dialog, [pos](CDlgMyProgress& d) { d.SetProgressPos(pos); });
}

void CLoadProgressView::Close() {
    m_dialog->PostMessage(WM_DIALOG_SETCLOSE, 0, 0);
}

void CLoadProgressView::RunModal() {
    m_dialog->setModal(true);
    m_dialog->exec();
}
