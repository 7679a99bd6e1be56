#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// What became of a captured frame.
enum class enFrameVerdict : uint8_t {
    Request,   // sent to the device
    Accepted,  // the answer finished its task
    Exception, // exception answer (serial) or status byte 1 to 99 (UDP): byResult
    CrcError,  // checksum error: the attempt failed
    Mismatch,  // answer does not match the request: the attempt failed
    Timeout,   // no (complete) answer in time; bytes holds what had arrived
    Ignored,   // received but not an answer to the request in flight
};

struct tagCapturedFrame {
    uint64_t nSeq = 0;   // rises by one per frame kept, over the capture's life
    int64_t nTimeUs = 0; // microseconds since the epoch (system clock)
    bool bSent = false;
    uint32_t nDevAddr = 0; // addressed device, or the sender of a UDP datagram
    enFrameVerdict enVerdict = enFrameVerdict::Request;
    uint8_t byResult = 0;
    std::vector<uint8_t> bytes;
};

// The last frames of one link, kept while someone watches. Closed, it holds nothing
// and the link's threads pay one relaxed load per frame to find that out.
class CFrameCapture {
public:
    static constexpr size_t kDefaultCapacity = 1000;

    // Starts keeping the last nCapacity frames (at least 1); open already, it only
    // changes how many, dropping the oldest.
    void Open(size_t nCapacity = kDefaultCapacity);
    // Stops and frees what it held.
    void Close();
    bool IsOpen() const { return m_open.load(std::memory_order_relaxed); }
    size_t Capacity() const;

    // Keeps a frame when open (time and sequence number are set here).
    void Add(tagCapturedFrame frame);
    // The frames kept with a sequence number above nAfterSeq, oldest first.
    std::vector<tagCapturedFrame> Since(uint64_t nAfterSeq) const;

private:
    std::atomic<bool> m_open{false};
    mutable std::mutex m_lock;
    size_t m_capacity = kDefaultCapacity;
    uint64_t m_seq = 0;
    std::deque<tagCapturedFrame> m_frames;
};
