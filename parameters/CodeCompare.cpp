/*
 * Lists a drive's parameters whose values differ from their model defaults. Compare walks the
 * model's groups in map order, skips hidden and out-of-range groups and parameters that cannot be
 * compared, asks the source for each value and keeps those Differs reports, each with its label,
 * name and texts. Differs compares in the parameter's own display form, so values that differ only
 * in formatting do not count.
 */
#include "CodeCompare.h"

#include "GridCells.h"
#include "ModelData.h"
#include "ValueText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kGroups = CModelData::kMachineGroups;

// The option shown for a value; a negative value shows the option of 0.
const tagOption* OptionOf(const tagParameter& parameter, uint16_t value) {
    // The word is read as signed and clamped: 0xFFFF becomes -1 and then 0, so it takes option 0
    // when the parameter has one.
    const int v = std::max(0, int(static_cast<int16_t>(value)));
    for (const tagOption& option : parameter.options)
        if (option.nValue == v)
            return &option;
    return nullptr;
}

// The number an option text begins with ("2:AI2"), up to the first ':' or, without
// one, the first full-width colon.
int32_t OptionNumber(const std::string& text) {
    // With neither separator, end stays npos and substr passes the whole text to GridCells::ToInt.
    size_t end = text.find(':');
    if (end == std::string::npos)
        end = text.find("\xEF\xBC\x9A");
    return GridCells::ToInt(std::string_view(text).substr(0, end));
}

// A default given as a number: decimal, or hexadecimal after "0x".
int32_t NumberOf(const std::string& text) {
    const size_t start = text.find_first_not_of(' ');
    // Leading spaces are skipped only to find a lowercase "0x" prefix; any other text goes to
    // GridCells::ToInt as it is.
    if (start != std::string::npos && text.compare(start, 2, "0x") == 0)
        return static_cast<int32_t>(std::strtol(text.c_str() + start + 2, nullptr, 16));
    return GridCells::ToInt(text);
}

std::string Fixed(int decimals, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.*f", decimals, value);
    return buffer;
}

std::string Hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", value);
    return buffer;
}

std::string DefaultShown(const tagParameter& parameter) {
    if (parameter.nDisplayType != kDisplayHex)
        return parameter.defaultText;
    char buffer[16];
    // The default shows as four uppercase hex digits of its low 16 bits: a default text of "0x1a"
    // shows as "0x001A".
    std::snprintf(buffer, sizeof buffer, "0x%04X",
                  static_cast<unsigned>(NumberOf(parameter.defaultText)) & 0xFFFFu);
    return buffer;
}

} // namespace

std::string CCodeCompare::GroupCaption(int group, const std::string& name) {
    char buffer[16];
    // The field is padded to two digits: group 3 gives "P03 ".
    std::snprintf(buffer, sizeof buffer, "P%.2d ", group);
    return buffer + name;
}

std::string CCodeCompare::ValueText(const tagParameter& parameter, uint16_t value,
                                    const tagCompareSource& source) {
    if (parameter.nDisplayType == kDisplayOptions) {
        const tagOption* option = OptionOf(parameter, value);
        return option ? option->text : source.noOptionText;
    }
    return CValueText::Parameter(parameter, value, source.bHexNumbering, source.modelDependentText);
}

bool CCodeCompare::Differs(const tagParameter& parameter, uint16_t value) {
    switch (parameter.nDisplayType) {
    case kDisplayOptions: {
        // A value without an option is compared as the number it is, not as the 0 its
        // "no option" text would read as.
        const tagOption* option = OptionOf(parameter, value);
        const int32_t current = option ? OptionNumber(option->text) : int32_t(value);
        // The option's leading number is compared with the default text as read by
        // GridCells::ToInt.
        return current != GridCells::ToInt(parameter.defaultText);
    }
    case kDisplayDecimal: {
        const int decimals = CValueText::Decimals(parameter.nScale);
        const std::string current = CValueText::Scaled(parameter.nScale, value, false);
        // Both sides are compared as text with the scale's decimals: with one decimal a default of
        // "5" becomes "5.0" and is compared with the value's scaled text.
        return current != Fixed(decimals, std::strtod(parameter.defaultText.c_str(), nullptr));
    }
    case kDisplayHex:
        // Both sides take the lowercase "0x%x" form, the default masked to 16 bits, so a default
        // of "0x00FF" and a value of 255 both give "0xff" and do not differ.
        return Hex(value) != Hex(static_cast<uint32_t>(NumberOf(parameter.defaultText)) & 0xFFFFu);
    default:
        // Other display modes never count as differing.
        return false;
    }
}

tagCompareResult CCodeCompare::Compare(const tagCompareSource& source) {
    tagCompareResult result;
    // Without a model or a value reader the result is empty with nNotRead 0.
    if (source.pModel == nullptr || !source.value)
        return result;
    for (const auto& [group, table] : source.pModel->groups) {
        // Skipped groups add nothing, not even to nNotRead.
        if (group < 0 || group >= kGroups || group == source.nHiddenGroup)
            continue;
        tagCompareGroup differing{group, GroupCaption(group, table.name), {}};
        for (const tagParameter& parameter : table.parameters) {
            // A default that depends on the drive, and a value the machine object formats
            // itself, give nothing to compare.
            if (parameter.defaultText == source.modelDependentText ||
                parameter.nDisplayType == kDisplayFormatted)
                continue;
            const std::optional<uint16_t> value = source.value(group, parameter.nNumber);
            // A parameter the source has no value for is counted as not read and never compared.
            if (!value) {
                ++result.nNotRead;
                continue;
            }
            if (!Differs(parameter, *value))
                continue;
            differing.rows.push_back(
                {group, parameter.nNumber,
                 CValueText::CodeLabel(group, parameter.nNumber, source.bHexNumbering),
                 parameter.name, ValueText(parameter, *value, source), DefaultShown(parameter)});
        }
        // Groups without a differing parameter are left out of the result.
        if (!differing.rows.empty())
            result.groups.push_back(std::move(differing));
    }
    return result;
}
