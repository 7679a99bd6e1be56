#pragma once

#include "HistoryRows.h"

#include <string>
#include <vector>

// The shown history as a CSV file with the view's columns and texts: UTF-8 with a
// byte-order mark (so spreadsheet programs read the Chinese texts), comma separated,
// CRLF line ends, cells quoted when they hold a comma, a quote or a line break.
class CHistoryCsv {
public:
    static std::string Cell(const std::string& text);
    static std::string Text(const CRowTexts& titles, const std::vector<CRowTexts>& rows);
    // Writes the text to path; false when the file cannot be written.
    static bool Save(const std::string& path, const CRowTexts& titles,
                     const std::vector<CRowTexts>& rows);
};
