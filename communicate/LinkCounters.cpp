/*
 * Counts one device's link events in relaxed atomics and turns them into figures on demand: Raw
 * loads every counter, Reset stores such a load as the baseline, and Snapshot subtracts the
 * baseline and derives the round-trip mean and percentiles from a quarter-octave histogram. Only
 * the baseline takes the mutex, so counting never blocks.
 */
#include "LinkCounters.h"

#include <bit>

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

void Add(std::atomic<uint64_t>& counter, uint64_t n = 1) {
    counter.fetch_add(n, kRelaxed);
}

} // namespace

void CLinkCounters::CountSent(bool bRetry) {
    Add(m_sent);
    if (bRetry)
        Add(m_retries);
}

void CLinkCounters::CountAnswer(uint8_t byResult, uint64_t rttUs) {
    // Results 1 to 99 count as exceptions by code; 0 and anything from 100 up count as accepted.
    if (byResult > 0 && byResult < tagLinkFigures::kExceptionCodes)
        Add(m_exceptions[byResult]);
    else
        Add(m_accepted);
    Add(m_buckets[BucketOf(rttUs)]);
    Add(m_rttSumUs, rttUs);
    m_rttLastUs.store(rttUs, kRelaxed);
    // Last, so a reader that sees the sample also sees its time in the sum.
    m_rttSamples.fetch_add(1, std::memory_order_release);
}

void CLinkCounters::CountFailure(uint8_t byResult) {
    // Anything but 100 or 101 counts as a mismatch.
    switch (byResult) {
    case 100:
        Add(m_timeouts);
        break;
    case 101:
        Add(m_crc);
        break;
    default:
        Add(m_mismatches);
        break;
    }
}

void CLinkCounters::CountStreamPacket(uint32_t nKey) {
    Add(m_streamPackets);
    // Keys that jump ahead count as lost: last 5 and key 9 add 3. The last + 1 != 0 test stops a
    // last key at the 32-bit maximum from wrapping into a false loss.
    const uint32_t last = m_streamLastKey.load(kRelaxed);
    // Key 0 is a stream's set-up packet; a key not above the last one starts a new stream.
    if (m_streamStarted.load(kRelaxed) && nKey > last + 1 && last + 1 != 0)
        Add(m_streamLost, nKey - last - 1);
    m_streamLastKey.store(nKey, kRelaxed);
    m_streamStarted.store(true, kRelaxed);
}

CLinkCounters::tagRaw CLinkCounters::Raw() const {
    tagRaw raw;
    tagLinkFigures& f = raw.figures;
    // Acquire pairs with the release in CountAnswer, so the sum loaded after it covers at least
    // these samples.
    f.nRttSamples = m_rttSamples.load(std::memory_order_acquire);
    f.nRttLastUs = m_rttLastUs.load(kRelaxed);
    raw.nRttSumUs = m_rttSumUs.load(kRelaxed);
    for (int b = 0; b < kBuckets; ++b)
        raw.buckets[b] = m_buckets[b].load(kRelaxed);
    f.nSent = m_sent.load(kRelaxed);
    f.nRetries = m_retries.load(kRelaxed);
    f.nAccepted = m_accepted.load(kRelaxed);
    f.nTimeouts = m_timeouts.load(kRelaxed);
    f.nCrcErrors = m_crc.load(kRelaxed);
    f.nMismatches = m_mismatches.load(kRelaxed);
    for (int c = 1; c < tagLinkFigures::kExceptionCodes; ++c) {
        f.nExceptionsByCode[c] = m_exceptions[c].load(kRelaxed);
        f.nExceptions += f.nExceptionsByCode[c];
    }
    f.nStreamPackets = m_streamPackets.load(kRelaxed);
    f.nStreamLost = m_streamLost.load(kRelaxed);
    return raw;
}

void CLinkCounters::Reset() {
    // The counters are read before the lock is taken, so writers never wait; counts added
    // meanwhile show in the next snapshot.
    tagRaw raw = Raw();
    std::lock_guard lock(m_baseLock);
    m_base = raw;
}

tagLinkFigures CLinkCounters::Snapshot() const {
    const tagRaw raw = Raw();
    tagRaw base;
    {
        std::lock_guard lock(m_baseLock);
        base = m_base;
    }
    tagLinkFigures f = raw.figures;
    const tagLinkFigures& b = base.figures;
    f.nSent -= b.nSent;
    f.nRetries -= b.nRetries;
    f.nAccepted -= b.nAccepted;
    f.nTimeouts -= b.nTimeouts;
    f.nCrcErrors -= b.nCrcErrors;
    f.nMismatches -= b.nMismatches;
    f.nExceptions -= b.nExceptions;
    for (int c = 0; c < tagLinkFigures::kExceptionCodes; ++c)
        f.nExceptionsByCode[c] -= b.nExceptionsByCode[c];
    f.nStreamPackets -= b.nStreamPackets;
    f.nStreamLost -= b.nStreamLost;
    f.nRttSamples -= b.nRttSamples;
    // With no samples since the reset, the round-trip figures stay 0 and nothing is divided by
    // zero.
    if (f.nRttSamples == 0) {
        f.nRttLastUs = 0;
        return f;
    }
    // Mean over the samples since the baseline: 3 samples totalling 1500 µs give 500.
    f.nRttMeanUs = (raw.nRttSumUs - base.nRttSumUs) / f.nRttSamples;
    std::array<uint64_t, kBuckets> buckets{};
    uint64_t total = 0;
    for (int i = 0; i < kBuckets; ++i) {
        buckets[i] = raw.buckets[i] - base.buckets[i];
        total += buckets[i];
    }
    f.nRttP50Us = Percentile(buckets, total, 50);
    f.nRttP95Us = Percentile(buckets, total, 95);
    f.nRttP99Us = Percentile(buckets, total, 99);
    return f;
}

// The upper edge of the bucket that holds the given share of the samples.
uint64_t CLinkCounters::Percentile(const std::array<uint64_t, kBuckets>& buckets, uint64_t total,
                                   int percent) {
    if (total == 0)
        return 0;
    // The rank rounds up: of 10 samples, p95 needs the 10th and p50 the 5th.
    const uint64_t rank = (total * static_cast<uint64_t>(percent) + 99) / 100;
    uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += buckets[b];
        if (seen >= rank)
            return BucketFloorUs(b + 1);
    }
    return BucketFloorUs(kBuckets);
}

// Buckets split each octave of (time + 4 µs) in four, so the shortest times get
// buckets of 1 µs and every bucket's lower bound is a whole microsecond.
uint64_t CLinkCounters::BucketFloorUs(int bucket) {
    // Bucket 9 is octave 2, step 1: (4 + 1) << 2 minus 4 gives 16 µs.
    const int octave = bucket / kBucketsPerOctave;
    const uint64_t step = static_cast<uint64_t>(bucket % kBucketsPerOctave);
    return ((kBucketsPerOctave + step) << octave) - kRttOffsetUs;
}

int CLinkCounters::BucketOf(uint64_t us) {
    // The offset keeps bit_width at 3 or more, so the octave is never negative; step is the two
    // bits under the leading one. 12 µs becomes 16, octave 2, step 0, bucket 8, whose floor is 12.
    const uint64_t shifted = us + kRttOffsetUs;
    const int octave = std::bit_width(shifted) - 3;
    const uint64_t step = (shifted >> octave) & 3;
    const int bucket = octave * kBucketsPerOctave + static_cast<int>(step);
    return bucket < kBuckets ? bucket : kBuckets - 1;
}
