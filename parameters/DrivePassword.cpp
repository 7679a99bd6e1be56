#include "DrivePassword.h"

CDrivePassword::enCheck CDrivePassword::Check(const std::string& first, const std::string& second,
                                              uint16_t& value) {
    if (first != second)
        return DIFFERENT;
    // Digits only: a sign, blanks or letters would otherwise write a password nobody typed.
    if (first.empty() || first.size() > 5 ||
        first.find_first_not_of("0123456789") != std::string::npos)
        return OUT_OF_RANGE;
    const unsigned long number = std::stoul(first);
    if (number > 0xFFFF)
        return OUT_OF_RANGE;
    value = static_cast<uint16_t>(number);
    return ACCEPTED;
}
