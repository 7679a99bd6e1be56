/*
 * Turns a parameter's 16-bit drive value into the texts the grids show, and decides what an edited
 * text leads to. Accept first rewrites the text in its display type's form and stops when that
 * equals the shown text. It then gets the raw value from RawValue and, for decimal parameters
 * only, checks the 16-bit range and IsWithinLimits. IsWithinLimits takes each bound from LimitOf,
 * which may read another parameter's current value through ValueOf. HistoryRecord and HistoryText
 * reuse RawValue and the "0x%04X" form for the write history, and MatchesFilter compares the
 * filter text to a row's label and name with case ignored.
 */
#include "ParaEditRules.h"

#include "DatabaseTypes.h"
#include "GridCells.h"
#include "ModelData.h"
#include "ValueText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A code packs group and number into one value: P03.07 is 3 * 65536 + 7 = 196615.
constexpr int32_t kCodeGroupFactor = 65536;

// snprintf cuts any output past 95 characters and always ends the buffer with a terminator, so the
// string is at most 95 characters.
std::string Printf(const char* format, auto... args) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Only spaces and tabs are removed, and a text of nothing but blanks gives an empty string: "  12
// " becomes "12".
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole text as a decimal number; empty when anything else is in it.
std::optional<double> Decimal(const std::string& text) {
    const std::string t = Trimmed(text);
    // The character filter turns away texts that strtod would still read, such as "1e3", "0x10",
    // "inf" or "nan".
    if (t.empty() || t.find_first_not_of("+-.0123456789") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    // The end check turns away texts where strtod stops early, such as "1.2.3" or "1-2". isfinite
    // turns away digit strings too large for a double.
    if (end != t.c_str() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The whole text as a hexadecimal number with or without "0x"; empty otherwise.
std::optional<uint32_t> Hexadecimal(const std::string& text) {
    std::string t = Trimmed(text);
    // The prefix is stripped only when something follows it. "0x" alone keeps its 'x' and fails
    // the digit filter, and so does "0x0x1".
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t = t.substr(2);
    // At most eight hexadecimal digits fit a uint32_t, so strtoul cannot overflow here.
    if (t.empty() || t.size() > 8 ||
        t.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return static_cast<uint32_t>(std::strtoul(t.c_str(), nullptr, 16));
}

// The sign of nScale marks a signed parameter, as Signed reads it, and its size is the multiplier.
int AbsScale(const tagParameter& parameter) {
    return std::abs(static_cast<int>(parameter.nScale));
}

// A decimal text with as many decimals as the scale asks for.
std::string DecimalText(const tagParameter& parameter, double value) {
    // "%.*f" takes the decimal count as an argument and rounds the value to that many decimals.
    return Printf("%0.*f", CValueText::Decimals(parameter.nScale), value);
}

// The raw value of a decimal text, rounded to the nearest step: 1.15 with scale 100 is
// 115, although 1.15 * 100 is a little below it in binary.
int64_t DecimalRaw(const tagParameter& parameter, double value) {
    // max(1, ...) makes a scale of 0 multiply by 1. With scale -10, -1.5 gives llround(-15.0) =
    // -15.
    return std::llround(value * std::max(1, AbsScale(parameter)));
}

// A raw value as the drive holds it, read with the parameter's sign.
int32_t Signed(const tagParameter& parameter, uint16_t raw) {
    // With a negative scale 0xFFFF reads as -1, and otherwise as 65535.
    return parameter.nScale < 0 ? static_cast<int16_t>(raw) : raw;
}

// A referenced limit's nValue is the other parameter's code. If valueOf is empty or that value is
// not known, the result is empty, and IsWithinLimits then leaves that side unbounded.
std::optional<int32_t> LimitOf(const tagParameter& parameter, const tagLimitValue& limit,
                               const std::string& text, const CParaEditRules::ValueOf& valueOf) {
    if (limit.bReference) {
        const std::optional<uint16_t> value = valueOf ? valueOf(limit.nValue) : std::nullopt;
        return value ? std::optional<int32_t>(Signed(parameter, *value)) : std::nullopt;
    }
    // Limits are stored times the scale; a scale of 0 leaves the text's integer.
    return parameter.nScale == 0 ? GridCells::ToInt(text) : limit.nValue;
}

std::string Lower(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string CParaEditRules::ValueText(const tagParameter& parameter, std::optional<uint16_t> value,
                                      const std::string& machineText, const std::string& noOption) {
    if (parameter.nDisplayType != kDisplayOptions)
        return value ? machineText : std::string();
    if (!value)
        return noOption;
    // Read as signed and clamped at 0: 0xFFFF becomes -1 and then 0. The first option carrying
    // that value wins.
    const int32_t number = std::max<int32_t>(0, static_cast<int16_t>(*value));
    for (const tagOption& option : parameter.options)
        if (option.nValue == number)
            return option.text;
    return noOption;
}

std::string CParaEditRules::LimitText(const tagParameter& parameter, const std::string& text) {
    if (parameter.nDisplayType != kDisplayHex)
        return text;
    // The stored limit is masked to 16 bits, so a text of -1 is shown as 0xFFFF.
    return Printf("0x%04X", static_cast<unsigned>(GridCells::ToInt(text)) & 0xFFFFu);
}

tagParaEdit CParaEditRules::Accept(const tagParameter& parameter, const std::string& text,
                                   const std::string& shown, const ValueOf& valueOf) {
    tagParaEdit edit;
    edit.text = text;
    // Because the text is normalised before the comparison with shown, "1.5" typed over "1.50"
    // counts as unchanged.
    if (parameter.nDisplayType == kDisplayDecimal) {
        const std::optional<double> number = Decimal(text);
        if (!number) {
            edit.outcome = tagParaEdit::NOT_A_NUMBER;
            return edit;
        }
        edit.text = DecimalText(parameter, *number);
    } else if (parameter.nDisplayType == kDisplayHex) {
        // Valid hex up to 0xFFFF is rewritten, so "ff" becomes "0x00FF". Any other text stays as
        // typed, and RawValue then turns it down as NOT_A_NUMBER.
        if (const std::optional<uint32_t> hex = Hexadecimal(text); hex && *hex <= 0xFFFF)
            edit.text = Printf("0x%04X", static_cast<unsigned>(*hex));
    }
    // The outcome stays UNCHANGED and text keeps its normalised form.
    if (edit.text == shown)
        return edit;
    const std::optional<uint16_t> raw = RawValue(parameter, edit.text);
    if (!raw) {
        edit.outcome = tagParaEdit::NOT_A_NUMBER;
        return edit;
    }
    // RawValue casts to 16 bits, so wanted is checked here before anything is written. With scale
    // 100, 700.00 gives 70000, which is over UINT16_MAX and so OUT_OF_LIMITS instead of a cut
    // value. Decimal(edit.text) cannot be empty, since DecimalText produced that text. Option and
    // hex parameters get no limit check here.
    if (parameter.nDisplayType == kDisplayDecimal) {
        const int64_t wanted = DecimalRaw(parameter, *Decimal(edit.text));
        const bool fits = parameter.nScale < 0 ? wanted >= INT16_MIN && wanted <= INT16_MAX
                                               : wanted >= 0 && wanted <= UINT16_MAX;
        // The int32_t cast comes only after fits, so it cannot overflow.
        if (!fits || !IsWithinLimits(parameter, static_cast<int32_t>(wanted), valueOf)) {
            edit.outcome = tagParaEdit::OUT_OF_LIMITS;
            return edit;
        }
    }
    edit.outcome = tagParaEdit::WRITE;
    // For a signed parameter, -15 is written as its 16-bit two's complement, 65521.
    edit.value = *raw;
    return edit;
}

std::optional<uint16_t> CParaEditRules::RawValue(const tagParameter& parameter,
                                                 const std::string& text) {
    switch (parameter.nDisplayType) {
    case kDisplayOptions:
        // This is the one case that never returns empty.
        return static_cast<uint16_t>(GridCells::ToInt(text));
    case kDisplayDecimal:
        if (const std::optional<double> number = Decimal(text))
            return static_cast<uint16_t>(DecimalRaw(parameter, *number));
        return std::nullopt;
    default:
        if (const std::optional<uint32_t> hex = Hexadecimal(text); hex && *hex <= 0xFFFF)
            return static_cast<uint16_t>(*hex);
        return std::nullopt;
    }
}

bool CParaEditRules::IsWithinLimits(const tagParameter& parameter, int32_t raw,
                                    const ValueOf& valueOf) {
    const std::optional<int32_t> low =
        LimitOf(parameter, parameter.minimum, parameter.minimumText, valueOf);
    const std::optional<int32_t> high =
        LimitOf(parameter, parameter.maximum, parameter.maximumText, valueOf);
    // A missing bound leaves that side open. With both bounds missing, every raw value passes.
    return (!low || raw >= *low) && (!high || raw <= *high);
}

tagValueInfo CParaEditRules::HistoryRecord(const tagParameter& parameter, int group,
                                           const std::string& time, const std::string& oldText,
                                           const std::string& newText) {
    tagValueInfo record;
    // Four strings and three values are used, in the order listed for HistoryRecord.
    record.nStrNum = 4;
    // The label always uses decimal digits: group 3, number 7 gives "P03.07".
    record.strValue[0] = Printf("P%02d.%02d", group, parameter.nNumber);
    record.strValue[1] = time;
    record.strValue[2] = oldText;
    record.strValue[3] = newText;
    record.nValueNum = 3;
    record.nValue[0] = group * kCodeGroupFactor + parameter.nNumber;
    // A value that was not known is kept as -1.
    const auto raw = [&](const std::string& text) {
        const std::optional<uint16_t> value =
            text.empty() ? std::nullopt : RawValue(parameter, text);
        return value ? static_cast<int32_t>(*value) : -1;
    };
    record.nValue[1] = raw(oldText);
    record.nValue[2] = raw(newText);
    return record;
}

std::string CParaEditRules::HistoryText(const tagParameter& parameter, const std::string& recorded,
                                        int32_t raw) {
    // raw -1 means the value was not known, so the recorded text is shown.
    if (parameter.nDisplayType == kDisplayHex && raw >= 0)
        return Printf("0x%04X", static_cast<unsigned>(raw) & 0xFFFFu);
    return recorded;
}

bool CParaEditRules::MatchesFilter(const std::string& filter, const std::string& label,
                                   const std::string& name) {
    // The filter is trimmed and lowered once, and an empty filter matches every row.
    const std::string wanted = Lower(Trimmed(filter));
    return wanted.empty() || Lower(label).find(wanted) != std::string::npos ||
           Lower(name).find(wanted) != std::string::npos;
}
