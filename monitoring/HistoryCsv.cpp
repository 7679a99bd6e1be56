/*
 * Turns rows of cell texts into CSV text and writes it to a file. Text puts the byte-order mark
 * first, then the title line, then one line per row. Each cell goes through Cell.
 */
#include "HistoryCsv.h"

#include <fstream>

namespace {

void AppendLine(std::string& text, const CRowTexts& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text += ',';
        text += CHistoryCsv::Cell(cells[i]);
    }
    text += "\r\n";
}

} // namespace

std::string CHistoryCsv::Cell(const std::string& text) {
    // Cells holding none of comma, quote, CR or LF are written unchanged.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        // An inner quote is doubled, so a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CHistoryCsv::Text(const CRowTexts& titles, const std::vector<CRowTexts>& rows) {
    std::string text = "\xEF\xBB\xBF";
    AppendLine(text, titles);
    for (const CRowTexts& row : rows)
        AppendLine(text, row);
    return text;
}

bool CHistoryCsv::Save(const std::string& path, const CRowTexts& titles,
                       const std::vector<CRowTexts>& rows) {
    const std::string text = Text(titles, rows);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // The stream state after close reflects any failure to open, write or close.
    return static_cast<bool>(out);
}
