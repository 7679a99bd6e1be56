#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Cuts UTF-8 text to at most maxUnits UTF-16 code units, the way a buffer of 16-bit
// characters would hold it, without splitting a character. Malformed bytes count as
// one unit each.
std::string TruncateUtf16Units(std::string_view utf8, size_t maxUnits);
