#pragma once

#include "DatabaseTypes.h"

#include <cstdint>
#include <string>

// The texts a machine object shows for stored 16-bit values, and the function-code
// labels. Plain functions of the value and its table entry, so every view and record
// list formats a value the same way.
class CValueText {
public:
    // A parameter's value: "****" for values the program formats itself (display type 3)
    // and for an unknown model-dependent value; otherwise the scaled value.
    static std::string Parameter(const tagParameter& parameter, uint16_t value, bool hexNumbering,
                                 const std::string& modelDependentText);
    // A monitored value with its status entry's scale; integers are hexadecimal only on
    // models with hexadecimal numbering.
    static std::string Status(const tagStatusEntry& entry, uint16_t value, bool hexNumbering);
    // The value with a scale: a negative scale reads it signed; a scale above 1 gives as
    // many decimals as divisions by 10 bring the scale to 1 or below; else an integer,
    // "0x%04X" when hex is asked for, "%d" otherwise.
    static std::string Scaled(int16_t scale, uint16_t value, bool hex);
    // Divisions by 10 that bring |scale| down to 1 or below (10 -> 1, 20 -> 2, 5 -> 1).
    static int Decimals(int scale);
    // "P%02d.%02d"; with hexadecimal numbering "P%02X.%02X" below group 10, "P%X.%02X"
    // from group 10.
    static std::string CodeLabel(int group, int number, bool hexNumbering);
    // A language text with up to three "%02d" fields filled with hour, minute, second;
    // any other '%' is copied as it stands, so a damaged text cannot break the format.
    static std::string TimeText(const std::string& pattern, int hour, int minute, int second);
};
