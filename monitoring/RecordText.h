#pragma once

#include "DatabaseTypes.h"
#include "FileBaseDefine.h"

#include <cstdint>
#include <string>

// The texts of single record fields as the history views show them: the time column,
// fault names, the VX7100 position, state values and alarm-handling entries.
class CRecordText {
public:
    // Models that record fault bit masks (bit n of value k is alarm entry 32 (k - 1) + n)
    // rather than a fault code, and that keep alarm-handling files.
    static bool IsBitMapped(const std::string& model);
    // "%04d-%02d-%02d %02d:%02d:%02d" of a date and a time of day in milliseconds.
    static std::string RecordTime(int year, int month, int day, int32_t milliseconds);
    // The alarm entry's name at a position of the table, "????" when there is none.
    static std::string EntryName(const tagAlarmTable* alarms, int32_t entry);
    // The name of the alarm entry with a fault code, "????" when there is none.
    static std::string CodeName(const tagAlarmTable* alarms, int32_t code);
    // Column 1 of a fault record: the names of the set mask bits joined by spaces (or
    // noFaultText when none is set) for bit-mapped models, else the fault code's name.
    static std::string FaultName(const std::string& model, const tagAlarmTable* alarms,
                                 const tagValueInfo& record, const std::string& noFaultText);
    // The VX7100's first fault parameter: the power cell that tripped, "A1" to "C12".
    static std::string PositionText(int32_t value);
    // A 16-bit state value with its status entry's scale (negative: signed).
    static std::string StateValue(const tagStatusEntry& entry, uint16_t value);
    // The k-th recorded state value of a state record: the high half of value 1 + k / 2
    // for even k, the low half for odd k; false when the record does not hold it.
    static bool StateHalf(const tagValueInfo& record, int k, uint16_t& value);
    // Column 1 of an alarm-handling record: "n name;" for every set bit of the words that
    // the model and source select, without the last ";"; empty when value 1 is 0.
    static std::string AlarmHandleText(const std::string& model, const tagAlarmTable* alarms,
                                       const tagValueInfo& record);
};
