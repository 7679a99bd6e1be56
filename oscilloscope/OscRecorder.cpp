/*
 * Cuts the stream into recording segments under a mutex. OnBlock opens a segment at the first key
 * it sees. Once a key lies length − 1 or more past the start, OnBlock hands the blocks up to the
 * previous key to the writer and opens the next segment at that key. Close flushes the open
 * segment up to a given key. The writer is called after the lock is released, so intake threads
 * calling OnBlock are not held while a file is written.
 */
#include "OscRecorder.h"

#include "OscDefine.h"

COscRecorder::COscRecorder(Writer writer) : m_writer(std::move(writer)) {}

// Switching off drops an open segment without writing it.
void COscRecorder::SetAuto(bool on) {
    m_auto = on;
    if (!on) {
        std::lock_guard lock(m_lock);
        m_open = false;
    }
}

// Kept as the single-precision sum of the file's sizes it stands for: 4 bytes per
// sample and channel against the 5 MiB of one ring.
uint32_t COscRecorder::SegmentLength(int channelsInUse) {
    // No channels in use: a fixed length. Otherwise n cancels: 20000 × 4 / (5120000 / 1048576) =
    // 20000 × 4 / 4.8828125 = 16384.
    if (channelsInUse <= 0)
        return 20000;
    const float n = static_cast<float>(channelsInUse);
    return static_cast<uint32_t>(20000.0f * (4.0f * n) / (n * 5120000.0f / 1048576.0f));
}

// Keys are widened to 64 bits before multiplying by the block size. When (endKey + 1) × 64 falls
// on a multiple of the ring size, the remainder is 0, so the last index wraps from −1 to the
// ring's last index.
tagOscSegment COscRecorder::MakeSegment(uint32_t startKey, uint32_t endKey) {
    tagOscSegment segment;
    segment.nStartKey = startKey;
    segment.nEndKey = endKey;
    segment.nFirstIndex =
        static_cast<int32_t>(uint64_t(startKey) * kOscBlockSamples % kOscRingSamples);
    segment.nLastIndex =
        static_cast<int32_t>((uint64_t(endKey) + 1) * kOscBlockSamples % kOscRingSamples) - 1;
    if (segment.nLastIndex < 0)
        segment.nLastIndex += kOscRingSamples;
    return segment;
}

void COscRecorder::Open(uint32_t nKey, int channelsInUse) {
    m_open = true;
    m_startKey = nKey;
    m_length = SegmentLength(channelsInUse);
    m_start = CLocalClock::Now();
}

void COscRecorder::OnBlock(uint32_t nKey, int channelsInUse) {
    if (!m_auto)
        return;
    std::unique_lock lock(m_lock);
    if (!m_open) {
        Open(nKey, channelsInUse);
        return;
    }
    // Blocks older than the segment (late packets) neither complete nor restart it.
    if (nKey < m_startKey || nKey - m_startKey < m_length - 1)
        return;
    // With start 0 and length 16384, key 16383 writes blocks 0 … 16382 and opens the next segment
    // at 16383, so segments neither overlap nor leave a gap.
    tagOscSegment segment = MakeSegment(m_startKey, nKey - 1);
    segment.start = m_start;
    Open(nKey, channelsInUse);
    lock.unlock();
    if (m_writer)
        m_writer(segment);
}

void COscRecorder::Close(uint32_t lastKey) {
    std::unique_lock lock(m_lock);
    // A lastKey before the start writes nothing and leaves the segment open.
    if (!m_open || lastKey < m_startKey)
        return;
    tagOscSegment segment = MakeSegment(m_startKey, lastKey);
    segment.start = m_start;
    m_open = false;
    lock.unlock();
    if (m_writer)
        m_writer(segment);
}

bool COscRecorder::IsOpen() const {
    std::lock_guard lock(m_lock);
    return m_open;
}
