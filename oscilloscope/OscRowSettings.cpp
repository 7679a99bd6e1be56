/*
 * Saves and loads one pair of values per signal-table row as text: a magic line, one "row,a,b"
 * line per row in table order, and the trend file's end marker. The kind picks which row fields
 * form the pair. Load parses every line into a side buffer and writes into the table only after
 * the end marker has been read, so a short or damaged file changes no row.
 */
#include "OscRowSettings.h"

#include "DatabaseTypes.h"
#include "OscTextReader.h"
#include "OscTextWriter.h"
#include "OscTrendFile.h"

#include <fstream>
#include <vector>

namespace {

struct tagRowPair {
    int32_t a = 0;
    int32_t b = 0;
};

// ScaleHex reads wValueB as a signed 16-bit value and wValueBTail widened. Store cuts both back to
// 16 bits, so a saved and reloaded pair gives the same fields.
tagRowPair Pair(const tagSignalEntry& row, COscRowSettings::enKind kind) {
    if (kind == COscRowSettings::enKind::ScaleHex)
        return {int16_t(row.wValueB), row.wValueBTail};
    return {row.nValueD, row.nValueE};
}

void Store(tagSignalEntry& row, const tagRowPair& pair, COscRowSettings::enKind kind) {
    if (kind == COscRowSettings::enKind::ScaleHex) {
        row.wValueB = uint16_t(pair.a);
        row.wValueBTail = uint16_t(pair.b);
    } else {
        row.nValueD = pair.a;
        row.nValueE = pair.b;
    }
}

} // namespace

const char* COscRowSettings::FileName(enKind kind) {
    return kind == enKind::ScaleHex ? "OsSCaleHex.osh" : "OscMaxMinVal.omv";
}

const char* COscRowSettings::Magic(enKind kind) {
    return kind == enKind::ScaleHex ? "KELMsSCaleHex" : "KELMMaxMin";
}

bool COscRowSettings::Save(const std::string& path, const tagSignalTable& table, enKind kind) {
    COscTextWriter out;
    out.Line(Magic(kind));
    for (size_t row = 0; row < table.entries.size(); ++row) {
        const tagRowPair pair = Pair(table.entries[row], kind);
        out.Numbers({int32_t(row), pair.a, pair.b});
    }
    out.Line(COscTrendFile::kEndMarker);
    return out.SaveTo(path);
}

// A line whose index is not its row number belongs to another table: nothing is taken.
bool COscRowSettings::Load(std::istream& in, tagSignalTable& table, enKind kind) {
    COscTextReader reader(in);
    std::string line;
    // A file of the other kind fails here because its magic differs.
    if (!reader.ReadLine(line) || line != Magic(kind))
        return false;
    // The buffer is sized to the current table, so a file with fewer or more row lines than the
    // table has rows fails, either on a row line or on the end-marker check.
    std::vector<tagRowPair> kept(table.entries.size());
    for (size_t row = 0; row < kept.size(); ++row) {
        const std::vector<std::string> items =
            reader.ReadLine(line) ? OscSplitItems(line) : std::vector<std::string>{};
        int32_t index = -1;
        if (items.size() != 3 || !OscParseInt(items[0], index) || index != int32_t(row) ||
            !OscParseInt(items[1], kept[row].a) || !OscParseInt(items[2], kept[row].b))
            return false;
    }
    if (!reader.ReadLine(line) || line != COscTrendFile::kEndMarker)
        return false;
    for (size_t row = 0; row < kept.size(); ++row)
        Store(table.entries[row], kept[row], kind);
    return true;
}

bool COscRowSettings::Load(const std::string& path, tagSignalTable& table, enKind kind) {
    // Binary mode lets COscTextReader do the CR LF handling itself.
    std::ifstream in(path, std::ios::binary);
    return in && Load(in, table, kind);
}
