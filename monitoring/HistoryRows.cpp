/*
 * Builds the cell texts of the fault, state and alarm-handling history rows from a day's records.
 * Each row starts with the record time. Fault rows then add the fault name and one cell per
 * tagFaultColumn. State rows add one cell per recorded status entry, in the same order as their
 * titles. ReadDay supplies the records.
 */
#include "HistoryRows.h"

#include "ConverterFile.h"
#include "ModelData.h"
#include "RecordText.h"
#include "ValueText.h"

namespace {

std::string TimeCell(const tagHistoryDate& date, const tagValueInfo& record) {
    // Value 0 holds the time of day in milliseconds; a record without values shows midnight.
    const int32_t ms = record.nValueNum > 0 ? record.nValue[0] : 0;
    return CRecordText::RecordTime(date.nYear, date.nMonth, date.nDay, ms);
}

std::string FaultParameterCell(const tagRecordModel& model, const tagFaultColumn& column,
                               const tagValueInfo& record) {
    // A record the drive refused to fill carries its one text instead of values.
    if (record.nStrNum == 1)
        return record.strValue[0];
    // A column past the record's values gives an empty cell.
    if (column.nValueIndex >= record.nValueNum)
        return "";
    const int32_t value = record.nValue[static_cast<size_t>(column.nValueIndex)];
    // The VX7100's first fault parameter is a cell position, shown as for example "B2" instead of
    // a number.
    if (model.model == "VX7100" && column.nParameter == 0)
        return CRecordText::PositionText(value);
    // Without a function code the raw value is shown in decimal.
    if (column.parameter == nullptr)
        return std::to_string(value);
    // Only the low 16 bits of the value reach the parameter's formatting.
    return CValueText::Parameter(*column.parameter, static_cast<uint16_t>(value),
                                 model.hexNumbering, model.modelDependentText);
}

const tagAlarmTable* Alarms(const tagRecordModel& model) {
    return model.data ? model.data->alarms.get() : nullptr;
}

} // namespace

CRowTexts CHistoryRows::FaultTitles(const std::vector<tagFaultColumn>& columns,
                                    const std::string& timeTitle, const std::string& faultTitle) {
    CRowTexts titles{timeTitle, faultTitle};
    for (const tagFaultColumn& column : columns)
        titles.push_back(column.title);
    return titles;
}

CRowTexts CHistoryRows::FaultRow(const tagRecordModel& model,
                                 const std::vector<tagFaultColumn>& columns,
                                 const tagHistoryDate& date, const tagValueInfo& record) {
    // The cell order matches FaultTitles: time, fault, then the parameter columns.
    CRowTexts row{TimeCell(date, record),
                  CRecordText::FaultName(model.model, Alarms(model), record, model.noFaultText)};
    for (const tagFaultColumn& column : columns)
        row.push_back(FaultParameterCell(model, column, record));
    return row;
}

std::vector<const tagStatusEntry*> CHistoryRows::RecordedEntries(const tagRecordModel& model) {
    std::vector<const tagStatusEntry*> entries;
    if (model.data && model.data->status)
        for (const tagStatusEntry& entry : model.data->status->entries)
            if (entry.wRecord == 1)
                entries.push_back(&entry);
    return entries;
}

CRowTexts CHistoryRows::StateTitles(const std::vector<const tagStatusEntry*>& entries,
                                    const std::string& timeTitle) {
    CRowTexts titles{timeTitle};
    for (const tagStatusEntry* entry : entries)
        titles.push_back(entry->name);
    return titles;
}

CRowTexts CHistoryRows::StateRow(const std::vector<const tagStatusEntry*>& entries,
                                 const tagHistoryDate& date, const tagValueInfo& record) {
    CRowTexts row{TimeCell(date, record)};
    // Entry k reads half of a 32-bit value, so two entries share each record value. A missing half
    // gives an empty cell.
    for (size_t k = 0; k < entries.size(); ++k) {
        uint16_t value = 0;
        row.push_back(CRecordText::StateHalf(record, static_cast<int>(k), value)
                          ? CRecordText::StateValue(*entries[k], value)
                          : "");
    }
    return row;
}

CRowTexts CHistoryRows::AlarmHandleRow(const tagRecordModel& model, const tagHistoryDate& date,
                                       const tagValueInfo& record) {
    return {TimeCell(date, record),
            CRecordText::AlarmHandleText(model.model, Alarms(model), record)};
}

bool CHistoryRows::ReadDay(CConverterFile& file, int type, const tagHistoryDate& date,
                           std::vector<tagValueInfo>& records, int first) {
    std::vector<tagValueInfo> copied;
    // Copying into a local vector leaves the caller's records as they were when the read fails.
    if (!file.CopyByTime(type, date.nMonth, date.nDay, copied, first))
        return false;
    records = std::move(copied);
    return true;
}
