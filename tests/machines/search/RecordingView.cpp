/*
 * Test double for the search progress view. Each setter stores its value under one mutex. RunModal
 * blocks on a condition variable until Close or Cancel sets a flag, or until kModalLimit passes,
 * and then sets m_modalOver. From then on Record counts every setter and Close call, so a test can
 * tell whether the search kept using the view after the modal wait ended.
 */
#include "RecordingView.h"

void CRecordingView::Record() {
    if (m_modalOver)
        ++m_callsAfterModal;
}

void CRecordingView::SetProgressRange(int range) {
    std::lock_guard lock(m_mutex);
    Record();
    m_range = range;
}

void CRecordingView::SetProgressPos(int pos) {
    std::lock_guard lock(m_mutex);
    Record();
    m_positions.push_back(pos);
}

void CRecordingView::SetProgressText(const std::string& text) {
    std::lock_guard lock(m_mutex);
    Record();
    m_texts.push_back(text);
}

void CRecordingView::Close() {
    {
        std::lock_guard lock(m_mutex);
        Record();
        m_closed = true;
    }
    // Notifying after the lock is released lets the woken RunModal take the mutex at once.
    m_cond.notify_all();
}

// Cancel skips Record, so the test's own cancel is never counted as a late call.
void CRecordingView::Cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_cond.notify_all();
}

void CRecordingView::RunModal() {
    std::unique_lock lock(m_mutex);
    ++m_modalRuns;
    // The predicate is checked before waiting, so a Close or Cancel that came before RunModal
    // makes it return at once.
    m_cond.wait_for(lock, kModalLimit, [&] { return m_closed || m_cancelled; });
    m_modalOver = true;
}

int CRecordingView::Range() const {
    std::lock_guard lock(m_mutex);
    return m_range;
}

std::vector<int> CRecordingView::Positions() const {
    std::lock_guard lock(m_mutex);
    return m_positions;
}

std::vector<std::string> CRecordingView::Texts() const {
    std::lock_guard lock(m_mutex);
    return m_texts;
}

bool CRecordingView::ClosedBySearch() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

int CRecordingView::ModalRuns() const {
    std::lock_guard lock(m_mutex);
    return m_modalRuns;
}

int CRecordingView::CallsAfterModal() const {
    std::lock_guard lock(m_mutex);
    return m_callsAfterModal;
}
