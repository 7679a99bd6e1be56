#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// The figures of one device's link at one moment, since its last reset.
struct tagLinkFigures {
    static constexpr int kExceptionCodes = 100; // 1 to 99; 0 unused

    uint64_t nSent = 0;     // requests handed to the link, retries included
    uint64_t nRetries = 0;  // sends that were a further attempt of the same task
    uint64_t nAccepted = 0; // answers that finished their task (exceptions excluded)
    uint64_t nTimeouts = 0; // result 100
    uint64_t nCrcErrors = 0;
    uint64_t nMismatches = 0;
    uint64_t nExceptions = 0; // exception answers (serial) or status bytes 1 to 99 (UDP)
    std::array<uint64_t, kExceptionCodes> nExceptionsByCode{};
    // Round trip of answered requests, microseconds; 0 while there is none.
    uint64_t nRttSamples = 0;
    uint64_t nRttLastUs = 0;
    uint64_t nRttMeanUs = 0;
    uint64_t nRttP50Us = 0;
    uint64_t nRttP95Us = 0;
    uint64_t nRttP99Us = 0;
    // Oscilloscope stream of the device.
    uint64_t nStreamPackets = 0;
    uint64_t nStreamLost = 0; // keys skipped in the packets' sequence
};

// Counters of one device on a link. The manager's threads only add with relaxed
// atomics, so they never wait; a reader takes a snapshot at any time. Reset keeps a
// baseline on the reader's side, so it never races with the writers.
class CLinkCounters {
public:
    // Round trips are kept in buckets of a quarter octave, up to about 4 minutes.
    static constexpr int kBucketsPerOctave = 4;
    static constexpr int kBuckets = 26 * kBucketsPerOctave;
    static constexpr uint64_t kRttOffsetUs = 4;

    void CountSent(bool bRetry);
    // An answer that finished the task with result byResult, after rttUs.
    void CountAnswer(uint8_t byResult, uint64_t rttUs);
    // An attempt that failed with result 100, 101 or 102.
    void CountFailure(uint8_t byResult);
    // An accepted stream packet with its sequence key (0 starts a new stream).
    void CountStreamPacket(uint32_t nKey);

    void Reset();
    tagLinkFigures Snapshot() const;

    // Lower bound in microseconds of a round-trip bucket, and the bucket of a time.
    static uint64_t BucketFloorUs(int bucket);
    static int BucketOf(uint64_t us);

private:
    struct tagRaw {
        tagLinkFigures figures;
        std::array<uint64_t, kBuckets> buckets{};
        uint64_t nRttSumUs = 0;
    };
    tagRaw Raw() const;
    static uint64_t Percentile(const std::array<uint64_t, kBuckets>& buckets, uint64_t total,
                               int percent);

    using Counter = std::atomic<uint64_t>;
    Counter m_sent{0}, m_retries{0}, m_accepted{0}, m_timeouts{0}, m_crc{0}, m_mismatches{0};
    std::array<Counter, tagLinkFigures::kExceptionCodes> m_exceptions{};
    Counter m_rttSamples{0}, m_rttSumUs{0}, m_rttLastUs{0};
    std::array<Counter, kBuckets> m_buckets{};
    Counter m_streamPackets{0}, m_streamLost{0};
    // Written by the stream thread alone: the last key seen, or none yet.
    std::atomic<bool> m_streamStarted{false};
    std::atomic<uint32_t> m_streamLastKey{0};

    mutable std::mutex m_baseLock; // readers only
    tagRaw m_base;
};
