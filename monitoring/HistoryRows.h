#pragma once

#include "FaultColumns.h"
#include "FileBaseDefine.h"
#include "HistoryDate.h"
#include "RecordModel.h"

#include <string>
#include <vector>

class CConverterFile;

// The cells of one list row.
using CRowTexts = std::vector<std::string>;

// The rows of the history views (faults, states, alarm handling) built from a drive's
// records: one row per record in record order, a column per fault parameter or
// recorded status entry. Records holding fewer values than the columns leave the
// further cells empty.
class CHistoryRows {
public:
    // The titles of the fault history: time, fault and one per fault parameter.
    static CRowTexts FaultTitles(const std::vector<tagFaultColumn>& columns,
                                 const std::string& timeTitle, const std::string& faultTitle);
    static CRowTexts FaultRow(const tagRecordModel& model,
                              const std::vector<tagFaultColumn>& columns,
                              const tagHistoryDate& date, const tagValueInfo& record);
    // The status entries written into the state records, in table order.
    static std::vector<const tagStatusEntry*> RecordedEntries(const tagRecordModel& model);
    static CRowTexts StateTitles(const std::vector<const tagStatusEntry*>& entries,
                                 const std::string& timeTitle);
    static CRowTexts StateRow(const std::vector<const tagStatusEntry*>& entries,
                              const tagHistoryDate& date, const tagValueInfo& record);
    static CRowTexts AlarmHandleRow(const tagRecordModel& model, const tagHistoryDate& date,
                                    const tagValueInfo& record);

    // The records of a day file type (CConverterFile::DAY_FAULT, ...) and date from index
    // first on, copied under the file's lock so the machine object may add records
    // meanwhile. False, and records untouched, when the day's file cannot be read.
    static bool ReadDay(CConverterFile& file, int type, const tagHistoryDate& date,
                        std::vector<tagValueInfo>& records, int first = 0);
};
