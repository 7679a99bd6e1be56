#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The value rules of the bit-entry dialogs, free of any window: a 16-bit value shown as
// sixteen bits, as a decimal number and as a hexadecimal number.
namespace HexValue {

inline constexpr int kBits = 16;
inline constexpr size_t kHexDigits = 4;
inline constexpr uint32_t kMaxValue = 0xFFFF;

bool IsBitSet(uint16_t value, int bit);
uint16_t FlipBit(uint16_t value, int bit);

// The value as the decimal field shows it ("%d") and as the hexadecimal field ("%X").
std::string DecimalText(uint16_t value);
std::string HexText(uint16_t value);

// The hexadecimal digits of text, most significant first, in either case. A character
// that is no hexadecimal digit counts for nothing (it must not become a digit of its
// own), and a number beyond 16 bits is held at 0xFFFF instead of wrapping.
uint16_t ReadHex(std::string_view text);

// The leading decimal integer of text as the C library reads it, held within 0 to 0xFFFF.
uint16_t ReadBitDecimal(std::string_view text);

// The leading floating-point number of text; 0 when it has none. Always read with a
// point, whatever the desktop's locale.
double ReadDecimal(std::string_view text);

// True when text may stand in the hexadecimal field: at most four digits 0-9, A-F.
bool IsHexEntry(std::string_view text);

// True when text may stand in the decimal field. In bit mode: digits only, reading no
// more than 65535. Otherwise: an optional leading minus, digits and at most one point.
bool IsDecimalEntry(std::string_view text, bool bitMode);

// True when v lies within lower..upper, allowing 0.00001 beyond either end.
bool IsWithinLimits(double v, double upper, double lower);

} // namespace HexValue
