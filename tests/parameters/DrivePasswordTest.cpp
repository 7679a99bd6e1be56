/*
 * Checks the drive password rule on pairs of typed texts: both must match and form a whole number
 * from 0 to 65535. The table lists the expected outcome and value for each pair.
 */
#include "DrivePassword.h"

#include <gtest/gtest.h>

namespace {

TEST(DrivePasswordTest, BothTextsAgreeOnANumberUpTo65535) {
    const struct {
        const char* first;
        const char* second;
        CDrivePassword::enCheck check;
        uint16_t value;
    } cases[] = {
        {"1234", "1234", CDrivePassword::ACCEPTED, 1234},
        {"0", "0", CDrivePassword::ACCEPTED, 0},
        {"65535", "65535", CDrivePassword::ACCEPTED, 65535},
        {"1234", "1235", CDrivePassword::DIFFERENT, 0},
        {"65536", "65536", CDrivePassword::OUT_OF_RANGE, 0},
        {"999999", "999999", CDrivePassword::OUT_OF_RANGE, 0},
        {"-1", "-1", CDrivePassword::OUT_OF_RANGE, 0},
        {"12a", "12a", CDrivePassword::OUT_OF_RANGE, 0},
        {"", "", CDrivePassword::OUT_OF_RANGE, 0},
    };
    for (const auto& c : cases) {
        // The value starts at 0 for each case, so failing cases only show it was not set to
        // anything else.
        uint16_t value = 0;
        EXPECT_EQ(CDrivePassword::Check(c.first, c.second, value), c.check) << c.first;
        EXPECT_EQ(value, c.value) << c.first;
    }
}

} // namespace
