#pragma once

#include "ChildRun.h"
#include "SheetStream.h"

#include <string>

// Reads the first two columns of one sheet of an .xls workbook with FreeXL. FreeXL
// trusts the file's record lengths and has faults on damaged files (over-reads, leaks,
// runaway loops on huge date values), so the reading runs in a child process under
// CPU, time, memory and output limits; the caller only ever sees a decoded report.
class CXlsSheetReader {
public:
    // Limits that a configuration sheet stays far inside.
    static constexpr unsigned kMaxRows = 65536;            // rows of a BIFF8 sheet
    static constexpr size_t kMaxCellBytes = 3 * 32767;     // 32767 characters as UTF-8
    static constexpr long long kMaxFileBytes = 64ll << 20; // bytes of the workbook
    static constexpr size_t kMaxReportBytes = size_t{32} << 20;

    // Reads the sheet (name compared without regard to ASCII case) in a child process.
    static tagSheetReport Read(const std::string& path, const std::string& sheetName,
                               const tagChildLimits& limits = DefaultLimits());
    static tagChildLimits DefaultLimits();

    // The reading itself, as the child does it: reports everything into out.
    static void ReadInto(const std::string& path, const std::string& sheetName, CSheetStream& out);
};
