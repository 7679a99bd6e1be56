#pragma once

#include "LocalClock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// One recording segment: the blocks from nStartKey to nEndKey (both included), which
// lie in the rings from nFirstIndex to nLastIndex (both included; first > last when the
// segment wraps around the ring's end).
struct tagOscSegment {
    uint32_t nStartKey = 0;
    uint32_t nEndKey = 0;
    int32_t nFirstIndex = 0;
    int32_t nLastIndex = 0;
    tagLocalTime start{}; // local time the segment was opened
};

// Automatic recording: while on, the stream is cut into segments of SegmentLength
// blocks, each handed to the writer (a new trend file) as soon as it is complete;
// consecutive segments cover the stream without gap or overlap.
//
// Threads: OnBlock runs on the intake's threads, the rest on the user-interface thread.
class COscRecorder {
public:
    using Writer = std::function<void(const tagOscSegment&)>;

    explicit COscRecorder(Writer writer);

    void SetAuto(bool on);
    bool Auto() const { return m_auto; }
    // Blocks per segment with n channels in use (16384 for any n >= 1, 20000 for none).
    static uint32_t SegmentLength(int channelsInUse);

    // A block of key K arrives (before it is stored): opens a segment at K, or writes the
    // open one when K completes it and opens the next at K.
    void OnBlock(uint32_t nKey, int channelsInUse);
    // Acquisition stopped after block lastKey: the open segment is written up to it.
    void Close(uint32_t lastKey);
    bool IsOpen() const;

    // The ring indexes of blocks startKey … endKey.
    static tagOscSegment MakeSegment(uint32_t startKey, uint32_t endKey);

private:
    void Open(uint32_t nKey, int channelsInUse);

    const Writer m_writer;
    std::atomic<bool> m_auto{false};
    mutable std::mutex m_lock;
    bool m_open = false;
    uint32_t m_startKey = 0;
    uint32_t m_length = 0;
    tagLocalTime m_start{};
};
