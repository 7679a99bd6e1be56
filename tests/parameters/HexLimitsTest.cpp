/*
 * Checks IsWithinHexLimits against models from HexParameterModel. It covers values inside and
 * outside the limit texts, codes the model does not hold, and finding a parameter by its number.
 * Codes are group * 65536 + number.
 */
#include "HexLimits.h"
#include "HexParameterModel.h"

#include <gtest/gtest.h>

namespace {

// Limits are inclusive. Spaces around the text and trailing words after the number are tolerated:
// " 4 " and "8 units" read as 4 and 8.
TEST(HexLimitsTest, ValueBetweenTheLimitTexts) {
    const struct {
        const char* minimum;
        const char* maximum;
        uint16_t value;
        bool within;
    } cases[] = {
        {"0", "255", 255, true},      {"0", "255", 256, false}, {"0", "65535", 0xFFFF, true},
        {"0", "65535", 0x8001, true}, {"16", "31", 15, false},  {"16", "31", 16, true},
        {" 4 ", "8 units", 8, true},  {"4", "8", 9, false},
    };
    for (const auto& c : cases) {
        const auto model = HexParameterModel(c.minimum, c.maximum);
        EXPECT_EQ(IsWithinHexLimits(model.get(), kHexParameterCode, c.value), c.within)
            << c.minimum << ".." << c.maximum << " " << c.value;
    }
}

TEST(HexLimitsTest, AParameterTheModelDoesNotHoldAcceptsNothing) {
    const auto model = HexParameterModel("0", "65535");
    // No model, a number not in group 5, a group not in the model, and a negative code each reject
    // even 0.
    EXPECT_FALSE(IsWithinHexLimits(nullptr, kHexParameterCode, 0));
    EXPECT_FALSE(IsWithinHexLimits(model.get(), 5 * 65536 + 2, 0));
    EXPECT_FALSE(IsWithinHexLimits(model.get(), 6 * 65536 + 1, 0));
    EXPECT_FALSE(IsWithinHexLimits(model.get(), -1, 0));
}

TEST(HexLimitsTest, TheParameterIsFoundByItsNumberNotItsPosition) {
    auto model = HexParameterModel("0", "15");
    // Entry 0 of group 5 is taken over and renumbered, so position and number no longer agree.
    tagParameter& p = model->groups[5].parameters[0];
    p.nNumber = 4; // the table skips P05.00 and lists P05.04 first
    p.nDisplayType = kDisplayHex;
    p.minimumText = "100";
    p.maximumText = "200";
    EXPECT_TRUE(IsWithinHexLimits(model.get(), 5 * 65536 + 4, 150));
    // P05.00 no longer exists by number, although an entry still sits at position 0.
    EXPECT_FALSE(IsWithinHexLimits(model.get(), 5 * 65536 + 0, 150));
}

} // namespace
