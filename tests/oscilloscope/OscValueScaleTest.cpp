/*
 * Checks both conversions between a channel's raw samples and its display values: OscValueText
 * turns a raw sample into text, and OscRawValue turns a typed value back into a raw integer. Each
 * case builds a tagOscChannel by hand from a scale type, scale, precision, unit divisor, factor
 * and a pointer to a rated word. Live rows scale by the rated word and replay rows by fFactor.
 * Channels that cannot be scaled give empty text or std::nullopt.
 */
#include "OscValueScale.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The expected texts show that precision picks the decimals: 10 gives one, 100 gives two and 1
// gives none. Type 0 takes its decimals from nDecimal instead.
TEST(OscValueScaleTest, EachScalingTypeLiveAndInReplay) {
    const uint16_t rated = 150; // rated current 15.0 A (divisor 10)
    struct {
        int32_t type;
        int16_t decimal;
        int32_t precision;
        int64_t raw;
        bool replay;
        const char* text;
    } const cases[] = {
        {0, 1, 0, -5, false, "-5"},
        {0, 100, 0, 2512, false, "25.12"},
        {0, 10, 0, 7, false, "0.7"},
        {0, -100, 0, -2512, false, "-25.12"}, // a negative scale marks signed samples
        {0, -1, 0, -3, false, "-3"},
        {1, 1, 10, 4096, false, "1000.0"},  // 4096 × 1000 ÷ 4096
        {3, 1, 100, 8192, false, "50.00"},  // 8192 × 100 ÷ 16384
        {2, 1, 10, 4096, false, "15.0"},    // 4096 × 150 ÷ (10 × 4096)
        {4, 1, 1, 16384, false, "15"},      // 16384 × 150 ÷ (10 × 16384)
        {6, -1, 10, -2896, false, "-15.0"}, // -2896 × 150 ÷ (10 × 2896)
        {5, 1, 1, 32767, false, "215"},     // 32767 × (150 + 2000) ÷ (10 × 32767)
        {2, 1, 10, 4096, true, "2.0"},      // replay: 4096 × 2 ÷ 4096
        {5, 1, 10, 32767, true, "2.0"},     // replay: 32767 × 2 ÷ 32767
    };
    // Unit divisors are indexed by scale type, so every case's type must lie in 0 to 6. Entry 0 is
    // unused because type 0 divides only by nDecimal.
    constexpr int32_t divisors[] = {0, 4096, 4096, 16384, 16384, 32767, 2896};
    for (const auto& c : cases) {
        tagOscChannel channel;
        channel.nScaleType = c.type;
        channel.nDecimal = c.decimal;
        channel.nPrecisionRef = c.precision;
        channel.nUnitDivisor = divisors[c.type];
        channel.fFactor = c.type == 1 ? 1000.0f : c.type == 3 ? 100.0f : 2.0f;
        // The channel keeps only a pointer, so rated must outlive each call. 150 over a rated
        // divisor of 10 gives the 15.0 that live rows scale by.
        channel.pRated[0] = &rated;
        channel.nRatedDivisor[0] = 10;
        EXPECT_EQ(OscValueText(channel, c.raw, c.replay), c.text)
            << "type " << c.type << " raw " << c.raw << (c.replay ? " replay" : "");
    }
}

TEST(OscValueScaleTest, WhatCannotBeScaledGivesNoText) {
    tagOscChannel channel;
    // EMPTY_SAMPLE marks a slot without data and gives no text, even on a default channel.
    EXPECT_EQ(OscValueText(channel, EMPTY_SAMPLE, false), "");
    channel.nScaleType = 2;
    channel.nUnitDivisor = 4096;
    channel.nRatedDivisor[0] = 10;
    EXPECT_EQ(OscValueText(channel, 100, false), ""); // no rated word
    const uint16_t unread = 0xFFFF;                   // the drive has not answered it yet
    channel.pRated[0] = &unread;
    EXPECT_EQ(OscValueText(channel, 100, false), "");
    EXPECT_EQ(OscRawValue(channel, 1.0, false), std::nullopt);
    channel.nScaleType = 1;
    channel.nUnitDivisor = 0;
    EXPECT_EQ(OscValueText(channel, 100, false), "");
    channel.nScaleType = 7;
    EXPECT_EQ(OscValueText(channel, 100, false), "");
    channel.nScaleType = 0;
    channel.nDecimal = 0;
    // A decimal of 0 is taken as no scaling, so 12 reads "12".
    EXPECT_EQ(OscValueText(channel, 12, false), "12");
}

} // namespace

namespace {

// Each expected result adds half a display step, 0.005, to the magnitude and then truncates toward
// zero, so -12.34 gives -123 just as 12.34 gives 123. A value past the int32 range, such as 3e10,
// gives std::nullopt.
TEST(OscValueScaleTest, TypedValuesGoBackToRawUnitsRoundedAwayFromZero) {
    const uint16_t rated = 150;
    struct {
        int32_t type;
        int16_t decimal;
        double value;
        bool replay;
        std::optional<int32_t> raw;
    } const cases[] = {
        {0, 10, 12.34, false, 123}, // 12.345 × 10 = 123.45, truncated
        {0, 10, -12.34, false, -123},
        {0, 100, 0.996, false, 100}, // 1.001 × 100: the rounding reaches the next step
        {0, -100, -25.12, false, -2512},
        {0, 1, 7.0, false, 7},
        {1, 1, 1000.0, false, 4096}, // 1000.005 × 4096 ÷ 1000
        {2, 1, 15.0, false, 4097},   // 15.005 × 4096 × 10 ÷ 150 = 4097.4
        {5, 1, 215.0, false, 32767}, // 215.005 × 32767 × 10 ÷ 2150
        {2, 1, 2.0, true, 4106},     // replay, by the stored factor: 2.005 × 4096 ÷ 2
        {0, 1, 3e10, false, std::nullopt},
    };
    constexpr int32_t divisors[] = {0, 4096, 4096, 16384, 16384, 32767, 2896};
    for (const auto& c : cases) {
        tagOscChannel channel;
        channel.nScaleType = c.type;
        channel.nDecimal = c.decimal;
        channel.nUnitDivisor = divisors[c.type];
        // Every type except 1 gets 2.0, which the replay row divides by: 2.005 × 4096 ÷ 2 =
        // 4106.24, truncated to 4106.
        channel.fFactor = c.type == 1 ? 1000.0f : 2.0f;
        channel.pRated[0] = &rated;
        channel.nRatedDivisor[0] = 10;
        EXPECT_EQ(OscRawValue(channel, c.value, c.replay), c.raw)
            << "type " << c.type << " value " << c.value << (c.replay ? " replay" : "");
    }
    // A fresh channel has no rated word, so a live type 2 value has nothing to convert by.
    tagOscChannel unrated;
    unrated.nScaleType = 2;
    unrated.nUnitDivisor = 4096;
    EXPECT_EQ(OscRawValue(unrated, 1.0, false), std::nullopt);
}

} // namespace
