#include "CtlRecordText.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// snprintf cuts any output longer than 63 characters.
std::string Printf(const char* format, auto... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

} // namespace

bool CCtlRecordText::IsBitMapped(const std::string& model) {
    return model == "VX7100" || model == "eVARG";
}

std::string CCtlRecordText::EntryName(const tagAlarmTable* alarms, int32_t entry) {
    if (!alarms || entry < 0 || static_cast<size_t>(entry) >= alarms->entries.size())
        return "????";
    return alarms->entries[static_cast<size_t>(entry)].name;
}

std::string CCtlRecordText::CodeName(const std::string& model, const tagAlarmTable* alarms,
                                     int32_t code) {
    if (IsBitMapped(model))
        return EntryName(alarms, code);
    if (alarms)
        for (const tagAlarmEntry& entry : alarms->entries)
            if (entry.nCode == code)
                return entry.name;
    return "????";
}

std::string CCtlRecordText::FaultName(const std::string& model, const tagAlarmTable* alarms,
                                      const tagValueInfo& record, const std::string& noFaultText) {
    if (record.nStrNum == 1)
        return record.strValue[0];
    if (!IsBitMapped(model))
        return record.nValueNum > 1 ? CodeName(model, alarms, record.nValue[1]) : "????";
    std::string names;
    // Values 1 to 3 give 96 bits. Example: bit 4 of value 2 names entry 32 + 4 = 36, and several
    // names are joined with spaces.
    for (int k = 1; k <= 3 && k < record.nValueNum; ++k)
        for (int n = 0; n < 32; ++n)
            if (static_cast<uint32_t>(record.nValue[k]) & (1u << n))
                names += (names.empty() ? "" : " ") + EntryName(alarms, 32 * (k - 1) + n);
    return names.empty() ? noFaultText : names;
}

std::string CCtlRecordText::AlarmHandleText(const std::string& model, const tagAlarmTable* alarms,
                                            const tagValueInfo& record) {
    if (record.nValueNum < 2 || record.nValue[1] == 0)
        return "";
    // (value index, first entry) of the words that the model and the source select.
    std::vector<std::pair<int, int>> words;
    if (model == "eVARG") {
        words = {{2, 0}, {3, 16}, {4, 32}, {5, 48}};
    } else if (model == "VX7100" && record.nValueNum > 2) {
        // The source in value 2 picks one word and its first entry. A source outside 0, 1 to 36,
        // 98 and 99 selects no word, which gives empty text.
        const int32_t source = record.nValue[2];
        if (source == 0)
            words = {{3, 78}};
        else if (source >= 1 && source <= 36)
            words = {{3, 124}};
        else if (source == 98)
            words = {{3, 84}};
        else if (source == 99)
            words = {{4, 96}};
    }
    std::string text;
    for (const auto& [index, first] : words) {
        if (index >= record.nValueNum)
            continue;
        // Only the low 16 bits of each word count. Example: eVARG with value 3 equal to 5 names
        // entries 16 and 18, as "0 name;2 name" once the last ";" is dropped.
        for (int n = 0; n < 16; ++n)
            if (record.nValue[index] & (1 << n))
                text += Printf("%d ", n) + EntryName(alarms, first + n) + ";";
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

std::string CCtlRecordText::RecordTime(int year, int month, int day, int32_t ms) {
    // Example: 45296000 ms is 12:34:56.
    return Printf("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, ms / 3600000,
                  (ms % 3600000) / 60000, (ms % 60000) / 1000);
}
