/*
 * Takes stream packets of 64-sample blocks into the channel rings. In device-driven mode,
 * OnStreamPacket hands key-0 packets to OnConfigPacket, which assigns channels from the blocks'
 * tags before storing them. Packets arriving while the intake is neither device-driven nor running
 * are dropped. Append, under m_appendLock, drops stale keys and places each block at key * 64
 * modulo the ring size, turning each word into a sample by the channel's kind. It then advances
 * the trend to the lowest key every live channel has reached.
 */
#include "OscIntake.h"

#include "DatabaseTypes.h"
#include "MessageTarget.h"
#include "OscData.h"
#include "OscRecorder.h"
#include "TrendState.h"

#include <algorithm>

namespace {

int32_t WordSample(const tagOscChannel& channel, uint16_t word) {
    // A negative nDecimal reads the word as signed: 0xFFFF gives -1 instead of 65535.
    return channel.nDecimal < 0 ? int32_t(int16_t(word)) : int32_t(word);
}

int32_t BitSample(const tagOscChannel& channel, uint16_t word) {
    // Masking with 15 keeps the shift inside the 16-bit word, and the sample is 0 or 1.
    return (word >> (channel.nBitNo & 15)) & 1;
}

// Stores 64 samples at base … base + 63 and widens the channel's seen range; the first
// block of a channel starts the range.
template <typename Sample>
void StoreSamples(COscData& data, int index, int64_t base, const tagEthernetOscilloBody& block,
                  Sample sample) {
    tagOscChannel& channel = data.Channel(index);
    if (!channel.bHasData) {
        // Seeding from the first sample rather than 0 keeps a signal moving between 200 and 300
        // from showing a range down to 0.
        channel.nSeenMax = channel.nSeenMin = sample(channel, block.wSample[0]);
        channel.bHasData = 1;
    }
    // base is a multiple of 64 below kOscRingSamples, which is itself a multiple of 64, so the 64
    // samples never run past the ring's end.
    int32_t* out = channel.pRing + base;
    for (int j = 0; j < kOscBlockSamples; ++j) {
        const int32_t v = sample(channel, block.wSample[j]);
        out[j] = v;
        channel.nSeenMax = std::max(channel.nSeenMax, v);
        channel.nSeenMin = std::min(channel.nSeenMin, v);
    }
    // Updates the ring's min/max pyramid for this block.
    data.BlockWritten(index, base);
}

} // namespace

COscIntake::COscIntake(COscData& data, CTrendState& trend, IMessageTarget* pTarget)
    : m_data(data), m_trend(trend), m_pTarget(pTarget) {}

void COscIntake::SetConnectedProbe(std::function<bool(int driveNumber)> probe) {
    m_connected = std::move(probe);
}

tagOscPacketResult COscIntake::OnStreamPacket(const tagOscStreamDrive& source, uint16_t nBlocks,
                                              uint32_t nKey, const tagEthernetOscilloBody* pFirst) {
    tagOscPacketResult result;
    if (!pFirst)
        return result;
    if (m_deviceDriven && nKey == 0)
        return OnConfigPacket(source, nBlocks, pFirst);
    // With the intake neither device-driven nor running, the packet is dropped and nothing is
    // counted.
    if (!m_deviceDriven && !m_running)
        return result;
    for (uint16_t b = 0; b < nBlocks; ++b)
        if (Append(nKey, int(pFirst[b].wChannel) - 1, pFirst[b]))
            ++result.nTaken;
    result.bRefreshPanes = m_deviceDriven && nKey >= 4;
    return result;
}

tagOscPacketResult COscIntake::OnConfigPacket(const tagOscStreamDrive& source, uint16_t nBlocks,
                                              const tagEthernetOscilloBody* pFirst) {
    tagOscPacketResult result;
    result.bConfig = true;
    // The first pass flags wrong data for the whole packet; the second stops at the first bad
    // block, keeping the blocks already stored.
    for (uint16_t b = 0; b < nBlocks; ++b)
        if (!TagInBounds(source, pFirst[b].wTag))
            result.bWrongData = true;
    for (uint16_t b = 0; b < nBlocks; ++b) {
        const tagEthernetOscilloBody& block = pFirst[b];
        const int channel = int(block.wChannel) - 1;
        if (channel < 0 || channel >= kOscChannels) {
            result.error = enOscPacketError::ChannelOutOfRange;
            break;
        }
        if (!TagInBounds(source, block.wTag)) {
            result.error = enOscPacketError::TagOutOfBounds;
            break;
        }
        const tagOscChannel& current = m_data.Channel(channel);
        // A channel already holding this drive's row is kept, so its ring and range stay;
        // otherwise TakeSignal releases the slot and takes the row, and a block whose row it
        // refuses is skipped.
        const bool same = current.bUsed && current.nDrive == source.drive.nPosition + 1 &&
                          current.nSignal == block.wTag;
        if (!same && m_data.TakeSignal(*source.pSignals, block.wTag, source.drive, channel) < 0)
            continue;
        if (Append(0, channel, block))
            ++result.nTaken;
    }
    // The last message parameter carries the number of blocks stored.
    if (m_pTarget)
        m_pTarget->PostMessage(WM_OSC_CHANNELS_CONFIGURED, 0, result.nTaken);
    return result;
}

// Tags index the drive's signal table; every row of it is an oscilloscope row.
bool COscIntake::TagInBounds(const tagOscStreamDrive& source, uint16_t wTag) const {
    return source.pSignals && wTag < source.pSignals->entries.size();
}

bool COscIntake::Append(uint32_t nKey, int channel, const tagEthernetOscilloBody& block) {
    // m_removing is read before the lock is taken; blocks for a channel out of range or not in use
    // are dropped and not counted.
    if (m_removing || channel < 0 || channel >= kOscChannels)
        return false;
    std::lock_guard lock(m_appendLock);
    tagOscChannel& c = m_data.Channel(channel);
    if (!c.bUsed)
        return false;
    // The recorder is told of every block of a channel in use, including stale ones refused below.
    if (m_recorder)
        m_recorder->OnBlock(nKey, m_data.UsedCount());
    // An older key is dropped, while an equal key is stored again over the same place.
    if (nKey < c.nLastKey)
        return false;
    c.nLastKey = nKey;
    // The 64-bit product cannot overflow. Example: key 20001 gives 1280064 % 1280000 = 64, so the
    // ring wraps every 20000 keys.
    const int64_t base = (int64_t(nKey) * kOscBlockSamples) % kOscRingSamples;
    // In device-driven mode a bit channel stores its own block; otherwise the word feeds every bit
    // channel of the same drive and address.
    if (c.nBitKind == 0)
        StoreSamples(m_data, channel, base, block, WordSample);
    else if (m_deviceDriven)
        StoreSamples(m_data, channel, base, block, BitSample);
    else
        StoreBits(channel, nKey, base, block);
    AdvanceTrend(nKey);
    return true;
}

// A polled or streamed word carries every bit signal of its drive at that address.
void COscIntake::StoreBits(int channel, uint32_t nKey, int64_t base,
                           const tagEthernetOscilloBody& block) {
    const tagOscChannel& own = m_data.Channel(channel);
    for (int i = 0; i < kOscChannels; ++i) {
        tagOscChannel& c = m_data.Channel(i);
        const bool shares =
            c.bUsed && c.nBitKind != 0 && c.nDrive == own.nDrive && c.nAddr == own.nAddr;
        // The delivering channel is always stored; other channels sharing the word are skipped
        // when they are already past this key.
        if (!shares || (i != channel && c.nLastKey > nKey))
            continue;
        c.nLastKey = nKey;
        StoreSamples(m_data, i, base, block, BitSample);
    }
}

// The display advances only as far as every channel still receiving has delivered; a
// channel more than kHoldBackKeys behind has stopped and no longer holds it back.
void COscIntake::AdvanceTrend(uint32_t nKey) {
    bool found = false;
    uint32_t common = nKey;
    for (int i = 0; i < kOscChannels; ++i) {
        const tagOscChannel& c = m_data.Channel(i);
        // Channels of a drive the probe reports disconnected do not hold the display back.
        if (!c.bUsed || (m_connected && !m_connected(c.nDrive)))
            continue;
        if (c.nLastKey < nKey && nKey - c.nLastKey > kHoldBackKeys)
            continue;
        // common ends as the lowest last key among the remaining channels: last keys 50, 48 and 52
        // advance the trend to 48.
        common = found ? std::min(common, c.nLastKey) : c.nLastKey;
        found = true;
    }
    // With no channel left to count, the trend stays where it is.
    if (found)
        m_trend.Advance(common);
}
