#pragma once

#include "ParameterFile.h"

#include <string>
#include <vector>

class CMachine;
struct tagParameter;

// The spreadsheet file (".csv") of an uploaded parameter set: the heading line, then
// "code,name,value" per parameter in file order, in the ANSI code page of the language
// (Chinese 936, else 1252), every line ended by CR LF. Only written, never read back.
class CParameterCsv {
public:
    enum enResult {
        CSV_OK = 0,
        CSV_CREATE_FAILED,
        CSV_WRITE_FAILED,
    };

    // The text a grid shows for a value: the option text of an option parameter (the
    // number when no option has it), else the machine object's formatted value.
    static std::string ValueText(const CMachine& machine, int group, int position, uint16_t value);
    // One line in the code page with its CR LF. A line is written whole, however long:
    // a cut line would lose the end of a value without a trace.
    static std::string Line(const std::string& utf8, bool chinese);
    // Every line of the file for the records (see CParameterFile::Records).
    static std::vector<std::string> Lines(const CMachine& machine,
                                          const std::vector<tagParameterRecord>& records,
                                          const std::string& heading, bool chinese);
    // Writes the lines into a new file (replacing one that exists), stopping at the
    // first failed write.
    static enResult Save(const std::string& path, const std::vector<std::string>& lines);
};
