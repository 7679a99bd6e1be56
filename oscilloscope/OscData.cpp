/*
 * Holds the oscilloscope's channels, their sample rings and the keys of the signals they show, in
 * one instance for the whole program. A channel is taken from a signal table row (TakeSignal),
 * refreshed from a table (AttachRow), restored from a saved copy or released; taking, restoring
 * and releasing change m_keys and m_nUsed with the channel, and releasing also empties its ring.
 * FillFromRow and TakeRated copy a row's columns and the drive's rated values into the channel.
 */
#include "OscData.h"

#include "DatabaseTypes.h"
#include "ModelData.h"
#include "Utf8Text.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Fixed-point divisor of each scaling type (types 0 … 6).
constexpr std::array<int32_t, 7> kUnitDivisors = {0, 4096, 4096, 16384, 16384, 32767, 2896};

bool UsesRatedValue(int32_t scaleType) {
    return scaleType == 2 || scaleType == 4 || scaleType == 5 || scaleType == 6;
}

} // namespace

COscData& COscData::Instance() {
    static COscData* instance = new COscData();
    return *instance;
}

// All rings share one allocation; ResetChannel points channel i at ring i.
COscData::COscData() : m_rings(new int32_t[size_t(kOscRings) * kOscRingSamples]) {
    for (int ring = 0; ring < kOscRings; ++ring)
        EmptyRing(ring);
    for (int i = 0; i < kOscChannels; ++i)
        ResetChannel(i);
}

int32_t* COscData::Ring(int ring) {
    if (ring < 0 || ring >= kOscRings)
        return nullptr;
    // Rings lie back to back, so ring 2 starts 2 × kOscRingSamples values in; an index out of
    // range gives null.
    return m_rings.get() + size_t(ring) * kOscRingSamples;
}

const int32_t* COscData::Ring(int ring) const {
    return const_cast<COscData*>(this)->Ring(ring);
}

void COscData::EmptyRing(int ring) {
    int32_t* p = Ring(ring);
    std::fill(p, p + kOscRingSamples, EMPTY_SAMPLE);
    m_minMax[ring].Clear();
}

void COscData::ResetChannel(int index) {
    tagOscChannel& channel = m_channels[index];
    channel = tagOscChannel{};
    channel.nOrder = index;
    channel.crColor = kDefaultColors[index];
    channel.pRing = Ring(index);
}

int COscData::DriveChannelCount(int driveNumber) const {
    return static_cast<int>(std::count_if(m_channels.begin(), m_channels.end(), [&](auto& c) {
        return c.bUsed && c.nDrive == driveNumber;
    }));
}

uint32_t COscData::SignalKey(int driveNumber, int bitNo, int row) {
    // The drive number fills the top 8 bits, the bit number the next 8 and the row the low 16:
    // drive 2, bit 3, row 5 give 0x02030005.
    return (uint32_t(driveNumber) << 24) + (uint32_t(bitNo & 0xFF) << 16) + uint32_t(row & 0xFFFF);
}

bool COscData::HasSignalKey(uint32_t key) const {
    // 0 marks a free entry in m_keys, so it never counts as a held key.
    return key != 0 && std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
}

int COscData::TakeSignal(const tagSignalTable& table, int row, const tagOscDrive& drive, int slot) {
    if (row < 0 || row >= static_cast<int>(table.entries.size()) || slot < -1 ||
        slot >= kOscChannels)
        return -1;
    // Slot -1 asks for the first unused channel; a given slot is first released, whatever it
    // showed.
    if (slot >= 0 && m_channels[slot].bUsed)
        ReleaseChannel(slot);
    if (slot < 0) {
        const auto free =
            std::find_if(m_channels.begin(), m_channels.end(), [](auto& c) { return !c.bUsed; });
        if (free == m_channels.end())
            return -1;
        slot = static_cast<int>(free - m_channels.begin());
    }
    // The take also fails when m_keys holds no 0 entry.
    const auto freeKey = std::find(m_keys.begin(), m_keys.end(), 0u);
    if (freeKey == m_keys.end())
        return -1;

    const tagSignalEntry& entry = table.entries[row];
    tagOscChannel& channel = m_channels[slot];
    FillFromRow(channel, entry, drive);
    channel.nSignal = row;
    channel.bUsed = 1;
    channel.bVisible = 1;
    *freeKey = SignalKey(channel.nDrive, channel.nBitNo, row);
    ++m_nUsed;
    return slot;
}

bool COscData::AttachRow(int index, const tagSignalTable& table) {
    if (index < 0 || index >= kOscChannels || !m_channels[index].bUsed)
        return false;
    tagOscChannel& channel = m_channels[index];
    if (channel.nSignal < 0 || channel.nSignal >= static_cast<int>(table.entries.size()))
        return false;
    const tagOscChannel kept = channel;
    tagOscDrive drive;
    // The drive is rebuilt from the channel's own fields; the position is nDrive minus 1 because
    // FillFromRow adds 1 back.
    drive.nPosition = kept.nDrive - 1;
    drive.model = kept.szModel;
    drive.subType = kept.szSubType;
    drive.nLinkKind = kept.nLinkKind;
    FillFromRow(channel, table.entries[static_cast<size_t>(kept.nSignal)], drive);
    // The display range, radix, alt map, bit number, address and factor the channel had are put
    // back over the row's values; with nBitNo, nDrive and nSignal unchanged, the key
    // ReleaseChannel recomputes stays equal to the stored one.
    channel.nShowMax = kept.nShowMax;
    channel.nShowMin = kept.nShowMin;
    channel.nRadix = kept.nRadix;
    channel.nAltMap = kept.nAltMap;
    channel.nBitNo = kept.nBitNo;
    channel.nAddr = kept.nAddr;
    channel.fFactor = kept.fFactor;
    return true;
}

// Which column of a signal row feeds which channel field: value A is the signal's
// address, B its scale (the field after it its radix), C its bit number, D and E the
// display maximum and minimum, the flag its bit kind, F its place in the drive's
// configuration block and G the precision reference of the scaled types.
void COscData::FillFromRow(tagOscChannel& channel, const tagSignalEntry& row,
                           const tagOscDrive& drive) const {
    channel.nShowMax = row.nValueD;
    channel.nShowMin = row.nValueE;
    channel.nBitKind = row.nFlag;
    channel.nDecimal = static_cast<int16_t>(row.wValueB);
    // Only a tail value of 16 gives hexadecimal; every other value gives 10.
    channel.nRadix = static_cast<int16_t>(row.wValueBTail == 16 ? 16 : 10);
    channel.nAddr = row.nValueA;
    channel.nCfgAddr = row.nValueF;
    channel.nScaleType = row.nType;
    channel.nAttrA = row.nNumber;
    channel.nBitNo = row.wValueC;
    channel.pRow = &row;
    channel.nDrive = drive.nPosition + 1;
    channel.szModel = TruncateUtf16Units(drive.model, kOscModelUnits);
    channel.szSubType = TruncateUtf16Units(drive.subType, kOscModelUnits);
    channel.nLinkKind = drive.nLinkKind;
    channel.szSource = TruncateUtf16Units(row.name, kOscSourceUnits);
    // Types 1 and 3 take the row's factor, types 2, 4, 5 and 6 the rated values; other types keep
    // the channel's factor and precision reference as they were.
    if (row.nType == 1 || row.nType == 3) {
        channel.fFactor = row.fFactor;
        channel.nPrecisionRef = row.nValueG;
    } else if (UsesRatedValue(row.nType)) {
        TakeRated(channel, row, drive);
        channel.nPrecisionRef = row.nValueG;
    }
    if (row.nType >= 0 && row.nType < static_cast<int>(kUnitDivisors.size()))
        channel.nUnitDivisor = kUnitDivisors[row.nType];
}

void COscData::TakeRated(tagOscChannel& channel, const tagSignalEntry& row,
                         const tagOscDrive& drive) const {
    const size_t terms = std::min(row.terms.size(), size_t(kOscRatedRefs));
    for (size_t k = 0; k < terms; ++k) {
        const tagSignalTerm& term = row.terms[k];
        // The code holds the parameter group in its high 16 bits and the number in the low 16:
        // code 0x00020007 asks ratedWord for 207.
        const int group = term.nCode >> 16;
        const int number = term.nCode & 0xFFFF;
        channel.pRated[k] = drive.ratedWord ? drive.ratedWord(group * 100 + number) : nullptr;
        const tagParameter* parameter =
            drive.pData ? drive.pData->Parameter(group, number) : nullptr;
        // Without the parameter the divisor is 1; otherwise it is the magnitude of its scale, so a
        // negative scale still gives a positive divisor.
        channel.nRatedDivisor[k] = parameter ? std::abs(parameter->nScale) : 1;
        channel.fRatedMul[k] = term.fFactor;
        channel.bRatedMul[k] = term.bHasFactor ? 1 : 0;
    }
}

void COscData::ReleaseChannel(int index) {
    if (index < 0 || index >= kOscChannels)
        return;
    tagOscChannel& channel = m_channels[index];
    if (channel.bUsed) {
        // The key is recomputed from the channel's fields, so these must still be the ones it was
        // stored with.
        const uint32_t key = SignalKey(channel.nDrive, channel.nBitNo, channel.nSignal);
        const auto slot = std::find(m_keys.begin(), m_keys.end(), key);
        if (slot != m_keys.end())
            *slot = 0;
        // The count drops only for a used channel, while resetting and emptying the ring happen
        // for any index in range.
        --m_nUsed;
    }
    ResetChannel(index);
    EmptyRing(index);
}

void COscData::ReleaseAll() {
    for (int i = 0; i < kOscChannels; ++i)
        ReleaseChannel(i);
}

bool COscData::RestoreChannel(int index, const tagOscChannel& channel) {
    if (index < 0 || index >= kOscChannels)
        return false;
    ReleaseChannel(index);
    tagOscChannel& slot = m_channels[index];
    slot = channel;
    // The saved copy's ring pointer is replaced by this slot's own ring, which the release has
    // just emptied.
    slot.pRing = Ring(index);
    slot.bUsed = 1;
    const auto freeKey = std::find(m_keys.begin(), m_keys.end(), 0u);
    if (freeKey != m_keys.end())
        *freeKey = SignalKey(slot.nDrive, slot.nBitNo, slot.nSignal);
    ++m_nUsed;
    return true;
}

void COscData::ResetSamples() {
    for (int ring = 0; ring < kOscRings; ++ring)
        EmptyRing(ring);
    // Samples and what was seen of them are cleared, while channel assignments and keys stay.
    for (tagOscChannel& channel : m_channels) {
        channel.nLastKey = 0;
        channel.bHasData = 0;
        channel.nSeenMax = 0;
        channel.nSeenMin = 0;
    }
}

void COscData::SetComment(const std::string& utf8) {
    m_comment = TruncateUtf16Units(utf8, kOscCommentUnits);
}
