#pragma once

#include <string>
#include <string_view>

// The ANSI code pages that some stored files use.
enum class enCodePage {
    Chinese936, // Simplified Chinese (GBK)
    Western1252,
};

// A character that the code page cannot hold becomes '?', as the ANSI conversion of
// the original files did; malformed UTF-8 bytes do too.
std::string Utf8ToCodePage(std::string_view utf8, enCodePage page);

// A byte sequence that is not valid in the code page becomes U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, enCodePage page);
