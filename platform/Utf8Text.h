#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Cuts UTF-8 text to at most maxUnits UTF-16 code units, the way a buffer of 16-bit
// characters would hold it, without splitting a character. Malformed bytes count as
// one unit each.
std::string TruncateUtf16Units(std::string_view utf8, size_t maxUnits);

// UTF-8 to UTF-16. A malformed byte becomes U+FFFD. A lone surrogate written as a
// three-byte sequence (the generalised form Utf16ToUtf8 makes) comes back as itself.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8. Lone surrogates are kept as three-byte sequences rather than lost,
// so any 16-bit text survives the round trip through a UTF-8 file.
std::string Utf16ToUtf8(std::u16string_view utf16);
