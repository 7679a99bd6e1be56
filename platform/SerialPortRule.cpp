/*
 * Maps port numbers to device paths and back by a fixed rule in which each family of device names
 * owns a block of 32 consecutive numbers.
 */
#include "SerialPortRule.h"

#include <array>
#include <charconv>

namespace {

struct tagFamily {
    std::string_view prefix;
    int firstPort;
};

constexpr int kPortsPerFamily = 32;

constexpr std::array<tagFamily, 4> kFamilies{{
    {"/dev/ttyS", 1},
    {"/dev/ttyUSB", 33},
    {"/dev/ttyACM", 65},
    {"/dev/ttyAMA", 97},
}};

} // namespace

// Example: 34 is index 1 of the "/dev/ttyUSB" block, giving "/dev/ttyUSB1"; 0 or 129 falls in no
// block and gives an empty text.
std::string SerialDeviceByRule(int nPort) {
    for (const tagFamily& family : kFamilies) {
        const int index = nPort - family.firstPort;
        if (index >= 0 && index < kPortsPerFamily)
            return std::string(family.prefix) + std::to_string(index);
    }
    return {};
}

// Example: "/dev/ttyACM2" gives 65 + 2 = 67, while "/dev/ttyS01", "/dev/ttyS-1" and
// "/dev/ttyUSB32" all give 0.
int SerialPortByRule(std::string_view device) {
    for (const tagFamily& family : kFamilies) {
        if (!device.starts_with(family.prefix))
            continue;
        const std::string_view digits = device.substr(family.prefix.size());
        int index = -1;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // One spelling per device: digits only, no sign, no leading zero.
        if (ec != std::errc() || end != digits.data() + digits.size() || index < 0 ||
            index >= kPortsPerFamily || (digits.size() > 1 && digits[0] == '0'))
            continue;
        return family.firstPort + index;
    }
    return 0;
}
