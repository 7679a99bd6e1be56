/*
 * Checks the 16-bit value helpers behind the dialogs' number fields. They flip and test single
 * bits and write a value as decimal or uppercase hex text. They read hex and decimal text back,
 * clamped to 0..65535, and decide which partial entries a hex or decimal field accepts. They also
 * test a value against limits with a small tolerance.
 */
#include "HexValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace HexValue;

TEST(HexValueTest, BitsAndTextsOfAValue) {
    // Setting bit 0 and then bit 15 of zero gives 1 + 0x8000 = 0x8001.
    uint16_t value = FlipBit(FlipBit(0, 0), 15);
    EXPECT_EQ(value, 0x8001);
    EXPECT_TRUE(IsBitSet(value, 15));
    EXPECT_FALSE(IsBitSet(value, 14));
    EXPECT_EQ(DecimalText(value), "32769");
    EXPECT_EQ(HexText(value), "8001");
    EXPECT_EQ(HexText(0xABCD), "ABCD");
    EXPECT_EQ(FlipBit(value, 15), 1);
}

// Reading drops any character that is not a hex digit and clamps to 65535. "10000" is 0x10000 and
// becomes 65535, and "G1" reads as 1. Leading zeros do not push "00000001F" past the limit.
TEST(HexValueTest, ReadHexStaysWithinSixteenBitsAndSkipsStrayCharacters) {
    const struct {
        const char* text;
        uint16_t value;
    } cases[] = {
        {"", 0},
        {"1F", 31},
        {"1f", 31},
        {"8001", 0x8001},
        {"FFFF", 65535},
        {"10000", 65535},
        {"FFFFFFFFF", 65535},
        {"1.F", 0x1F},
        {".", 0},
        {"g", 0},
        {"G1", 1},
        {"-1", 1},
        {"00000001F", 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadHex(c.text), c.value) << c.text;
}

// The bit reading clamps to 0..65535 and drops the fraction, so "-12.5" gives 0 and "70000" gives
// 65535. The plain reading keeps sign and fraction, and a lone "-" or "-." reads as 0.
TEST(HexValueTest, ReadDecimalNumbers) {
    const struct {
        const char* text;
        uint16_t bitValue;
        double value;
    } cases[] = {
        {"", 0, 0.0},
        {"31", 31, 31.0},
        {"32769", 32769, 32769.0},
        {"65535", 65535, 65535.0},
        {"70000", 65535, 70000.0},
        {"-5", 0, -5.0},
        {"-12.5", 0, -12.5},
        {"1.", 1, 1.0},
        {".5", 0, 0.5},
        {"-", 0, 0.0},
        {"-.", 0, 0.0},
        {"99999999999", 65535, 99999999999.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBitDecimal(c.text), c.bitValue) << c.text;
        EXPECT_DOUBLE_EQ(ReadDecimal(c.text), c.value) << c.text;
    }
}

// Hex entries take uppercase digits up to FFFF, and bit-decimal entries take digits up to 65535.
// Plain decimal entries also take one leading minus and one dot, even a lone ".". All three take
// the empty entry, and none takes a leading space.
TEST(HexValueTest, EntriesTheFieldsTake) {
    const struct {
        const char* text;
        bool hex;
        bool bitDecimal;
        bool plainDecimal;
    } cases[] = {
        {"", true, true, true},        {"1F", true, false, false},   {"1f", false, false, false},
        {"FFFF", true, false, false},  {"10000", false, true, true}, {"65535", false, true, true},
        {"65536", false, false, true}, {"g", false, false, false},   {"-12", false, false, true},
        {"1-2", false, false, false},  {"--1", false, false, false}, {"1.5", false, false, true},
        {"1.5.", false, false, false}, {"-.5", false, false, true},  {".", false, false, true},
        {" 1", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsHexEntry(c.text), c.hex);
        EXPECT_EQ(IsDecimalEntry(c.text, true), c.bitDecimal);
        EXPECT_EQ(IsDecimalEntry(c.text, false), c.plainDecimal);
    }
}

// The second argument is the upper limit and the third the lower. Against 100, 100.000009 passes
// and 100.00002 fails, and NaN fails.
TEST(HexValueTest, LimitsAllowAHundredThousandthBeyondEitherEnd) {
    EXPECT_TRUE(IsWithinLimits(100.000009, 100, 0));
    EXPECT_FALSE(IsWithinLimits(100.00002, 100, 0));
    EXPECT_TRUE(IsWithinLimits(-0.000009, 100, 0));
    EXPECT_FALSE(IsWithinLimits(-0.00002, 100, 0));
    EXPECT_FALSE(IsWithinLimits(std::nan(""), 100, 0));
}

} // namespace
