/*
 * Tracks the fault register of one drive from its machine-list record. The constructor and
 * SetLinkKind turn columns of the record into a fault register address, a word count, a record
 * register and a record count. Observe is then fed each read of the register and keeps at most one
 * pending fault under m_mutex, which PendingFault, FaultRecord and RefusedRecord read back.
 * AlarmHandleRecord separately compares the alarm bits of each read with those of the previous
 * read. VX7100 and eVARG give bit words, other models a code in the first word, and SetLinkKind
 * must run again when the link kind changes because the addresses depend on it.
 */
#include "FaultWatch.h"

#include "ModelData.h"

#include <algorithm>

namespace {

// Machine list columns (values[] holds columns 1 to 14).
constexpr size_t kColNoFault = 7;       // column 8
// Models without bit words pack this column as group * 256 + position; bit-mapped models hold the
// register address itself.
constexpr size_t kColFaultRegister = 8; // column 9
// Packed as group * 100 + position for VX7100 and group * 256 + position for models without bit
// words; eVARG holds the register address itself.
constexpr size_t kColRecordFirst = 9;   // column 10
// Clamped so that the parameters fit after m_parameterStart within kMaxTipItems values.
constexpr size_t kColRecordCount = 10;  // column 11
// Read only for bit-mapped models and clamped to 1 to 6 words.
constexpr size_t kColFaultWords = 11;   // column 12

// Gives -1 without model data, and a negative record address makes SetLinkKind read no parameters.
int32_t AddressOf(const CModelData* data, int group, int position, int linkKind) {
    return data ? data->ParameterAddress(group, position, linkKind) : -1;
}

// Entry e is bit e % 16 of word e / 16, so entry 37 is bit 5 of word 2. A negative entry or one
// past the last word counts as clear, which lets callers ask beyond count.
bool IsBitSet(const uint16_t* words, uint32_t count, int32_t entry) {
    const auto word = static_cast<uint32_t>(entry / 16);
    return entry >= 0 && word < count && (words[word] & (1u << (entry % 16))) != 0;
}

// Sixteen consecutive entries as one word, bit n being entry first + n.
int32_t EntryBits(const uint16_t* words, uint32_t count, int32_t first) {
    // Entries past the words read add no bits, so a short read yields a value that is partly or
    // wholly zero.
    int32_t bits = 0;
    for (int n = 0; n < 16; ++n)
        if (IsBitSet(words, count, first + n))
            bits |= 1 << n;
    return bits;
}

} // namespace

// m_parameterStart is the value index where the fault-record parameters begin. It is 4 for VX7100
// and 5 for eVARG, which come after the time and the three packed word values, and 2 for other
// models, after the time and the code.
CFaultWatch::CFaultWatch(const std::string& model, const tagMachineListRecord* record,
                         const CModelData* data, int linkKind)
    : m_record(record), m_data(data), m_vx7100(model == "VX7100"),
      m_bitMapped(model == "VX7100" || model == "eVARG"), m_parameterStart(model == "VX7100"  ? 4
                                                                           : model == "eVARG" ? 5
                                                                                              : 2) {
    // Resolves every address now, so the getters are valid right after construction.
    SetLinkKind(linkKind);
}

void CFaultWatch::SetLinkKind(int linkKind) {
    // Without a record the defaults stay: register -1 and record count 0, so no fault is watched.
    if (m_record == nullptr)
        return;
    const auto& v = m_record->values;
    const CModelData* data = m_data;
    m_noFault = v[kColNoFault];
    const int32_t faultColumn = v[kColFaultRegister];
    const int32_t recordColumn = v[kColRecordFirst];
    if (m_bitMapped) {
        m_faultRegister = faultColumn;
        // A column of 0 reads one word and a column of 9 reads six.
        m_faultWords = static_cast<uint32_t>(std::clamp(v[kColFaultWords], 1, 6));
    } else {
        // Example: a column value of 773 is group 3, position 5, resolved for the current link
        // kind.
        m_faultRegister = AddressOf(data, faultColumn / 256, faultColumn % 256, linkKind);
    }
    if (m_vx7100)
        m_recordRegister = AddressOf(data, recordColumn / 100, recordColumn % 100, linkKind);
    else if (m_bitMapped)
        m_recordRegister = recordColumn;
    else
        m_recordRegister = AddressOf(data, recordColumn / 256, recordColumn % 256, linkKind);
    // room counts the values left after the fixed leading ones; for VX7100 that is kMaxTipItems -
    // 4.
    const int room = kMaxTipItems - m_parameterStart;
    m_recordCount =
        m_recordRegister < 0 ? 0 : static_cast<uint32_t>(std::clamp(v[kColRecordCount], 0, room));
}

std::optional<int32_t> CFaultWatch::Observe(const uint16_t* words, uint32_t count, uint32_t nowMs) {
    if (words == nullptr || count == 0)
        return std::nullopt;
    int32_t code = m_noFault;
    if (m_bitMapped) {
        // Alarm bits warn; only a fault bit stops the drive and makes a fault record.
        for (int32_t entry = 0; entry < static_cast<int32_t>(16 * count) && code == m_noFault;
             ++entry)
            if (IsBitSet(words, count, entry) && !IsAlarmEntry(entry))
                code = entry;
    } else {
        // The first word is the code; the remaining words are still stored below for the record.
        code = words[0];
    }
    // The words are decoded outside the lock, so the lock covers only the pending state.
    std::lock_guard lock(m_mutex);
    if (code == m_noFault) {
        m_pending = -1;
        return std::nullopt;
    }
    // Only the start of a fault is reported. A later read with another code changes neither the
    // pending code, its time nor its words until a no-fault read clears it.
    if (m_pending >= 0)
        return std::nullopt;
    m_pending = code;
    m_pendingTime = nowMs;
    m_pendingWords.assign(words, words + count);
    return code;
}

int32_t CFaultWatch::PendingFault() const {
    std::lock_guard lock(m_mutex);
    return m_pending;
}

tagValueInfo CFaultWatch::FaultRecord(const std::vector<uint16_t>& parameters) const {
    std::lock_guard lock(m_mutex);
    tagValueInfo record;
    record.nStrNum = 0;
    record.nValue[0] = static_cast<int32_t>(m_pendingTime);
    if (m_bitMapped) {
        // Value k (1 to 3) holds words 2k - 2 (low half) and 2k - 1 (high half).
        for (size_t k = 0; k < 3; ++k) {
            // Words past those read count as 0. Example: words 0x0001 and 0x8000 give value 1 =
            // 0x80000001.
            const uint32_t low = 2 * k < m_pendingWords.size() ? m_pendingWords[2 * k] : 0;
            const uint32_t high = 2 * k + 1 < m_pendingWords.size() ? m_pendingWords[2 * k + 1] : 0;
            record.nValue[k + 1] = static_cast<int32_t>(low | (high << 16));
        }
    } else {
        record.nValue[1] = m_pending;
    }
    // Parameters beyond the room are dropped, and nValueNum counts only those stored. Example:
    // start 2 with three parameters gives 5.
    const size_t room = static_cast<size_t>(kMaxTipItems - m_parameterStart);
    const size_t stored = std::min(parameters.size(), room);
    for (size_t i = 0; i < stored; ++i)
        record.nValue[static_cast<size_t>(m_parameterStart) + i] = parameters[i];
    record.nValueNum = m_parameterStart + static_cast<int32_t>(stored);
    return record;
}

// VX7100 alarms are entries 78 to 93 and eVARG alarms entries 48 to 63; models without bit words
// have none.
bool CFaultWatch::IsAlarmEntry(int32_t entry) const {
    if (m_vx7100)
        return entry >= kVx7100SystemAlarms && entry < kVx7100SystemAlarms + 16;
    return m_bitMapped && entry >= kEvargAlarms && entry < kEvargAlarms + 16;
}

// VX7100 yields three values: the source, the system alarm bits and 0. Otherwise four one-word
// values follow from entries 0, 16, 32 and 48.
std::vector<int32_t> CFaultWatch::AlarmValues(const uint16_t* words, uint32_t count) const {
    if (m_vx7100)
        return {kVx7100SystemSource, EntryBits(words, count, kVx7100SystemAlarms), 0};
    return {EntryBits(words, count, 0), EntryBits(words, count, 16), EntryBits(words, count, 32),
            EntryBits(words, count, 48)};
}

std::optional<tagValueInfo> CFaultWatch::AlarmHandleRecord(const uint16_t* words, uint32_t count,
                                                           uint32_t nowMs) {
    // A read shorter than the register leaves the stored alarm values untouched.
    if (!m_bitMapped || words == nullptr || count < m_faultWords)
        return std::nullopt;
    const std::vector<int32_t> current = AlarmValues(words, count);
    std::lock_guard lock(m_mutex);
    // The stored values are replaced even when nothing is reported, so an all-clear read resets
    // them and the next alarm is reported again.
    const bool changed = current != m_alarmValues;
    m_alarmValues = current;
    if (!changed || std::all_of(current.begin(), current.end(), [](int32_t v) { return v == 0; }))
        return std::nullopt;
    tagValueInfo record;
    record.nValue[0] = static_cast<int32_t>(nowMs);
    record.nValue[1] = 1; // valid
    // The alarm values start after the time and the flag, so nValueNum is 5 for VX7100 and 6 for
    // eVARG.
    std::copy(current.begin(), current.end(), record.nValue.begin() + 2);
    record.nValueNum = 2 + static_cast<int32_t>(current.size());
    return record;
}

tagValueInfo CFaultWatch::RefusedRecord(uint32_t nowMs) const {
    std::lock_guard lock(m_mutex);
    tagValueInfo record;
    record.nStrNum = 1;
    record.strValue[0] = "????";
    record.nValue[0] = static_cast<int32_t>(nowMs);
    // With no fault pending, the record carries the no-fault value as the fault number.
    record.nValue[1] = m_pending < 0 ? m_noFault : m_pending;
    record.nValueNum = 2;
    return record;
}
