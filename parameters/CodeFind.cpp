/*
 * Finds a parameter in a flat list of the model's visible parameters, either by code such as
 * "P12.05" or by name. Rows flattens the groups once; Find uses IsCodeText to pick a code search
 * or a name search, and Walk scans from the row after the current one around the list, so repeated
 * calls that pass back the returned row step through every match in turn.
 */
#include "CodeFind.h"

#include "ModelData.h"

#include <algorithm>
#include <functional>

namespace {

int DigitOf(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One or two digits; -1 otherwise.
int NumberOf(std::string_view digits, bool hex) {
    // Two digits at most, in the chosen base: "05" gives 5, "1A" in hex gives 26, and "123" is
    // refused.
    if (digits.empty() || digits.size() > 2)
        return -1;
    int number = 0;
    for (const char c : digits) {
        const int digit = DigitOf(c, hex);
        if (digit < 0)
            return -1;
        number = number * (hex ? 16 : 10) + digit;
    }
    return number;
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Text of only spaces and tabs becomes empty; otherwise both ends are cut.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ASCII letters folded; the names' other letters (Chinese) have no case.
std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool NameMatches(const std::string& name, std::string_view text, const tagFindOptions& options) {
    const std::string haystack = options.bMatchCase ? name : Folded(name);
    const std::string needle = options.bMatchCase ? std::string(text) : Folded(text);
    // A whole name must be equal after the optional folding, otherwise a substring is enough; the
    // needle is never empty because Find returns early on empty text.
    return options.bWholeName ? haystack == needle : haystack.find(needle) != std::string::npos;
}

// The first row after current, going around, that the test takes.
int Walk(const std::vector<tagFindRow>& rows, int current,
         const std::function<bool(const tagFindRow&)>& matches) {
    const int count = static_cast<int>(rows.size());
    // A current row outside the list, such as -1, starts at row 0; with 3 rows and current 2 the
    // order is 0, 1, 2, so the current row is tried last. An empty list returns -1 without
    // dividing by its size.
    const int start = current >= 0 && current < count ? current + 1 : 0;
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        if (matches(rows[static_cast<size_t>(row)]))
            return row;
    }
    return -1;
}

} // namespace

std::vector<tagFindRow> CCodeFind::Rows(const CModelData& model, int hiddenGroup) {
    std::vector<tagFindRow> rows;
    for (const auto& [group, table] : model.groups) {
        // Out-of-range and hidden groups give no rows, so they cannot be found.
        if (group < 0 || group >= CModelData::kMachineGroups || group == hiddenGroup)
            continue;
        for (const tagParameter& parameter : table.parameters)
            rows.push_back({group, parameter.nNumber, parameter.name});
    }
    return rows;
}

bool CCodeFind::IsCodeText(std::string_view text, bool hexNumbering) {
    text = Trimmed(text);
    if (text.size() < 2 || (text[0] != 'P' && text[0] != 'p'))
        return false;
    // A "P" followed by a decimal digit is always taken as a code; with hex numbering a hex letter
    // counts only when the text ends there or goes on with '.' or another hex digit, so "PA.3" is
    // a code but "Pan" is a name.
    if (DigitOf(text[1], false) >= 0)
        return true;
    return hexNumbering && DigitOf(text[1], true) >= 0 &&
           (text.size() == 2 || text[2] == '.' || DigitOf(text[2], true) >= 0);
}

std::optional<tagParameterCode> CCodeFind::ParseCode(std::string_view text, bool hexNumbering) {
    text = Trimmed(text);
    if (text.empty() || (text[0] != 'P' && text[0] != 'p'))
        return std::nullopt;
    const size_t point = text.find('.');
    // A code needs a point: "P12" alone is refused, and because IsCodeText took it as a code, Find
    // reports BadCode.
    if (point == std::string_view::npos)
        return std::nullopt;
    // The group comes from the text between "P" and the point, the number from the rest: "P12.05"
    // gives 12 and 5, and in hex "P1A.0F" gives 26 and 15.
    const int group = NumberOf(text.substr(1, point - 1), hexNumbering);
    const int number = NumberOf(text.substr(point + 1), hexNumbering);
    if (group < 0 || number < 0)
        return std::nullopt;
    return tagParameterCode{group, number};
}

tagFindOutcome CCodeFind::Find(const std::vector<tagFindRow>& rows, std::string_view text,
                               const tagFindOptions& options, bool hexNumbering, int current) {
    text = Trimmed(text);
    if (text.empty())
        return {};
    if (IsCodeText(text, hexNumbering)) {
        const std::optional<tagParameterCode> code = ParseCode(text, hexNumbering);
        // A code that does not parse reports BadCode rather than falling back to a name search.
        if (!code)
            return {enFindResult::BadCode, -1};
        const int row = Walk(rows, current, [&](const tagFindRow& r) {
            return r.nGroup == code->nGroup && r.nNumber == code->nNumber;
        });
        // A valid code that matches no row gives the default-constructed outcome, the same as a
        // name that matches nothing.
        return row < 0 ? tagFindOutcome{} : tagFindOutcome{enFindResult::Found, row};
    }
    const int row = Walk(rows, current,
                         [&](const tagFindRow& r) { return NameMatches(r.name, text, options); });
    return row < 0 ? tagFindOutcome{} : tagFindOutcome{enFindResult::Found, row};
}
