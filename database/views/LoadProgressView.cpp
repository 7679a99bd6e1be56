#include "LoadProgressView.h"

#include "DlgMyProgress.h"

#include <QMetaObject>

CLoadProgressView::CLoadProgressView(const QString& title) : m_dialog(new CDlgMyProgress) {
    m_dialog->SetProgressTitle(title);
}

CLoadProgressView::~CLoadProgressView() {
    delete m_dialog.data();
}

void CLoadProgressView::SetProgressRange(int range) {
    QMetaObject::invokeMethod(
        m_dialog,
        [d = m_dialog, range] {
            if (d)
                d->SetProgressRange(range);
        },
        Qt::QueuedConnection);
}

void CLoadProgressView::SetProgressPos(int pos) {
    QMetaObject::invokeMethod(
        m_dialog,
        [d = m_dialog, pos] {
            if (d)
                d->SetProgressPos(pos);
        },
        Qt::QueuedConnection);
}

void CLoadProgressView::Close() {
    m_dialog->PostMessage(WM_DIALOG_SETCLOSE, 0, 0);
}

void CLoadProgressView::RunModal() {
    m_dialog->setModal(true);
    m_dialog->exec();
}
