/*
 * Turns the cell grid of a function-code table into parameter records. Read walks the rows once
 * and sorts each one as a group header, the special-set header, a parameter row or a continuation
 * row. It holds each parameter in a tagPending until the next non-continuation row or the end of
 * the grid. Finish then splits the parameter's options text and appends it to its group. Each
 * check returns the first error as a language key with a 1-based row and a column, and reading
 * stops there, leaving whatever groups were already filled. Limits go through ParseLimit, which
 * scales decimals exactly by working on their digits.
 */
#include "FuncodeTableReader.h"

#include "GridCells.h"
#include "Utf8Text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr size_t kGroupNameChars = 199;
constexpr size_t kSpecialNameChars = 99;
constexpr size_t kTextChars = 511;
constexpr size_t kShortChars = 19;
constexpr size_t kDefaultChars = 99;
constexpr size_t kMaxOptions = 255;
// The range spans the signed 16-bit minimum and the unsigned 16-bit maximum, so a limit passes
// when it fits either reading of a 16-bit word.
constexpr int32_t kLimitLow = -32768;
constexpr int32_t kLimitHigh = 65535;
constexpr std::string_view kFullWidthColon = "\xEF\xBC\x9A";

using GridCells::Text;
using GridCells::ToInt;

tagTableError Error(const char* key, int row, int column) {
    // Rows are counted from 1 in the error; the column is passed on as the 0-based grid index.
    return {key, row + 1, column};
}

std::string Cut(const std::string& text, size_t chars) {
    return TruncateUtf16Units(text, chars);
}

bool Contains(const std::string& cell, const std::string& marker) {
    // An empty marker matches nothing, so an empty marker text never turns a row into a header.
    return !marker.empty() && cell.find(marker) != std::string::npos;
}

std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

// The value of a "<number>:" or "<number>：" line start; false when the line has none.
bool OptionValue(const std::string& line, int32_t& value) {
    // Example: "-3：Reverse" gives -3; "3 :x" gives false, since the colon must follow the digits
    // directly; "+:x" gives false for lack of digits.
    size_t pos = 0;
    if (pos < line.size() && (line[pos] == '-' || line[pos] == '+'))
        ++pos;
    const size_t digits = pos;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9')
        ++pos;
    if (pos == digits)
        return false;
    const std::string_view rest = std::string_view(line).substr(pos);
    if (rest.substr(0, 1) != ":" && rest.substr(0, kFullWidthColon.size()) != kFullWidthColon)
        return false;
    // The sign stays in the text given to ToInt, so negative values come through.
    value = ToInt(line.substr(0, pos));
    return true;
}

// The parameter being read, with the options text gathered from its continuation rows.
struct tagPending {
    tagParameter parameter;
    std::string options;
    tagFunctionGroup* target = nullptr;
    int row = 0;
};

TableCheck Finish(tagPending& pending) {
    if (!pending.target)
        return std::nullopt;
    // A group already holding 100 parameters rejects the new one; the error points at the
    // parameter's own row, column 2, not at the row that caused the flush.
    if (pending.target->parameters.size() >= kMaxGroupParameters)
        return Error("IDS_CReadExcelConfigure_str27", pending.row, 2);
    pending.parameter.options =
        CFuncodeTableReader::SplitOptions(pending.options, pending.parameter.nDisplayType);
    pending.target->parameters.push_back(std::move(pending.parameter));
    // Resetting clears target, so a second call does nothing until Read fills in the next
    // parameter.
    pending = tagPending{};
    return std::nullopt;
}

TableCheck ReadHeader(const CStdStringArray& grid, int row, std::map<int, tagFunctionGroup>& groups,
                      int& group) {
    const std::string& code = Text(grid, 1, row);
    if (code.empty() || (code[0] != 'P' && code[0] != 'p'))
        return Error("IDS_CReadExcelConfigure_str13", row, 1);
    // Only "P" followed by exactly two characters names a group: "P05" gives 5, while "P5" and
    // "P105" give -1.
    const int number = code.size() == 3 ? GridCells::GroupNumber(code.substr(1, 2)) : -1;
    if (number < 0)
        return Error("IDS_CReadExcelConfigure_str14", row, 1);
    // The group name comes from column 2, or from column 3 when column 2 is empty.
    const std::string& name = Text(grid, 2, row).empty() ? Text(grid, 3, row) : Text(grid, 2, row);
    if (name.empty())
        return Error("IDS_CReadExcelConfigure_str15", row, 2);
    group = number;
    // operator[] reuses a group already in the map, so a repeated header renames it and its later
    // parameters append to the same list.
    groups[number].name = Cut(name, kGroupNameChars);
    return std::nullopt;
}

TableCheck ReadLimits(const CStdStringArray& grid, int row, tagParameter& p) {
    using enLimit = CFuncodeTableReader::enLimit;
    const struct {
        int column;
        tagLimitValue& limit;
        std::string& text;
        const char* badReference;
        const char* outOfRange;
    } limits[] = {
        {8, p.minimum, p.minimumText, "IDS_CReadExcelConfigure_str22",
         "IDS_CReadExcelConfigure_str23"},
        {9, p.maximum, p.maximumText, "IDS_CReadExcelConfigure_str24",
         "IDS_CReadExcelConfigure_str25"},
    };
    // The text keeps the cell as written, while the value depends on p.nScale, so ReadParameter
    // must set the scale before calling this.
    for (const auto& l : limits) {
        const std::string& cell = Text(grid, l.column, row);
        l.text = Cut(cell, kShortChars);
        const enLimit result = CFuncodeTableReader::ParseLimit(cell, p.nScale, l.limit);
        if (result == enLimit::BadReference)
            return Error(l.badReference, row, l.column);
        if (result == enLimit::OutOfRange)
            return Error(l.outOfRange, row, l.column);
    }
    return std::nullopt;
}

TableCheck ReadParameter(const CStdStringArray& grid, int row, int group, bool special,
                         tagParameter& p) {
    // Columns: 0 Ethernet address, 1 serial address, 2 "group.number", 3 name, 4 default, 5 scale,
    // 6 attribute, 7 display type, 8 and 9 limits, 10 short text, 11 options.
    p.nEthernetAddr = ToInt(Text(grid, 0, row));
    p.nSerialAddr = ToInt(Text(grid, 1, row));
    const std::string& code = Text(grid, 2, row);
    const auto point = code.find('.');
    // Outside the special set the group part must match the current header, so "05.12" is accepted
    // only under P05; in the special set any group part passes.
    if (point == std::string::npos ||
        (!special && GridCells::GroupNumber(code.substr(0, point)) != group))
        return Error("IDS_CReadExcelConfigure_str17", row, 2);
    p.nNumber = ToInt(code.substr(point + 1));
    p.name = Cut(Text(grid, 3, row), kTextChars);
    if (p.name.empty())
        return Error("IDS_CReadExcelConfigure_str18", row, 3);
    const int32_t scale = ToInt(Text(grid, 5, row));
    // Zero is rejected because ParseLimit scales by the size of the scale; the int16 bounds keep
    // the cast below exact.
    if (scale == 0 || scale < INT16_MIN || scale > INT16_MAX)
        return Error("IDS_CReadExcelConfigure_str19", row, 5);
    p.nScale = static_cast<int16_t>(scale);
    p.nAttribute = ToInt(Text(grid, 6, row));
    if (p.nAttribute < 0 || p.nAttribute > 2)
        return Error("IDS_CReadExcelConfigure_str20", row, 6);
    p.nDisplayType = ToInt(Text(grid, 7, row));
    if (p.nDisplayType < kDisplayOptions || p.nDisplayType > kDisplayFormatted)
        return Error("IDS_CReadExcelConfigure_str21", row, 7);
    // Only the formatted display type gets special mode 2.
    p.nSpecialMode = p.nDisplayType == kDisplayFormatted ? 2 : 0;
    p.defaultText = Cut(Text(grid, 4, row), kDefaultChars);
    p.shortText = Cut(Text(grid, 10, row), kShortChars);
    if (auto error = ReadLimits(grid, row, p))
        return error;
    // Every parameter needs an options cell, even when its display type reads each line as a plain
    // option.
    if (Text(grid, 11, row).empty())
        return Error("IDS_CReadExcelConfigure_str26", row, 11);
    return std::nullopt;
}

// The leading decimal number of text ("-3276.8", ".5", "+7") times factor, truncated
// toward zero. Computed on the decimal digits: in binary floating point 1.005 × 1000
// comes out as 1004.999… and would lose a unit. Magnitudes far beyond any limit are
// returned as kTooLarge.
int64_t ScaledDecimal(std::string_view text, int factor) {
    // The mantissa stops at 13 digits, and the factor stays within the int16 range, so the product
    // stays far below INT64_MAX.
    constexpr int64_t kDigitsCap = 1'000'000'000'000; // keeps mantissa × factor in range
    constexpr int64_t kTooLarge = INT64_MAX;
    size_t pos = 0;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        ++pos;
    int64_t mantissa = 0;
    int64_t divisor = 1;
    bool point = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        // Fraction digits this far down never change the result of a power-of-ten scale.
        if (mantissa >= kDigitsCap || divisor >= kDigitsCap) {
            // Integer digits past the cap put the value far outside any limit range, so the
            // saturated kTooLarge makes ParseLimit report OutOfRange.
            if (!point)
                return negative ? -kTooLarge : kTooLarge;
            break;
        }
        mantissa = mantissa * 10 + (c - '0');
        divisor *= point ? 10 : 1;
    }
    // Example: "-3276.8" with factor 10 gives mantissa 32768 and divisor 10, so 327680 / 10 =
    // 32768, negated to -32768; "1.005" with factor 1000 gives 1005 exactly. Text with no digits
    // gives 0.
    const int64_t scaled = mantissa * factor / divisor;
    return negative ? -scaled : scaled;
}

} // namespace

CFuncodeTableReader::enLimit CFuncodeTableReader::ParseLimit(const std::string& text, int16_t scale,
                                                             tagLimitValue& limit) {
    // Blanks are removed first, so "P 01.05" is read as "P01.05", that is 1 * 65536 + 5.
    const std::string t = WithoutBlanks(text);
    if (!t.empty() && (t[0] == 'P' || t[0] == 'p')) {
        limit.bReference = true;
        // bReference is set before parsing, so it stays true even when BadReference is returned.
        return GridCells::ParseCode(t, limit.nValue) ? enLimit::Ok : enLimit::BadReference;
    }
    limit.bReference = false;
    // A negative scale marks a signed value; its size is the factor.
    const int64_t value = scale == 1 ? ToInt(t) : ScaledDecimal(t, std::abs(int(scale)));
    if (value < kLimitLow || value > kLimitHigh)
        return enLimit::OutOfRange;
    limit.nValue = static_cast<int32_t>(value);
    return enLimit::Ok;
}

std::vector<tagOption> CFuncodeTableReader::SplitOptions(const std::string& text, int displayType) {
    std::vector<tagOption> options;
    std::string line;
    auto finishLine = [&] {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The '/' is dropped and the line is kept, so the next line's text joins it with no
        // separator: "0:Off/" followed by "line" gives "0:Offline".
        if (!line.empty() && line.back() == '/') {
            line.pop_back();
            return; // continues on the next line
        }
        // Each option's value starts as its index among the kept options. For display type 0,
        // OptionValue replaces it with the written number, read from the uncut line, and the text
        // keeps its "<number>:" prefix.
        tagOption option{Cut(line, kTextChars), static_cast<int32_t>(options.size())};
        const bool valued = displayType != kDisplayOptions || OptionValue(line, option.nValue);
        // Empty lines, and lines after the 255th kept option, are dropped without an error.
        if (!line.empty() && valued && options.size() < kMaxOptions)
            options.push_back(std::move(option));
        line.clear();
    };
    for (const char c : text) {
        if (c == '\n')
            finishLine();
        else
            line += c;
    }
    finishLine();
    return options;
}

TableCheck CFuncodeTableReader::Read(const CStdStringArray& grid, const tagFuncodeMarkers& markers,
                                     std::map<int, tagFunctionGroup>& groups,
                                     tagFunctionGroup& special) {
    // group stays -1 until the first header. inSpecial never goes back to false, so after the
    // special-set header every parameter row goes to the special set, even under a later group
    // header.
    int group = -1;
    bool inSpecial = false;
    tagPending pending;
    for (int row = 0; row < grid.getRow(); ++row) {
        if (GridCells::RowIsEmpty(grid, row))
            continue;
        const std::string& first = Text(grid, 0, row);
        // A '/' in column 0 marks a continuation row only while a parameter is pending; before the
        // first parameter such a row is read as an ordinary row.
        if (first.find('/') != std::string::npos && pending.target) {
            if (Text(grid, 11, row).empty())
                return Error("IDS_CReadExcelConfigure_str26", row, 11);
            pending.options += "\n" + Text(grid, 11, row);
            continue;
        }
        // The pending parameter is flushed before the header checks, so it lands in the group it
        // was read under, not in the one a new header starts.
        if (auto error = Finish(pending))
            return error;
        if (Contains(first, markers.special)) {
            special.name = Cut(first, kSpecialNameChars);
            inSpecial = true;
            continue;
        }
        if (Contains(first, markers.group)) {
            if (auto error = ReadHeader(grid, row, groups, group))
                return error;
            continue;
        }
        if (!inSpecial && group < 0)
            return Error("IDS_CReadExcelConfigure_str17", row, 2);
        if (auto error = ReadParameter(grid, row, group, inSpecial, pending.parameter))
            return error;
        pending.options = Text(grid, 11, row);
        // The pointer into the map stays valid while later headers insert groups, since std::map
        // does not move its elements.
        pending.target = inSpecial ? &special : &groups[group];
        pending.row = row;
    }
    // The last parameter has no following row to flush it.
    return Finish(pending);
}
