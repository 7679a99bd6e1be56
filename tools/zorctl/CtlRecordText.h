#pragma once

#include "DatabaseTypes.h"
#include "FileBaseDefine.h"

#include <cstdint>
#include <string>

// The texts of a drive's fault and alarm-handling records, as the record views show
// them: from the model's alarm table (null when the model has none).
class CCtlRecordText {
public:
    // Models that report fault words (bit n of word k is alarm entry 16k + n) rather than
    // a fault code.
    static bool IsBitMapped(const std::string& model);
    // The alarm entry's name, "????" when the table has no such entry.
    static std::string EntryName(const tagAlarmTable* alarms, int32_t entry);
    // The name of a fault: the entry of a fault-word model, else the entry with the code.
    static std::string CodeName(const std::string& model, const tagAlarmTable* alarms,
                                int32_t code);
    // A fault record's name: its one string when it carries one; the fault code's entry;
    // for fault-word models the entries of the set bits of values 1 to 3 (bit n of value
    // k is entry 32 (k - 1) + n), or noFaultText when none is set.
    static std::string FaultName(const std::string& model, const tagAlarmTable* alarms,
                                 const tagValueInfo& record, const std::string& noFaultText);
    // An alarm-handling record: "n name;" for every set bit of the words that the model
    // and source select, without the last ";"; empty for a record whose value 1 is 0.
    static std::string AlarmHandleText(const std::string& model, const tagAlarmTable* alarms,
                                       const tagValueInfo& record);
    // "%04d-%02d-%02d %02d:%02d:%02d" of a date and a time of day in milliseconds.
    static std::string RecordTime(int year, int month, int day, int32_t milliseconds);
};
