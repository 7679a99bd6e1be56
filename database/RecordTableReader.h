#pragma once

#include "DatabaseTypes.h"
#include "StdStringArray.h"
#include "TableError.h"

// Reads the status, alarm and signal tables and the machine list of the device database.
class CRecordTableReader {
public:
    static constexpr size_t kMaxStatusEntries = 200;
    static constexpr size_t kMaxAlarmEntries = 700;
    static constexpr size_t kMaxSignalEntries = 200;
    static constexpr size_t kMachineListSlots = 100;

    static TableCheck ReadStatus(const CStdStringArray& grid, tagStatusTable& table);
    // A row whose column 0 holds "/" appends its cause and remedy to the entry above.
    static TableCheck ReadAlarms(const CStdStringArray& grid, tagAlarmTable& table);
    static TableCheck ReadSignals(const CStdStringArray& grid, tagSignalTable& table);
    // One record per row, rows from kMachineListSlots on ignored.
    static std::vector<tagMachineListRecord> ReadMachineList(const CStdStringArray& grid);
};
