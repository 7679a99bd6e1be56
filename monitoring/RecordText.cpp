/*
 * Formats single record fields for the history views. It covers times from milliseconds, fault
 * names from codes or bit masks, VX7100 cell positions, halves of state values, and alarm-handling
 * words picked by model and source.
 */
#include "RecordText.h"

#include "ValueText.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

std::string Printf(const char* format, auto... args) {
    char buffer[64];
    // Output longer than 63 characters is truncated.
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// (value index, first alarm entry) of the alarm words an alarm-handling record holds.
std::vector<std::pair<int, int>> AlarmWords(const std::string& model, const tagValueInfo& record) {
    // eVARG keeps four alarm words in values 2 to 5, covering entries 0, 16, 32 and 48 onward.
    if (model == "eVARG")
        return {{2, 0}, {3, 16}, {4, 32}, {5, 48}};
    if (model != "VX7100" || record.nValueNum <= 2)
        return {};
    // On the VX7100, value 2 selects which word to read and from which entry it starts. A source
    // outside the handled values yields no words.
    const int32_t source = record.nValue[2];
    if (source == 0)
        return {{3, 78}};
    if (source >= 1 && source <= 36)
        return {{3, 124}};
    if (source == 98)
        return {{3, 84}};
    if (source == 99)
        return {{4, 96}};
    return {};
}

} // namespace

bool CRecordText::IsBitMapped(const std::string& model) {
    return model == "VX7100" || model == "eVARG";
}

std::string CRecordText::RecordTime(int year, int month, int day, int32_t ms) {
    // For example 3723000 ms gives 01:02:03.
    return Printf("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, ms / 3600000,
                  (ms % 3600000) / 60000, (ms % 60000) / 1000);
}

std::string CRecordText::EntryName(const tagAlarmTable* alarms, int32_t entry) {
    if (!alarms || entry < 0 || static_cast<size_t>(entry) >= alarms->entries.size())
        return "????";
    return alarms->entries[static_cast<size_t>(entry)].name;
}

std::string CRecordText::CodeName(const tagAlarmTable* alarms, int32_t code) {
    if (alarms)
        for (const tagAlarmEntry& entry : alarms->entries)
            if (entry.nCode == code)
                return entry.name;
    return "????";
}

std::string CRecordText::FaultName(const std::string& model, const tagAlarmTable* alarms,
                                   const tagValueInfo& record, const std::string& noFaultText) {
    if (!IsBitMapped(model))
        return record.nValueNum > 1 ? CodeName(alarms, record.nValue[1]) : "";
    std::string names;
    // Values 1 to 3 each map 32 entries, so bit 5 of value 2 names entry 37.
    for (int k = 1; k <= 3 && k < record.nValueNum; ++k)
        for (int n = 0; n < 32; ++n)
            if (static_cast<uint32_t>(record.nValue[static_cast<size_t>(k)]) & (1u << n))
                names += (names.empty() ? "" : " ") + EntryName(alarms, 32 * (k - 1) + n);
    return names.empty() ? noFaultText : names;
}

std::string CRecordText::PositionText(int32_t value) {
    // The values 1 to 36 form three banks of 12; for example 14 becomes "B2" and 40 stays "40".
    if (value >= 1 && value <= 12)
        return Printf("A%d", value);
    if (value >= 13 && value <= 24)
        return Printf("B%d", value - 12);
    if (value >= 25 && value <= 36)
        return Printf("C%d", value - 24);
    return Printf("%d", value);
}

std::string CRecordText::StateValue(const tagStatusEntry& entry, uint16_t value) {
    return CValueText::Scaled(entry.nScale, value, false);
}

bool CRecordText::StateHalf(const tagValueInfo& record, int k, uint16_t& value) {
    // For example k = 3 reads the low half of value 2.
    const int index = 1 + k / 2;
    if (k < 0 || index >= record.nValueNum || index >= kMaxTipItems)
        return false;
    const auto word = static_cast<uint32_t>(record.nValue[static_cast<size_t>(index)]);
    value = static_cast<uint16_t>(k % 2 == 0 ? word >> 16 : word & 0xFFFF);
    return true;
}

std::string CRecordText::AlarmHandleText(const std::string& model, const tagAlarmTable* alarms,
                                         const tagValueInfo& record) {
    // A value 1 of zero means there is nothing to list.
    if (record.nValueNum < 2 || record.nValue[1] == 0)
        return "";
    std::string text;
    for (const auto& [index, first] : AlarmWords(model, record)) {
        if (index >= record.nValueNum)
            continue;
        for (int n = 0; n < 16; ++n)
            if (record.nValue[static_cast<size_t>(index)] & (1 << n))
                text += Printf("%d ", n) + EntryName(alarms, first + n) + ";";
    }
    if (!text.empty())
        text.pop_back();
    return text;
}
