#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Dotted IPv4 text of an address held in host order, as the drives' records keep it.
std::string FormatIpv4(uint32_t address);

// Reads exactly four dotted decimal numbers of 0 to 255 into a host-order address;
// false (and address untouched) for anything else.
bool ParseIpv4(std::string_view text, uint32_t& address);
