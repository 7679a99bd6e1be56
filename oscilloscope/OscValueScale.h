#pragma once

#include "OscDefine.h"

#include <optional>
#include <string>

// Raw samples of a channel as the user reads them, by the channel's scaling type.
// replay: the run came from a file, so the stored factor stands in for the drive's
// rated value.

// The scaled value; none when the channel lacks what its type needs (a rated word, a
// divisor other than 0).
std::optional<double> OscScaledValue(const tagOscChannel& channel, int64_t raw, bool replay);
// Decimals shown for the channel's values.
int OscDecimals(const tagOscChannel& channel);
// The scaled value as text ("%d" for integer display, else "%.*f"); empty for an empty
// sample or a value that cannot be scaled.
std::string OscValueText(const tagOscChannel& channel, int64_t raw, bool replay);
// The raw value of a value the user typed: rounded away from zero by 0.005, then scaled
// back by the channel's type and truncated; none when the channel lacks what its type
// needs or the result leaves 32 bits.
std::optional<int32_t> OscRawValue(const tagOscChannel& channel, double value, bool replay);
