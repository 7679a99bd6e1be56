/*
 * Checks that ScramblePassword undoes itself and that its output survives a write and read of the
 * settings file, along with the UTF-8 and UTF-16 helpers it is measured with.
 */
#include "PasswordScramble.h"
#include "IniProfile.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const char* const kPasswords[] = {
    "",
    "secret",
    "Pässwörd-çà",
    "中文密码设置",
    "5€ – “quoted” …",     // complements land on surrogate values
    "\xF0\x9F\x94\x92key", // a character outside the 16-bit plane
    "tab\there",
};

// Scrambling the reread text must give back the password, so the stored form has to pass through
// ProfileWriteString and ProfileGetString intact. Only the empty password may be stored unchanged.
TEST(PasswordScrambleTest, StoredFormSurvivesTheSettingsFile) {
    const auto path =
        (std::filesystem::temp_directory_path() / "zor_password_setting.ini").string();
    for (const char* password : kPasswords) {
        SCOPED_TRACE(password);
        const std::string stored = ScramblePassword(password);
        if (*password != '\0') {
            EXPECT_NE(stored, password);
        }
        ASSERT_TRUE(ProfileWriteString("Setting", "PALO", stored, path));
        const std::string reread = ProfileGetString("Setting", "PALO", "Not Found", 1000, path);
        EXPECT_EQ(ScramblePassword(reread), password);
    }
    std::filesystem::remove(path);
}

TEST(PasswordScrambleTest, EveryCharacterIsComplementedAndTheLengthCapped) {
    // Each UTF-16 unit is complemented: 'A' is 0x0041, and its complement is 0xFFBE.
    EXPECT_EQ(Utf8ToUtf16(ScramblePassword("A")), std::u16string(1, char16_t(0xFFBE)));
    EXPECT_EQ(Utf8ToUtf16(ScramblePassword("中")), std::u16string(1, char16_t(~0x4E2D & 0xFFFF)));
    const std::string longPassword(300, 'x');
    // Scrambling twice leaves 255 of the 300 characters, so the length is capped at 255.
    EXPECT_EQ(ScramblePassword(ScramblePassword(longPassword)), std::string(255, 'x'));
}

TEST(Utf8TextTest, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\x80"
                          "b"),
              u"a\uFFFDb");
    // Each bad byte becomes its own replacement character, which gives two here.
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong slash
    EXPECT_EQ(Utf8ToUtf16("\xE4\xB8"), u"\uFFFD\uFFFD"); // cut sequence
    EXPECT_EQ(Utf16ToUtf8(u"P01.02 频率"), "P01.02 频率");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
}

} // namespace
