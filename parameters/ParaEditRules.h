#pragma once

#include "FileBaseDefine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct tagParameter;

// What accepting an edited value text comes to.
struct tagParaEdit {
    enum enOutcome {
        UNCHANGED,    // the text is the one shown: nothing is written
        WRITE,        // write value; text is what the cell shows from now on
        NOT_A_NUMBER, // a decimal parameter's text that is no number
        OUT_OF_LIMITS // the value lies outside the parameter's limits
    };
    enOutcome outcome = UNCHANGED;
    std::string text;
    uint16_t value = 0;
};

// The rules of the parameter grids, free of windows: the cell texts of a parameter,
// the accepting of an edited value, the history record of a write and the name filter.
class CParaEditRules {
public:
    // The current value of a limit that names another parameter (group * 65536 + number);
    // empty while that value is not known.
    using ValueOf = std::function<std::optional<uint16_t>(int32_t code)>;

    // Column 3: an option parameter shows the text of the option whose value is the
    // drive's (a negative value counts as 0), noOption when none matches or the value is
    // not known; other parameters the machine object's value text, empty when not known.
    static std::string ValueText(const tagParameter& parameter, std::optional<uint16_t> value,
                                 const std::string& machineText, const std::string& noOption);
    // Columns 4 to 6: a hexadecimal parameter's limit and default texts as "0x%04X" of
    // their decimal value; other parameters' texts as stored.
    static std::string LimitText(const tagParameter& parameter, const std::string& text);

    // Accepts the text entered for a parameter whose cell shows shown. A decimal
    // parameter's text is re-formatted with the decimals of its scale (1.5 with scale 100
    // becomes 1.50, written as 150); the value must lie within the parameter's limits.
    static tagParaEdit Accept(const tagParameter& parameter, const std::string& text,
                              const std::string& shown, const ValueOf& valueOf);
    // The raw value of a shown text: the integer at the start of an option text, a
    // decimal text times the scale, a hexadecimal text's value; empty when the text holds
    // no number.
    static std::optional<uint16_t> RawValue(const tagParameter& parameter, const std::string& text);
    // The limits a decimal value must keep, as raw values read with the parameter's sign.
    static bool IsWithinLimits(const tagParameter& parameter, int32_t raw, const ValueOf& valueOf);

    // The history record of a write: strings label ("P%02d.%02d"), time
    // ("%Y-%m-%d %H:%M:%S"), old text, new text; values code (group * 65536 + number),
    // old and new raw value.
    static tagValueInfo HistoryRecord(const tagParameter& parameter, int group,
                                      const std::string& time, const std::string& oldText,
                                      const std::string& newText);
    // The text a history value is shown with: "0x%04X" for a hexadecimal parameter,
    // otherwise the text recorded.
    static std::string HistoryText(const tagParameter& parameter, const std::string& recorded,
                                   int32_t raw);

    // A row is shown for a filter text that is empty or part of its code label or name,
    // letters of either case alike.
    static bool MatchesFilter(const std::string& filter, const std::string& label,
                              const std::string& name);
};
