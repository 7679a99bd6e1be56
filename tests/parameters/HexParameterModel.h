/*
 * Builds a model that holds one hexadecimal parameter, P05.01, with the given limit texts, and
 * gives its code as a constant.
 */
#pragma once

#include "ModelData.h"

#include <memory>
#include <string>

// A model with one hexadecimal parameter, P05.01, whose limit texts are given.
inline std::shared_ptr<CModelData> HexParameterModel(const std::string& minimum,
                                                     const std::string& maximum) {
    auto model = std::make_shared<CModelData>();
    tagFunctionGroup& group = model->groups[5];
    // Two entries, so the parameter sits at position 1 and entry 0 stays default-built.
    group.parameters.resize(2);
    tagParameter& parameter = group.parameters[1];
    parameter.nNumber = 1;
    parameter.nDisplayType = kDisplayHex;
    parameter.minimumText = minimum;
    parameter.maximumText = maximum;
    return model;
}

// Group in the high 16 bits and number in the low: 5 * 65536 + 1 is 327681.
inline constexpr int32_t kHexParameterCode = 5 * 65536 + 1;
