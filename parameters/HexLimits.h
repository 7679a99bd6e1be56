#pragma once

#include <cstdint>

class CModelData;

// The limit check of a hexadecimal parameter's value: code is group * 65536 + number.
// The parameter's minimum and maximum texts are read as decimal integers and the value
// is accepted when it lies between them. A parameter the model does not hold accepts no
// value, since nothing says what the drive would take.
bool IsWithinHexLimits(const CModelData* model, int32_t code, uint16_t value);
