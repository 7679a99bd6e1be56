#pragma once

#include "DatabaseTypes.h"
#include "StdStringArray.h"
#include "TableError.h"

#include <map>
#include <string>

// The marker words that column 0 of a function-code table carries on header rows; they
// are language texts, so each language's tables use their own.
struct tagFuncodeMarkers {
    std::string group;   // a group header row
    std::string special; // the header of the special parameter set
};

// Reads a function-code table into numbered groups and the special parameter set.
class CFuncodeTableReader {
public:
    static TableCheck Read(const CStdStringArray& grid, const tagFuncodeMarkers& markers,
                           std::map<int, tagFunctionGroup>& groups, tagFunctionGroup& special);

    // Splits an options text into options: lines ending in "/" continue on the next
    // line; for display type 0 each line must start with its value and a colon (":" or
    // the full-width "："), and lines without one are skipped.
    static std::vector<tagOption> SplitOptions(const std::string& text, int displayType);

    // A limit as written: a P-code reference, or a number scaled by |scale| (read as an
    // integer for scale 1). False when it is neither or lies outside -32768 .. 65535.
    enum class enLimit { Ok, BadReference, OutOfRange };
    static enLimit ParseLimit(const std::string& text, int16_t scale, tagLimitValue& limit);
};
