/*
 * A small drive model built in memory for the compare and find tests, with groups stored by number
 * in the model's group map. Group 0 has one parameter of each display mode, one of them with a
 * model-dependent default. Groups 3, 12 and a hidden group 29 add a sparse numbering to search
 * through.
 */
#pragma once

#include "ModelData.h"

#include <memory>
#include <string>
#include <vector>

// A small drive model for the compare and find rules: a parameter of each display mode
// in group 0, a group 3 with P03.07, a group 12 and a hidden group 29.
namespace comparemodel {

// The default text of P00.03; tests compare row defaults against this text.
inline constexpr const char* kModelDependent = "Model dependent";
inline constexpr const char* kNoOption = "Unknown value";
// Number of the group that holds the factory parameter.
inline constexpr int kHiddenGroup = 29;

// Scale defaults to 1 and options to empty, so a plain entry needs only number, name, mode and
// default.
inline tagParameter Parameter(int number, const std::string& name, int display,
                              const std::string& defaultText, int16_t scale = 1,
                              std::vector<tagOption> options = {}) {
    tagParameter p;
    p.nNumber = number;
    p.name = name;
    p.nDisplayType = display;
    p.defaultText = defaultText;
    p.nScale = scale;
    p.options = std::move(options);
    return p;
}

inline std::shared_ptr<CModelData> Model() {
    auto model = std::make_shared<CModelData>();
    model->groups[0] = {"Basic functions",
                        {Parameter(0, "Maximum frequency", kDisplayDecimal, "50", 10),
                         Parameter(1, "Run command source", kDisplayOptions, "0", 1,
                                   {{"0:Keypad", 0}, {"1:Terminals", 1}}),
                         Parameter(2, "Terminal polarity", kDisplayHex, "31"),
                         Parameter(3, "Acceleration time", kDisplayDecimal, kModelDependent, 10),
                         Parameter(4, "Software version", kDisplayFormatted, "0")}};
    // Numbers 5, 7 and 8 leave gaps, so a code like P03.06 names no parameter.
    model->groups[3] = {"Auxiliary functions",
                        {Parameter(5, "Jog frequency", kDisplayDecimal, "2.00", 100),
                         Parameter(7, "PID gain", kDisplayDecimal, "1.0", 10),
                         Parameter(8, "Jog acceleration time", kDisplayDecimal, "20.0", 10)}};
    model->groups[12] = {"Communication", {Parameter(3, "Baud rate", kDisplayDecimal, "96")}};
    model->groups[kHiddenGroup] = {"Factory", {Parameter(0, "Factory code", kDisplayDecimal, "0")}};
    return model;
}

} // namespace comparemodel
