/*
 * Checks conversion between UTF-8 and the code pages chosen by enCodePage, in both directions, and
 * how text that cannot be converted or is malformed is handled.
 */
#include "CodePage.h"

#include <gtest/gtest.h>

namespace {

struct tagCase {
    const char* name;
    enCodePage page;
    const char* utf8;
    const char* ansi;
};

// Each entry must convert exactly both ways, so the second string is the complete encoding of the
// first, and any ASCII in it passes through unchanged.
const tagCase kRoundTrips[] = {
    {"chinese", enCodePage::Chinese936, "中文示波器通道",
     "\xD6\xD0\xCE\xC4\xCA\xBE\xB2\xA8\xC6\xF7\xCD\xA8\xB5\xC0"},
    {"chinese with ascii", enCodePage::Chinese936, "P01.02 频率", "P01.02 \xC6\xB5\xC2\xCA"},
    {"western accents", enCodePage::Western1252, "Café Größe",
     "Caf\xE9 Gr\xF6\xDF"
     "e"},
    {"western euro", enCodePage::Western1252, "5 €", "5 \x80"},
    {"empty", enCodePage::Chinese936, "", ""},
};

TEST(CodePageTest, ConvertsBothWays) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.page), c.ansi);
        EXPECT_EQ(CodePageToUtf8(c.ansi, c.page), c.utf8);
    }
}

// Each piece that cannot be converted becomes one question mark in its place, and the characters
// around it are kept. A four-byte UTF-8 character also yields a single question mark.
TEST(CodePageTest, UnmappableAndMalformedInputIsReplacedNotDropped) {
    EXPECT_EQ(Utf8ToCodePage("a中b", enCodePage::Western1252), "a?b");
    EXPECT_EQ(Utf8ToCodePage("x\xF0\x9F\x98\x80y", enCodePage::Chinese936), "x?y");
    // A stray continuation byte and a lead byte whose sequence breaks off.
    EXPECT_EQ(Utf8ToCodePage("a\x80z", enCodePage::Chinese936), "a?z");
    EXPECT_EQ(Utf8ToCodePage("a\xE4z", enCodePage::Chinese936), "a?z");
    // A GBK lead byte cut off at the end of the text.
    EXPECT_EQ(CodePageToUtf8("ab\xD6", enCodePage::Chinese936), "ab\xEF\xBF\xBD");
}

} // namespace
