/*
 * Converts to UTF-16, keeps at most kMaxPasswordChars units, complements each and converts back.
 * ReadLoginPassword applies this to the stored PALO value.
 */
#include "PasswordScramble.h"

#include "IniProfile.h"
#include "Utf8Text.h"

std::string ScramblePassword(std::string_view text) {
    std::u16string units = Utf8ToUtf16(text);
    if (units.size() > kMaxPasswordChars)
        units.resize(kMaxPasswordChars);
    for (char16_t& u : units)
        u = static_cast<char16_t>(~u);
    return Utf16ToUtf8(units);
}

std::string ReadLoginPassword(const std::string& settingsPath) {
    constexpr size_t kBufferChars = 1000;
    return ScramblePassword(ProfileGetString("Setting", "PALO", "", kBufferChars, settingsPath));
}
