#include "FaultWatch.h"

#include "ModelData.h"

#include <algorithm>

namespace {

// Machine list columns (values[] holds columns 1 to 14).
constexpr size_t kColNoFault = 7;       // column 8
constexpr size_t kColFaultRegister = 8; // column 9
constexpr size_t kColRecordFirst = 9;   // column 10
constexpr size_t kColRecordCount = 10;  // column 11
constexpr size_t kColFaultWords = 11;   // column 12

int32_t AddressOf(const CModelData* data, int group, int position, int linkKind) {
    return data ? data->ParameterAddress(group, position, linkKind) : -1;
}

} // namespace

CFaultWatch::CFaultWatch(const std::string& model, const tagMachineListRecord* record,
                         const CModelData* data, int linkKind)
    : m_bitMapped(model == "VX7100" || model == "eVARG"), m_parameterStart(model == "VX7100"  ? 4
                                                                           : model == "eVARG" ? 5
                                                                                              : 2) {
    m_alarmHandling = model == "eVARG";
    if (record == nullptr)
        return;
    const auto& v = record->values;
    m_noFault = v[kColNoFault];
    const int32_t faultColumn = v[kColFaultRegister];
    const int32_t recordColumn = v[kColRecordFirst];
    if (m_bitMapped) {
        m_faultRegister = faultColumn;
        m_faultWords = static_cast<uint32_t>(std::clamp(v[kColFaultWords], 1, 6));
    } else {
        m_faultRegister = AddressOf(data, faultColumn / 256, faultColumn % 256, linkKind);
    }
    if (model == "VX7100")
        m_recordRegister = AddressOf(data, recordColumn / 100, recordColumn % 100, linkKind);
    else if (model == "eVARG")
        m_recordRegister = recordColumn;
    else
        m_recordRegister = AddressOf(data, recordColumn / 256, recordColumn % 256, linkKind);
    const int room = kMaxTipItems - m_parameterStart;
    m_recordCount =
        m_recordRegister < 0 ? 0 : static_cast<uint32_t>(std::clamp(v[kColRecordCount], 0, room));
}

std::optional<int32_t> CFaultWatch::Observe(const uint16_t* words, uint32_t count, uint32_t nowMs) {
    if (words == nullptr || count == 0)
        return std::nullopt;
    int32_t code = m_noFault;
    if (m_bitMapped) {
        for (uint32_t k = 0; k < count && code == m_noFault; ++k)
            for (int n = 0; n < 16 && code == m_noFault; ++n)
                if (words[k] & (1u << n))
                    code = static_cast<int32_t>(16 * k) + n;
    } else {
        code = words[0];
    }
    std::lock_guard lock(m_mutex);
    if (code == m_noFault) {
        m_pending = -1;
        return std::nullopt;
    }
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
            const uint32_t low = 2 * k < m_pendingWords.size() ? m_pendingWords[2 * k] : 0;
            const uint32_t high = 2 * k + 1 < m_pendingWords.size() ? m_pendingWords[2 * k + 1] : 0;
            record.nValue[k + 1] = static_cast<int32_t>(low | (high << 16));
        }
    } else {
        record.nValue[1] = m_pending;
    }
    const size_t room = static_cast<size_t>(kMaxTipItems - m_parameterStart);
    const size_t stored = std::min(parameters.size(), room);
    for (size_t i = 0; i < stored; ++i)
        record.nValue[static_cast<size_t>(m_parameterStart) + i] = parameters[i];
    record.nValueNum = m_parameterStart + static_cast<int32_t>(stored);
    return record;
}

std::optional<tagValueInfo> CFaultWatch::AlarmHandleRecord(const uint16_t* words, uint32_t count,
                                                           uint32_t nowMs) {
    constexpr uint32_t kAlarmWords = 4;
    if (!m_alarmHandling || words == nullptr || count < kAlarmWords)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const std::vector<uint16_t> current(words, words + kAlarmWords);
    const bool changed = current != m_alarmWords;
    m_alarmWords = current;
    if (!changed || std::all_of(current.begin(), current.end(), [](uint16_t w) { return w == 0; }))
        return std::nullopt;
    tagValueInfo record;
    record.nValue[0] = static_cast<int32_t>(nowMs);
    record.nValue[1] = 1;
    for (uint32_t k = 0; k < kAlarmWords; ++k)
        record.nValue[2 + k] = current[k];
    record.nValueNum = 2 + kAlarmWords;
    return record;
}

tagValueInfo CFaultWatch::RefusedRecord(uint32_t nowMs) const {
    std::lock_guard lock(m_mutex);
    tagValueInfo record;
    record.nStrNum = 1;
    record.strValue[0] = "????";
    record.nValue[0] = static_cast<int32_t>(nowMs);
    record.nValue[1] = m_pending < 0 ? m_noFault : m_pending;
    record.nValueNum = 2;
    return record;
}
