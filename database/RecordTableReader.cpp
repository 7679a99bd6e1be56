/*
 * Turns the cell grids of the device database into status, alarm and signal tables and
 * machine-list records. Each table reader walks the rows in order, skips empty ones, stops with a
 * logged warning once the table is full, and returns the first rule a row breaks as a
 * tagTableError; rows read before that row stay in the table. Text cells are cut to fixed lengths
 * and numbers go through ToInt. Signal rows are read by ReadSignal, which hands the definition
 * column to ReadDefinition.
 */
#include "RecordTableReader.h"

#include "GridCells.h"
#include "Logger.h"
#include "Utf8Text.h"

#include <cstdlib>

namespace {

using GridCells::Text;
using GridCells::ToInt;

constexpr size_t kNameChars = 199;
constexpr size_t kAlarmNameChars = 255;
constexpr size_t kTextChars = 511;
constexpr size_t kSignalNameChars = 99;
constexpr size_t kSignalUnitChars = 7;

// The row is made 1-based for the message, so grid row 4 is reported as row 5; the column is
// passed on unchanged.
tagTableError Error(const char* key, int row, int column) {
    return {key, row + 1, column};
}

std::string Cut(const std::string& text, size_t chars) {
    return TruncateUtf16Units(text, chars);
}

// Rows past a table's capacity are left out, and said so in the log.
bool Full(size_t count, size_t capacity, int row) {
    // With a capacity of 200, the 200 entries already read pass; the next non-empty row warns and
    // ends the read, so the rows after it are never checked.
    if (count < capacity)
        return false;
    ZLOG_WARN("table holds at most " << capacity << " entries; row " << row + 1 << " on left out");
    return true;
}

// Each continuation line is joined with a newline and the whole text is cut again, so a long run
// of "/" rows keeps only the first kTextChars of the joined text.
void AppendText(std::string& to, const std::string& more) {
    to = Cut(to.empty() ? more : to + "\n" + more, kTextChars);
}

// Reads a signal definition: one factor (types 1 and 3) or "P<g>.<n>[*factor]" terms
// separated by single spaces.
bool ReadDefinition(const std::string& text, tagSignalEntry& entry) {
    // For types 1 and 3 the whole text is one number. strtof needs only a leading number, so
    // "1.5x" gives 1.5, while "x" fails because nothing was parsed.
    if (entry.nType == 1 || entry.nType == 3) {
        char* end = nullptr;
        entry.fFactor = std::strtof(text.c_str(), &end);
        return end != text.c_str();
    }
    // Every other type must start with 'P'.
    if (text.empty() || text[0] != 'P')
        return false;
    size_t pos = 0;
    // pos passes text.size() only after the last term, where next is text.size() and pos becomes
    // one past it. For "P1.2*0.5 P3.4" the terms are "P1.2*0.5" and "P3.4", and the first gets
    // factor 0.5 with bHasFactor set.
    while (pos <= text.size()) {
        size_t next = text.find(' ', pos);
        if (next == std::string::npos)
            next = text.size();
        const std::string term = text.substr(pos, next - pos);
        const size_t star = term.find('*');
        tagSignalTerm t;
        // The code is the part before '*', or the whole term when there is none. A term that fails
        // ParseCode, or a factor with no number, rejects the whole definition, though terms
        // already pushed stay in the entry.
        if (!GridCells::ParseCode(term.substr(0, star), t.nCode))
            return false;
        if (star != std::string::npos) {
            char* end = nullptr;
            const std::string factor = term.substr(star + 1);
            t.fFactor = std::strtof(factor.c_str(), &end);
            if (end == factor.c_str())
                return false;
            t.bHasFactor = true;
        }
        entry.terms.push_back(t);
        pos = next + 1;
    }
    return true;
}

// Reads columns 0 to 14 in order; the first missing or unreadable required cell returns its error,
// and the half-filled entry is not added by ReadSignals.
TableCheck ReadSignal(const CStdStringArray& grid, int row, tagSignalEntry& e) {
    e.nNumber = ToInt(Text(grid, 0, row));
    e.nValueA = ToInt(Text(grid, 1, row));
    e.name = Cut(Text(grid, 2, row), kSignalNameChars);
    if (e.name.empty())
        return Error("IDS_CReadExcelConfigure_str6", row, 2);
    // The 16-bit casts keep only the low 16 bits, so 70000 becomes 4464.
    e.wValueB = static_cast<uint16_t>(ToInt(Text(grid, 3, row)));
    e.wValueC = static_cast<uint16_t>(ToInt(Text(grid, 4, row)));
    const std::string& unit = Text(grid, 5, row);
    if (unit.empty())
        return Error("IDS_CReadExcelConfigure_str7", row, 5);
    // The literal "NULL" stands for no unit and is stored as "-".
    e.unit = unit == "NULL" ? "-" : Cut(unit, kSignalUnitChars);
    e.nValueD = ToInt(Text(grid, 6, row));
    e.nValueE = ToInt(Text(grid, 7, row));
    e.nFlag = ToInt(Text(grid, 8, row));
    if (!GridCells::ParseCode(Text(grid, 9, row), e.nFunctionCode))
        return Error("IDS_CReadExcelConfigure_str8", row, 9);
    e.nValueF = ToInt(Text(grid, 10, row));
    e.nType = ToInt(Text(grid, 11, row));
    // Type 0 has no definition; any other type needs a non-empty, parsable column 12.
    if (e.nType != 0) {
        const std::string& definition = Text(grid, 12, row);
        if (definition.empty())
            return Error("IDS_CReadExcelConfigure_str9", row, 12);
        if (!ReadDefinition(definition, e))
            return Error("IDS_CReadExcelConfigure_str10", row, 12);
    }
    e.nValueG = ToInt(Text(grid, 13, row));
    // Column 14 must be filled, but its value is not stored.
    if (Text(grid, 14, row).empty())
        return Error("IDS_CReadExcelConfigure_str11", row, 14);
    return std::nullopt;
}

} // namespace

// Both addresses must be non-zero, the name and unit non-empty, and the scale a non-zero value
// that fits in int16_t; the remaining columns are taken as numbers without checks.
TableCheck CRecordTableReader::ReadStatus(const CStdStringArray& grid, tagStatusTable& table) {
    for (int row = 0; row < grid.getRow(); ++row) {
        if (GridCells::RowIsEmpty(grid, row))
            continue;
        if (Full(table.entries.size(), kMaxStatusEntries, row))
            break;
        tagStatusEntry e;
        e.nEthernetAddr = ToInt(Text(grid, 1, row));
        if (e.nEthernetAddr == 0)
            return Error("IDS_CReadExcelConfigure_str28", row, 1);
        e.nSerialAddr = ToInt(Text(grid, 2, row));
        if (e.nSerialAddr == 0)
            return Error("IDS_CReadExcelConfigure_str29", row, 2);
        e.name = Cut(Text(grid, 3, row), kNameChars);
        if (e.name.empty())
            return Error("IDS_CReadExcelConfigure_str2", row, 3);
        e.unit = Cut(Text(grid, 4, row), kNameChars);
        if (e.unit.empty())
            return Error("IDS_CReadExcelConfigure_str6", row, 4);
        const int32_t scale = ToInt(Text(grid, 5, row));
        // The range is checked before the cast, so 40000 is refused instead of wrapping into a
        // negative scale.
        if (scale == 0 || scale < INT16_MIN || scale > INT16_MAX)
            return Error("IDS_CReadExcelConfigure_str19", row, 5);
        e.nScale = static_cast<int16_t>(scale);
        e.nRefreshClass = ToInt(Text(grid, 6, row));
        e.wPollGroup = static_cast<uint16_t>(ToInt(Text(grid, 7, row)));
        e.wRecord = static_cast<uint16_t>(ToInt(Text(grid, 8, row)));
        table.entries.push_back(std::move(e));
    }
    return std::nullopt;
}

TableCheck CRecordTableReader::ReadAlarms(const CStdStringArray& grid, tagAlarmTable& table) {
    for (int row = 0; row < grid.getRow(); ++row) {
        if (GridCells::RowIsEmpty(grid, row))
            continue;
        // A "/" row with no entry above it is read as an ordinary entry. Continuation rows are
        // handled before the capacity check, so they still extend the last entry when the table is
        // full.
        if (Text(grid, 0, row).find('/') != std::string::npos && !table.entries.empty()) {
            AppendText(table.entries.back().cause, Text(grid, 3, row));
            AppendText(table.entries.back().remedy, Text(grid, 4, row));
            continue;
        }
        if (Full(table.entries.size(), kMaxAlarmEntries, row))
            break;
        tagAlarmEntry e;
        e.nCode = ToInt(Text(grid, 0, row));
        e.shortName = Cut(Text(grid, 1, row), kNameChars);
        e.name = Cut(Text(grid, 2, row), kAlarmNameChars);
        e.cause = Cut(Text(grid, 3, row), kTextChars);
        e.remedy = Cut(Text(grid, 4, row), kTextChars);
        // All four text columns are required. They are checked in column order after cutting, so
        // the error names the leftmost empty one.
        const struct {
            const std::string& text;
            const char* key;
            int column;
        } required[] = {{e.shortName, "IDS_CReadExcelConfigure_str2", 1},
                        {e.name, "IDS_CReadExcelConfigure_str3", 2},
                        {e.cause, "IDS_CReadExcelConfigure_str4", 3},
                        {e.remedy, "IDS_CReadExcelConfigure_str5", 4}};
        for (const auto& r : required)
            if (r.text.empty())
                return Error(r.key, row, r.column);
        table.entries.push_back(std::move(e));
    }
    return std::nullopt;
}

TableCheck CRecordTableReader::ReadSignals(const CStdStringArray& grid, tagSignalTable& table) {
    for (int row = 0; row < grid.getRow(); ++row) {
        if (GridCells::RowIsEmpty(grid, row))
            continue;
        if (Full(table.entries.size(), kMaxSignalEntries, row))
            break;
        tagSignalEntry e;
        if (auto error = ReadSignal(grid, row, e))
            return error;
        // nFlaggedCount counts the kept entries that have a non-zero flag in column 8.
        if (e.nFlag != 0)
            ++table.nFlaggedCount;
        table.entries.push_back(std::move(e));
    }
    return std::nullopt;
}

std::vector<tagMachineListRecord> CRecordTableReader::ReadMachineList(const CStdStringArray& grid) {
    std::vector<tagMachineListRecord> records;
    // Empty rows are not skipped here: every row up to the hundredth becomes a record, even one
    // with a blank name.
    for (int row = 0; row < grid.getRow() && size_t(row) < kMachineListSlots; ++row) {
        tagMachineListRecord record;
        record.name = Text(grid, 0, row);
        // values[i] comes from column i + 1, and column 15 holds the text.
        for (size_t i = 0; i < record.values.size(); ++i)
            record.values[i] = ToInt(Text(grid, int(i) + 1, row));
        record.text = Text(grid, 15, row);
        records.push_back(std::move(record));
    }
    return records;
}
