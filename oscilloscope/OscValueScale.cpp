#include "OscValueScale.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int TextLength(int32_t n) {
    return static_cast<int>(std::to_string(n).size());
}

std::optional<double> ByFactor(const tagOscChannel& c, int64_t raw) {
    if (c.nUnitDivisor == 0)
        return std::nullopt;
    return double(raw) * double(c.fFactor) / double(c.nUnitDivisor);
}

std::optional<double> ByRated(const tagOscChannel& c, int64_t raw, double offset) {
    const double divisor = double(c.nRatedDivisor[0]) * double(c.nUnitDivisor);
    if (!c.pRated[0] || divisor == 0.0)
        return std::nullopt;
    return double(raw) * (double(*c.pRated[0]) + offset) / divisor;
}

} // namespace

std::optional<double> OscScaledValue(const tagOscChannel& channel, int64_t raw, bool replay) {
    switch (channel.nScaleType) {
    case 0: {
        // A negative scale only marks signed samples; the divisor is its size.
        const int divisor = std::abs(int(channel.nDecimal));
        return double(raw) / double(divisor == 0 ? 1 : divisor);
    }
    case 1:
    case 3:
        return ByFactor(channel, raw);
    case 2:
    case 4:
    case 6:
        return replay ? ByFactor(channel, raw) : ByRated(channel, raw, 0.0);
    case 5:
        return replay ? ByFactor(channel, raw) : ByRated(channel, raw, 2000.0);
    default:
        return std::nullopt;
    }
}

int OscDecimals(const tagOscChannel& channel) {
    int decimals = 0;
    if (channel.nScaleType == 0)
        decimals = TextLength(channel.nDecimal) - (channel.nDecimal < 0 ? 2 : 1);
    else
        decimals = TextLength(channel.nPrecisionRef) - 1;
    return decimals < 0 ? 0 : decimals;
}

std::string OscValueText(const tagOscChannel& channel, int64_t raw, bool replay) {
    if (raw == EMPTY_SAMPLE)
        return {};
    if (channel.nScaleType == 0 && channel.nDecimal == 1)
        return std::to_string(raw);
    const std::optional<double> value = OscScaledValue(channel, raw, replay);
    if (!value)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", OscDecimals(channel), *value);
    return text;
}
