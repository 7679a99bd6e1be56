#include "Ipv4Text.h"

#include <charconv>

std::string FormatIpv4(uint32_t address) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!text.empty())
            text.append(".");
        text.append(std::to_string((address >> shift) & 0xFFu));
    }
    return text;
}

bool ParseIpv4(std::string_view text, uint32_t& address) {
    uint32_t value = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (p == end || *p != '.')
                return false;
            ++p;
        }
        // At most three digits, so that "0001" cannot pass as an octet.
        unsigned part = 0;
        const auto [next, ec] = std::from_chars(p, end, part);
        // from_chars fails on a missing digit, so "1..2.3" stops here. 256 passes from_chars but
        // is stopped by the 255 limit.
        if (ec != std::errc() || next - p > 3 || part > 255)
            return false;
        value = (value << 8) | part;
        p = next;
    }
    if (p != end)
        return false;
    address = value;
    return true;
}
