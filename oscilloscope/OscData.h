#pragma once

#include "OscDefine.h"
#include "OscMinMax.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

struct tagSignalTable;

// A display range of the trend's manual-range switch, in raw units.
struct tagOscRange {
    int32_t nMax = 0;
    int32_t nMin = 0;
};

// The oscilloscope's data: 20 channel records, one ring of samples per channel (and a
// spare one), the manual ranges and the comment of trend files.
//
// Threads: channels are set up on the user-interface thread while no stream runs; the
// stream callback then writes the rings and the channel's key and seen range without a
// lock (a reader may see a block half written, which only affects one frame).
class COscData {
public:
    static constexpr std::array<COLORREF, kOscChannels> kDefaultColors = {
        0x0000FF, 0xFF0000, 0x00FF00, 0x008080, 0x008000, 0xCED148, 0x00A5FF,
        0x13458B, 0x3C45FF, 0x00008B, 0x7FFF00, 0x800000, 0x8B008B, 0x82004B,
        0x3CCD9A, 0x0B86B8, 0xFF901E, 0x2D52A0, 0x00FF7F, 0x238E6B};

    // The process-wide store, made on first use and never freed.
    static COscData& Instance();

    // Every ring is allocated here, once, and filled with EMPTY_SAMPLE.
    COscData();
    COscData(const COscData&) = delete;
    COscData& operator=(const COscData&) = delete;

    tagOscChannel& Channel(int index) { return m_channels[index]; }
    const tagOscChannel& Channel(int index) const { return m_channels[index]; }
    // Ring 0 … 20 (kOscRingSamples samples each); null beyond.
    int32_t* Ring(int ring);
    const int32_t* Ring(int ring) const;

    // The min/max pyramid of a ring (0 … 20), and its upkeep: after a block the intake
    // stored (base: its first ring index), or after the whole ring was written.
    const COscMinMax& MinMax(int ring) const { return m_minMax[ring]; }
    void BlockWritten(int ring, int64_t base) {
        m_minMax[ring].BlockWritten(Ring(ring), base / kOscBlockSamples);
    }
    void RingWritten(int ring) { m_minMax[ring].Rebuild(Ring(ring)); }

    int UsedCount() const { return m_nUsed; }
    // Channels in use of the drive numbered driveNumber (1-based).
    int DriveChannelCount(int driveNumber) const;

    // Key of a signal in the key slots: drive number * 2^24 + bit number * 2^16 + row.
    static uint32_t SignalKey(int driveNumber, int bitNo, int row);
    bool HasSignalKey(uint32_t key) const;

    // Takes row `row` of the drive's signal table into use in channel `slot`, or in the
    // first free channel when slot is -1. A used slot is released first. Returns the
    // channel, or -1 for a row outside the table, a slot outside 0 … 19, no free channel
    // or no free key slot.
    int TakeSignal(const tagSignalTable& table, int row, const tagOscDrive& drive, int slot = -1);
    // Back to the start values; the ring is emptied.
    void ReleaseChannel(int index);
    void ReleaseAll();
    // Puts a channel read from a file into slot `index` (0 … 19) in use, with its key;
    // the slot is released first and keeps its ring. False for a slot outside 0 … 19.
    bool RestoreChannel(int index, const tagOscChannel& channel);
    // A channel read from a file takes from its signal table row (nSignal) what files do
    // not carry: the signal's name, scale, scaling type and row. What the file carried
    // (range, factor, radix, colour, pen, drive) stays. False for a free slot or a row
    // outside the table.
    bool AttachRow(int index, const tagSignalTable& table);
    // Empties every ring and forgets what the channels received (keys, seen range).
    void ResetSamples();

    tagOscRange& ManualRange(int index) { return m_manualRanges[index]; }
    const tagOscRange& ManualRange(int index) const { return m_manualRanges[index]; }

    const std::string& Comment() const { return m_comment; }
    // Kept to kOscCommentUnits UTF-16 units.
    void SetComment(const std::string& utf8);

private:
    void ResetChannel(int index);
    void FillFromRow(tagOscChannel& channel, const tagSignalEntry& row,
                     const tagOscDrive& drive) const;
    void TakeRated(tagOscChannel& channel, const tagSignalEntry& row,
                   const tagOscDrive& drive) const;
    void EmptyRing(int ring);

    std::unique_ptr<int32_t[]> m_rings;
    std::array<COscMinMax, kOscRings> m_minMax;
    std::array<tagOscChannel, kOscChannels> m_channels;
    std::array<uint32_t, kOscChannels> m_keys{}; // 0: free
    int32_t m_nUsed = 0;
    std::array<tagOscRange, kOscChannels> m_manualRanges{};
    std::string m_comment;
};
