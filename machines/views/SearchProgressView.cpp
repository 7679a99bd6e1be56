#include "SearchProgressView.h"

#include "DlgProgress.h"

#include <QMetaObject>

CSearchProgressView::CSearchProgressView(CKSLanHandle* lan) : m_dialog(new CDlgProgress) {
    m_dialog->SetLanHandlePoint(lan);
    m_dialog->SetCancelAllowed(true);
}

CSearchProgressView::~CSearchProgressView() {
    delete m_dialog.data();
}

void CSearchProgressView::SetProgressRange(int range) {
    QMetaObject::invokeMethod(
        m_dialog,
        [d = m_dialog, range] {
            if (d)
                d->SetTotal(range);
        },
        Qt::QueuedConnection);
}

void CSearchProgressView::SetProgressPos(int pos) {
    QMetaObject::invokeMethod(
        m_dialog,
        [d = m_dialog, pos] {
            if (d)
                d->SetPos(pos);
        },
        Qt::QueuedConnection);
}

// The dialog has no text line of its own; the title carries the search's state.
void CSearchProgressView::SetProgressText(const std::string& text) {
    QMetaObject::invokeMethod(
        m_dialog,
        [d = m_dialog, t = QString::fromStdString(text)] {
            if (d)
                d->setWindowTitle(t);
        },
        Qt::QueuedConnection);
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
