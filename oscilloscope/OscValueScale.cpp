/*
 * Turns a channel's raw samples into the values shown to the user, and turns typed values back
 * into raw ones. OscScaledValue picks a formula by nScaleType. Type 0 divides by the magnitude of
 * nDecimal. Types 1 and 3 use the stored factor. Types 2, 4, 5 and 6 use the rated word behind
 * pRated[0] while live and the factor during replay. OscValueText formats that result with the
 * decimals from OscDecimals, and OscRawValue makes the same choice in reverse. Each formula that
 * divides returns no value instead of dividing by zero, and no path uses a rated word equal to
 * kOscUnknownWord.
 */
#include "OscValueScale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Character count of the decimal text, sign included: 100 gives 3 and -100 gives 4.
int TextLength(int32_t n) {
    return static_cast<int>(std::to_string(n).size());
}

// Example: raw 250, fFactor 0.1 and nUnitDivisor 5 give 250 × 0.1 / 5 = 5.0.
std::optional<double> ByFactor(const tagOscChannel& c, int64_t raw) {
    if (c.nUnitDivisor == 0)
        return std::nullopt;
    return double(raw) * double(c.fFactor) / double(c.nUnitDivisor);
}

// Example: raw 500, rated word 1000, offset 0, nRatedDivisor[0] 100 and nUnitDivisor 10 give 500 ×
// 1000 / 1000 = 500. A missing pointer or a zero product of the divisors yields no value.
std::optional<double> ByRated(const tagOscChannel& c, int64_t raw, double offset) {
    const double divisor = double(c.nRatedDivisor[0]) * double(c.nUnitDivisor);
    // 0xFFFF: the drive's value table has not read the rated value yet.
    if (!c.pRated[0] || *c.pRated[0] == kOscUnknownWord || divisor == 0.0)
        return std::nullopt;
    return double(raw) * (double(*c.pRated[0]) + offset) / divisor;
}

} // namespace

std::optional<double> OscScaledValue(const tagOscChannel& channel, int64_t raw, bool replay) {
    switch (channel.nScaleType) {
    case 0: {
        // A negative scale only marks signed samples; the divisor is its size.
        const int divisor = std::abs(int(channel.nDecimal));
        // Example: raw 1234 with nDecimal -100 gives 12.34. An nDecimal of 0 is treated as 1, so
        // the raw value passes through.
        return double(raw) / double(divisor == 0 ? 1 : divisor);
    }
    case 1:
    case 3:
        return ByFactor(channel, raw);
    case 2:
    case 4:
    case 6:
        // Types 2, 4 and 6 use the rated word unchanged while live, and during replay they use the
        // factor formula.
        return replay ? ByFactor(channel, raw) : ByRated(channel, raw, 0.0);
    case 5:
        // OscRawValue adds the same 2000 to the rated word, so the two directions match.
        return replay ? ByFactor(channel, raw) : ByRated(channel, raw, 2000.0);
    default:
        // Unknown types give no value, which OscValueText shows as empty text.
        return std::nullopt;
    }
}

// Example: nDecimal 100 gives 3 − 1 = 2 decimals, and nDecimal -100 gives 4 − 2 = 2, the extra 1
// dropping the sign. Other types count the digits of nPrecisionRef the same way. The result never
// goes below 0.
int OscDecimals(const tagOscChannel& channel) {
    int decimals = 0;
    if (channel.nScaleType == 0)
        decimals = TextLength(channel.nDecimal) - (channel.nDecimal < 0 ? 2 : 1);
    else
        decimals = TextLength(channel.nPrecisionRef) - 1;
    return decimals < 0 ? 0 : decimals;
}

std::string OscValueText(const tagOscChannel& channel, int64_t raw, bool replay) {
    // EMPTY_SAMPLE marks a ring slot without data, which is shown as a blank cell.
    if (raw == EMPTY_SAMPLE)
        return {};
    // A divisor of 1 prints the raw integer as it is, with no decimal point.
    if (channel.nScaleType == 0 && channel.nDecimal == 1)
        return std::to_string(raw);
    const std::optional<double> value = OscScaledValue(channel, raw, replay);
    if (!value)
        return {};
    char text[64];
    // Example: 12.34 with nDecimal 100 gets 2 decimals and prints as "12.34".
    std::snprintf(text, sizeof text, "%.*f", OscDecimals(channel), *value);
    return text;
}

std::optional<int32_t> OscRawValue(const tagOscChannel& channel, double value, bool replay) {
    // Example: 1.5 typed for nDecimal 10 becomes 1.505, then 15.05, which truncates to 15.
    // Negative input moves by -0.005 in the same way, and 0 stays 0.
    value += value > 0.0 ? 0.005 : value < 0.0 ? -0.005 : 0.0;
    double raw = 0.0;
    const int type = channel.nScaleType;
    // Replay sends every rated type through the factor, as OscScaledValue does.
    const bool byFactor = type == 1 || type == 3 || (replay && type >= 2 && type <= 6);
    if (type == 0) {
        const int divisor = std::abs(int(channel.nDecimal));
        raw = value * (divisor == 0 ? 1 : divisor);
    } else if (byFactor) {
        if (channel.fFactor == 0.0f)
            return std::nullopt;
        // This inverts ByFactor: value × nUnitDivisor / fFactor.
        raw = value * channel.nUnitDivisor / double(channel.fFactor);
    } else if (type >= 2 && type <= 6 && type != 3) {
        if (!channel.pRated[0] || *channel.pRated[0] == kOscUnknownWord)
            return std::nullopt;
        // Uses the same rated word and type-5 offset as ByRated, so both directions use the same
        // scale.
        const double rated = double(*channel.pRated[0]) + (type == 5 ? 2000.0 : 0.0);
        if (rated == 0.0)
            return std::nullopt;
        // This inverts ByRated: value × both divisors / (rated word + offset).
        raw = value * channel.nUnitDivisor * channel.nRatedDivisor[0] / rated;
    } else {
        return std::nullopt;
    }
    raw = std::trunc(raw);
    // NaN, infinities and results beyond 32 bits all return no value instead of reaching the cast.
    if (!std::isfinite(raw) || raw > INT32_MAX || raw < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(raw);
}
