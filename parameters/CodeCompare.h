#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CModelData;
struct tagParameter;

// One parameter whose value differs from its factory default, with the texts the list
// shows: code label, name, current value and default.
struct tagCompareRow {
    int nGroup = 0;
    int nNumber = 0;
    std::string label;
    std::string name;
    std::string value;
    std::string defaultText;
};

// The differing parameters of one group, in table order, under the group's caption.
struct tagCompareGroup {
    int nGroup = 0;
    std::string caption;
    std::vector<tagCompareRow> rows;
};

// What the compare reads: the drive's model, its value table and the texts that stand
// for a model-dependent default and for a value without an option.
struct tagCompareSource {
    const CModelData* pModel = nullptr;
    // The value held for (group, number); none while the drive never gave it.
    std::function<std::optional<uint16_t>(int group, int number)> value;
    bool bHexNumbering = false;
    int nHiddenGroup = -1; // left out, as the parameter views leave it out
    std::string modelDependentText;
    std::string noOptionText;
};

struct tagCompareResult {
    std::vector<tagCompareGroup> groups;
    // Parameters left out because their value was never read: nothing to compare yet.
    int nNotRead = 0;
};

// Finds the parameters of a drive whose current values differ from their defaults, by
// the display mode of each: enumerated values by the number of the option shown,
// decimal values as texts with the scale's decimals, hexadecimal values as "0x%x".
class CCodeCompare {
public:
    static tagCompareResult Compare(const tagCompareSource& source);

    // The caption of a group as the project tree shows it: "P%.2d " and its name.
    static std::string GroupCaption(int group, const std::string& name);
    // The text a value shows in the parameter views: the option text of an enumerated
    // parameter (noOptionText when none matches), otherwise the machine's value text.
    static std::string ValueText(const tagParameter& parameter, uint16_t value,
                                 const tagCompareSource& source);
    // Whether a value differs from the parameter's default text.
    static bool Differs(const tagParameter& parameter, uint16_t value);
};
