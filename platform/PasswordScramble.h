#pragma once

#include <string>
#include <string_view>

// The log-in password is stored with every 16-bit character complemented; the same
// operation restores it. Only the first kMaxPasswordChars characters count.
inline constexpr size_t kMaxPasswordChars = 255;

// Turns a password (UTF-8) into its stored form, or a stored form back into the
// password. The stored form is UTF-8 in which complemented characters that fall on
// surrogate values are kept as three-byte sequences, so it survives the settings file.
std::string ScramblePassword(std::string_view text);

// The log-in password of a settings file in clear text (key PALO of section Setting).
// A file without the key has no password, just as one with an empty key: empty.
std::string ReadLoginPassword(const std::string& settingsPath);
