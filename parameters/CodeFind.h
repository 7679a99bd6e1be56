#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CModelData;

// A parameter row of the all-parameters view, in tree order.
struct tagFindRow {
    int nGroup = 0;
    int nNumber = 0;
    std::string name;
};

// The name search's variants; the code search ignores them.
struct tagFindOptions {
    bool bWholeName = false; // the name equals the text instead of containing it
    bool bMatchCase = false; // letters of another case do not match
};

struct tagParameterCode {
    int nGroup = 0;
    int nNumber = 0;
};

// What a find gave: the row found, a code text that is no code, or no match.
enum class enFindResult { Found, BadCode, NotFound };

struct tagFindOutcome {
    enFindResult result = enFindResult::NotFound;
    int nRow = -1; // the row found
};

// Finds a parameter by its code ("p3.7" is P03.07) or by a piece of its name, walking
// the rows from the one after the current row and around, so that finding again moves
// on to the next match.
class CCodeFind {
public:
    // The rows of a model's groups 0 to 29 in table order, the hidden group left out.
    static std::vector<tagFindRow> Rows(const CModelData& model, int hiddenGroup);

    // True when the text is meant as a code: "P" or "p" and a digit, or with hexadecimal
    // numbering a digit or letter of the group followed by another or by the point, so
    // that a name such as "PID gain" is still found by name.
    static bool IsCodeText(std::string_view text, bool hexNumbering);
    // "P<group>.<number>" with one or two digits on each side of the first point,
    // hexadecimal digits with hexadecimal numbering (as the code labels show them);
    // none when the text breaks that rule.
    static std::optional<tagParameterCode> ParseCode(std::string_view text, bool hexNumbering);

    // Finds from the row after current (-1: from the first row).
    static tagFindOutcome Find(const std::vector<tagFindRow>& rows, std::string_view text,
                               const tagFindOptions& options, bool hexNumbering, int current);
};
