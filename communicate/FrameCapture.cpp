/*
 * Keeps a bounded deque of frames under one mutex: Add stamps time and sequence and evicts the
 * oldest when full, Since returns copies of frames newer than a caller's last sequence number, and
 * Close empties it. m_open is atomic so IsOpen can answer without the lock.
 */
#include "FrameCapture.h"

#include <algorithm>
#include <chrono>

void CFrameCapture::Open(size_t nCapacity) {
    std::lock_guard lock(m_lock);
    // A capacity of 0 would make Add pop from an empty deque, so 1 is the floor.
    m_capacity = std::max<size_t>(nCapacity, 1);
    while (m_frames.size() > m_capacity)
        m_frames.pop_front();
    m_open.store(true, std::memory_order_relaxed);
}

void CFrameCapture::Close() {
    std::lock_guard lock(m_lock);
    m_open.store(false, std::memory_order_relaxed);
    // Swapping with an empty deque gives its storage back.
    std::deque<tagCapturedFrame>().swap(m_frames);
}

size_t CFrameCapture::Capacity() const {
    std::lock_guard lock(m_lock);
    return m_capacity;
}

void CFrameCapture::Add(tagCapturedFrame frame) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    frame.nTimeUs = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    std::lock_guard lock(m_lock);
    if (!m_open.load(std::memory_order_relaxed))
        return;
    frame.nSeq = ++m_seq;
    if (m_frames.size() >= m_capacity)
        m_frames.pop_front();
    m_frames.push_back(std::move(frame));
}

std::vector<tagCapturedFrame> CFrameCapture::Since(uint64_t nAfterSeq) const {
    std::lock_guard lock(m_lock);
    auto first = std::find_if(m_frames.begin(), m_frames.end(),
                              [&](const tagCapturedFrame& f) { return f.nSeq > nAfterSeq; });
    return std::vector<tagCapturedFrame>(first, m_frames.end());
}
