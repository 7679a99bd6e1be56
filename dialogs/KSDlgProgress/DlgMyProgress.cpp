/*
 * A modeless progress bar with no parent window. It shows a busy indicator until a range is set,
 * then shows the running total fed by SetProgressPos. It closes only through OnSetClose or the
 * close message, because user close requests are ignored and reject does nothing.
 */
#include "DlgMyProgress.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

CDlgMyProgress::CDlgMyProgress()
    : CDialogBase(kResourceId, nullptr), m_bar(new QProgressBar(this)) {
    m_bar->setMinimumWidth(360);
    // A range of 0..0 makes QProgressBar show a busy indicator instead of a percentage.
    m_bar->setRange(0, 0);
    AddControl(m_bar, kProgressBar);
    (new QVBoxLayout(this))->addWidget(m_bar);
}

bool CDlgMyProgress::Create() {
    setModal(false);
    show();
    return true;
}

void CDlgMyProgress::SetProgressRange(int range) {
    m_range = std::max(range, 0);
    m_total = 0;
    m_bar->setRange(0, m_range);
    m_bar->setValue(0);
}

void CDlgMyProgress::SetProgressPos(int k) {
    // Example: with range 100, two calls with 60 give a total of 120 while the bar shows 100.
    m_total += std::clamp(k, 0, m_range);
    // The bar cannot show more than its range; the total keeps counting.
    m_bar->setValue(std::min(m_total, m_range));
}

void CDlgMyProgress::SetProgressTitle(const QString& title) {
    setWindowTitle(title);
}

void CDlgMyProgress::OnSetClose() {
    // The flag must be set before close so that closeEvent lets this close through.
    m_closing = true;
    close();
}

void CDlgMyProgress::OnMessage(uint32_t nMessage, uintptr_t, intptr_t) {
    if (nMessage == WM_DIALOG_SETCLOSE)
        OnSetClose();
}

void CDlgMyProgress::closeEvent(QCloseEvent* event) {
    if (m_closing)
        event->accept();
    else
        event->ignore();
}
