/*
 * Counts done items against a total on a progress bar and posts its own close once the count
 * reaches the total. A 10 ms timer can cancel the dialog when no progress has come for longer than
 * the time-out. Completion goes through the posted message to OnMessage, cancelling goes through
 * reject, and IsCompleted tells the two apart.
 */
#include "DlgProgress.h"

#include "KSLanHandle.h"
#include "LocalClock.h"

#include <QProgressBar>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

CDlgProgress::CDlgProgress(QWidget* parent)
    : CDialogBase(kResourceId, parent), m_bar(new QProgressBar(this)) {
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setMinimumWidth(360);
    AddControl(m_bar, kProgressBar);
    (new QVBoxLayout(this))->addWidget(m_bar);
    // Starts the idle clock, so the time-out is counted from construction until the first progress
    // arrives.
    Touch();
}

void CDlgProgress::SetTotal(int total) {
    m_total = total;
    ShowProgress();
}

void CDlgProgress::SetTimeOut(uint32_t timeoutMs) {
    m_timeoutMs = timeoutMs;
    Touch();
}

void CDlgProgress::Step() {
    ++m_done;
    Touch();
    ShowProgress();
}

void CDlgProgress::SetPos(int count) {
    if (count == m_done)
        return;
    m_done = count;
    Touch();
    ShowProgress();
}

int CDlgProgress::Percent() const {
    return m_bar->value();
}

void CDlgProgress::Touch() {
    m_lastActivityMs = CLocalClock::MillisecondOfDay();
}

void CDlgProgress::ShowProgress() {
    if (m_total <= 0)
        return;
    // The 64-bit arithmetic avoids overflow; for example, 3 of 8 gives 37 percent.
    m_bar->setValue(static_cast<int>(std::clamp<int64_t>(int64_t(m_done) * 100 / m_total, 0, 100)));
    if (m_done >= m_total)
        PostMessage(WM_DIALOG_SETCLOSE, 0, 0);
}

void CDlgProgress::showEvent(QShowEvent* event) {
    if (LanHandle() && !LanHandle()->GetSoftTitle().empty())
        setWindowTitle(QString::fromStdString(LanHandle()->GetSoftTitle()));
    if (m_timerId == 0)
        m_timerId = startTimer(kTimerMs);
    CDialogBase::showEvent(event);
}

void CDlgProgress::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timerId)
        return CDialogBase::timerEvent(event);
    if (m_timeoutMs == 0)
        return;
    int64_t idle = int64_t(CLocalClock::MillisecondOfDay()) - m_lastActivityMs;
    // The clock restarts each day: with the last activity at 86,399,000 and now at 500, idle is
    // 500 − 86,399,000 + 86,400,000 = 1,500 ms.
    if (idle < 0)
        idle += CLocalClock::kMillisecondsPerDay;
    if (idle > m_timeoutMs)
        reject();
}

void CDlgProgress::reject() {
    // Without cancel allowed, both the time-out and a user's cancel are ignored and the dialog
    // stays open.
    if (!m_cancelAllowed)
        return;
    m_completed = false;
    CDialogBase::reject();
}

void CDlgProgress::OnMessage(uint32_t nMessage, uintptr_t, intptr_t) {
    if (nMessage != WM_DIALOG_SETCLOSE)
        return;
    m_completed = true;
    accept();
}
