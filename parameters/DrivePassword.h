#pragma once

#include <cstdint>
#include <string>

// The check of a new drive password typed twice.
class CDrivePassword {
public:
    enum enCheck {
        ACCEPTED,
        DIFFERENT,   // the two texts differ
        OUT_OF_RANGE // not a whole number from 0 to 65535
    };
    // The password to write when ACCEPTED.
    static enCheck Check(const std::string& first, const std::string& second, uint16_t& value);
};
