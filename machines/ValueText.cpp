/*
 * Turns stored 16-bit drive values into display text. Parameter and Status take the scale and the
 * hex choice from their table entries and hand them to Scaled, which asks Decimals for the
 * precision. CodeLabel and TimeText build function-code labels and clock texts.
 */
#include "ValueText.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string Printf(const char* format, auto... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

} // namespace

std::string CValueText::Parameter(const tagParameter& parameter, uint16_t value, bool hexNumbering,
                                  const std::string& modelDependentText) {
    if (parameter.nDisplayType == kDisplayFormatted)
        return "****";
    // 0xFFFF shows as unknown only when the parameter's default text equals the model-dependent
    // text; for any other parameter it is formatted like any value.
    if (value == 0xFFFF && parameter.defaultText == modelDependentText)
        return "****";
    return Scaled(parameter.nScale, value, hexNumbering || parameter.nDisplayType == kDisplayHex);
}

std::string CValueText::Status(const tagStatusEntry& entry, uint16_t value, bool hexNumbering) {
    return Scaled(entry.nScale, value, hexNumbering);
}

std::string CValueText::Scaled(int16_t scale, uint16_t value, bool hex) {
    int s = scale;
    int v = value;
    // A negative scale reads the value as signed: 0xFFF6 with scale -10 becomes -10, and then
    // -1.0.
    if (s < 0) {
        v = static_cast<int16_t>(value);
        s = -s;
    }
    // Scales 0 and 1 both give an integer. Once a scale divides, hex is ignored: 1234 with scale
    // 10 gives "123.4".
    if (s > 1) {
        const float shown = static_cast<float>(v) / static_cast<float>(s);
        return Printf("%0.*f", Decimals(s), static_cast<double>(shown));
    }
    return hex ? Printf("0x%04X", static_cast<unsigned>(value)) : Printf("%d", v);
}

int CValueText::Decimals(int scale) {
    int s = std::abs(scale);
    int k = 0;
    while (s > 1) {
        s /= 10;
        ++k;
    }
    return k;
}

std::string CValueText::CodeLabel(int group, int number, bool hexNumbering) {
    if (!hexNumbering)
        return Printf("P%02d.%02d", group, number);
    return group < 10 ? Printf("P%02X.%02X", group, number) : Printf("P%X.%02X", group, number);
}

std::string CValueText::TimeText(const std::string& pattern, int hour, int minute, int second) {
    const int fields[3] = {hour, minute, second};
    std::string text;
    int used = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only the first three "%02d" fields take hour, minute and second; later ones are copied
        // as text. i += 3 and the loop step together pass the four matched characters.
        if (used < 3 && pattern.compare(i, 4, "%02d") == 0) {
            text += Printf("%02d", fields[used++]);
            i += 3;
        } else {
            text += pattern[i];
        }
    }
    return text;
}
