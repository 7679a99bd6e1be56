/*
 * Converts a 16-bit value between bits, decimal text and hexadecimal text. It reads typed text
 * back into a value held within 0 to 0xFFFF, and judges which texts the fields may hold. The
 * readers share LeadingDigits, which stops growing at one past the maximum, so long digit runs
 * cannot overflow.
 */
#include "HexValue.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace HexValue {

namespace {

// Allows values just outside the limits; for example, 100.000005 passes an upper limit of 100.
constexpr double kLimitTolerance = 0.00001;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digit value of a hexadecimal digit in either case; -1 for any other character.
int HexDigit(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The value of the decimal digits at the start of text, held at kMaxValue + 1 once it
// passes 16 bits; pos ends after the last digit.
uint32_t LeadingDigits(std::string_view text, size_t& pos) {
    uint32_t value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos)
        value = std::min(value * 10 + static_cast<uint32_t>(text[pos] - '0'), kMaxValue + 1);
    return value;
}

} // namespace

bool IsBitSet(uint16_t value, int bit) {
    return (value >> bit) & 1U;
}

uint16_t FlipBit(uint16_t value, int bit) {
    return static_cast<uint16_t>(value ^ (1U << bit));
}

std::string DecimalText(uint16_t value) {
    return std::to_string(value);
}

std::string HexText(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    // The 8-byte buffer holds four hexadecimal digits and the terminator. No leading zeros are
    // added, so 10 gives "A".
    return text;
}

uint16_t ReadHex(std::string_view text) {
    uint32_t value = 0;
    for (const char c : text) {
        const int digit = HexDigit(c);
        if (digit >= 0)
            value = std::min(value * 16 + static_cast<uint32_t>(digit), kMaxValue + 1);
    }
    return static_cast<uint16_t>(std::min(value, kMaxValue));
}

uint16_t ReadBitDecimal(std::string_view text) {
    size_t pos = text.find_first_not_of(" \t");
    if (pos == std::string_view::npos)
        return 0;
    const bool negative = text[pos] == '-';
    if (text[pos] == '-' || text[pos] == '+')
        ++pos;
    const uint32_t value = LeadingDigits(text, pos);
    // A minus sign gives 0 whatever the digits. Text after the digits is ignored, so "12x" gives
    // 12.
    return negative ? 0 : static_cast<uint16_t>(std::min(value, kMaxValue));
}

double ReadDecimal(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return 0.0;
    // std::from_chars refuses a leading plus, so it is stepped over here; a leading minus is
    // parsed by from_chars itself.
    const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // Example: "3.5kg" gives 3.5, while "abc" and "." give 0.
    return error == std::errc() ? value : 0.0;
}

bool IsHexEntry(std::string_view text) {
    return text.size() <= kHexDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return IsDigit(c) || (c >= 'A' && c <= 'F');
           });
}

bool IsDecimalEntry(std::string_view text, bool bitMode) {
    if (bitMode) {
        size_t end = 0;
        // end must reach the end of the text, so any non-digit fails; the empty text passes with
        // value 0.
        return LeadingDigits(text, end) <= kMaxValue && end == text.size();
    }
    // Outside bit mode, "-", "." and "" are all accepted, so partial entries can be typed.
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return std::count(text.begin(), text.end(), '.') <= 1 &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '.'; });
}

bool IsWithinLimits(double v, double upper, double lower) {
    return v >= lower - kLimitTolerance && v <= upper + kLimitTolerance;
}

} // namespace HexValue
