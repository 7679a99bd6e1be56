/*
 * Tests CParaEditRules on hand-built parameters: how values and limits show in each display mode,
 * and whether an edited text is written, unchanged, out of limits or not a number. Also covered
 * are limits that follow another parameter, history records, and the list filter. Decimal, Options
 * and Hex each build one parameter of a mode.
 */
#include "ParaEditRules.h"
#include "DatabaseTypes.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kNoOption = "Unknown value";

// Limits are raw stored numbers; a scale of 100 with a maximum of 60000 allows 600.00.
tagParameter Decimal(int16_t scale, int32_t minimum, int32_t maximum) {
    tagParameter p;
    p.nNumber = 3;
    p.nDisplayType = kDisplayDecimal;
    p.nScale = scale;
    p.minimum.nValue = minimum;
    p.maximum.nValue = maximum;
    return p;
}

tagParameter Options() {
    tagParameter p;
    p.nNumber = 1;
    p.nDisplayType = kDisplayOptions;
    p.options = {{"0: Keypad", 0}, {"1: Terminal", 1}, {"2: Serial", 2}};
    p.defaultText = "0";
    return p;
}

// The default text is the third argument, used to check how a default shows.
tagParameter Hex(const char* minimum, const char* maximum, const char* fallback) {
    tagParameter p;
    p.nNumber = 7;
    p.nDisplayType = kDisplayHex;
    p.nScale = 1;
    p.minimumText = minimum;
    p.maximumText = maximum;
    p.defaultText = fallback;
    return p;
}

TEST(ParaEditRulesTest, ValueTextPerDisplayMode) {
    const tagParameter options = Options();
    EXPECT_EQ(CParaEditRules::ValueText(options, 1, "1", kNoOption), "1: Terminal");
    EXPECT_EQ(CParaEditRules::ValueText(options, 0xFFFE, "", kNoOption), "0: Keypad"); // -2 is 0
    // An option number with no entry, or no value at all, shows the given no-option text.
    EXPECT_EQ(CParaEditRules::ValueText(options, 7, "7", kNoOption), kNoOption);
    EXPECT_EQ(CParaEditRules::ValueText(options, std::nullopt, "", kNoOption), kNoOption);
    const tagParameter decimal = Decimal(100, 0, 60000);
    EXPECT_EQ(CParaEditRules::ValueText(decimal, 150, "1.50", kNoOption), "1.50");
    // A decimal with no value shows an empty text, whatever the shown text is.
    EXPECT_EQ(CParaEditRules::ValueText(decimal, std::nullopt, "655.35", kNoOption), "");
}

TEST(ParaEditRulesTest, HexadecimalLimitsShowAsFourHexDigits) {
    const tagParameter hex = Hex("0", "65535", "4096");
    // 65535 shows as 0xFFFF and 4096 as 0x1000; decimal limits pass through unchanged.
    EXPECT_EQ(CParaEditRules::LimitText(hex, hex.minimumText), "0x0000");
    EXPECT_EQ(CParaEditRules::LimitText(hex, hex.maximumText), "0xFFFF");
    EXPECT_EQ(CParaEditRules::LimitText(hex, hex.defaultText), "0x1000");
    EXPECT_EQ(CParaEditRules::LimitText(Decimal(10, 0, 100), "10.0"), "10.0");
}

TEST(ParaEditRulesTest, AcceptingAnEditedText) {
    const struct {
        tagParameter parameter;
        const char* text;
        const char* shown;
        tagParaEdit::enOutcome outcome;
        const char* newText;
        uint16_t value;
    } cases[] = {
        {Decimal(100, 0, 60000), "1.5", "0.00", tagParaEdit::WRITE, "1.50", 150},
        {Decimal(100, 0, 60000), "1.15", "0.00", tagParaEdit::WRITE, "1.15", 115},
        {Decimal(100, 0, 60000), "1.5", "1.50", tagParaEdit::UNCHANGED, "1.50", 0},
        {Decimal(100, 0, 60000), " 2 ", "1.50", tagParaEdit::WRITE, "2.00", 200},
        {Decimal(10, 0, 1000), "100.04", "1.0", tagParaEdit::WRITE, "100.0", 1000},
        {Decimal(10, 0, 1000), "100.1", "1.0", tagParaEdit::OUT_OF_LIMITS, "100.1", 0},
        {Decimal(10, 5, 1000), "0.4", "1.0", tagParaEdit::OUT_OF_LIMITS, "0.4", 0},
        {Decimal(1, 0, 65535), "65536", "1", tagParaEdit::OUT_OF_LIMITS, "65536", 0},
        {Decimal(1, 0, 65535), "-1", "1", tagParaEdit::OUT_OF_LIMITS, "-1", 0},
        {Decimal(-10, -1000, 1000), "-12.5", "0.0", tagParaEdit::WRITE, "-12.5", 0xFF83},
        {Decimal(100, 0, 60000), "abc", "1.50", tagParaEdit::NOT_A_NUMBER, "abc", 0},
        {Decimal(100, 0, 60000), "1.5x", "1.50", tagParaEdit::NOT_A_NUMBER, "1.5x", 0},
        {Decimal(100, 0, 60000), "", "1.50", tagParaEdit::NOT_A_NUMBER, "", 0},
        {Options(), "2: Serial", "0: Keypad", tagParaEdit::WRITE, "2: Serial", 2},
        {Options(), "0: Keypad", "0: Keypad", tagParaEdit::UNCHANGED, "0: Keypad", 0},
        {Hex("0", "65535", "0"), "0x001F", "0x0000", tagParaEdit::WRITE, "0x001F", 31},
        {Hex("0", "65535", "0"), "1f", "0x001F", tagParaEdit::UNCHANGED, "0x001F", 0},
    };
    for (const auto& c : cases) {
        const tagParaEdit edit = CParaEditRules::Accept(c.parameter, c.text, c.shown, nullptr);
        EXPECT_EQ(edit.outcome, c.outcome) << c.text;
        // The new text is checked only when the input parsed, and the value only when a write
        // results.
        if (edit.outcome != tagParaEdit::NOT_A_NUMBER) {
            EXPECT_EQ(edit.text, c.newText) << c.text;
        }
        if (edit.outcome == tagParaEdit::WRITE) {
            EXPECT_EQ(edit.value, c.value) << c.text;
        }
    }
}

TEST(ParaEditRulesTest, ALimitNamingAnotherParameterTakesItsCurrentValue) {
    tagParameter p = Decimal(100, 0, 0);
    // The maximum follows P00.03's current value: 5000 at scale 100 allows 50.00 but not 50.01.
    p.maximum = {true, 0 * 65536 + 3}; // P00.03
    std::optional<uint16_t> p0003 = 5000;
    const auto valueOf = [&](int32_t code) { return code == 3 ? p0003 : std::nullopt; };
    EXPECT_EQ(CParaEditRules::Accept(p, "50", "0.00", valueOf).outcome, tagParaEdit::WRITE);
    EXPECT_EQ(CParaEditRules::Accept(p, "50.01", "0.00", valueOf).outcome,
              tagParaEdit::OUT_OF_LIMITS);
    p0003.reset(); // not read yet: that bound does not hold the edit back
    EXPECT_EQ(CParaEditRules::Accept(p, "50.01", "0.00", valueOf).outcome, tagParaEdit::WRITE);
}

TEST(ParaEditRulesTest, HistoryRecordKeepsTextsAndRawValues) {
    const tagParameter decimal = Decimal(100, 0, 60000);
    // An empty old value is stored as -1, and "1.50" at scale 100 as 150.
    const tagValueInfo record =
        CParaEditRules::HistoryRecord(decimal, 12, "2026-12-13 08:00:00", "", "1.50");
    EXPECT_EQ(record.strValue[0], "P12.03"); // the history always counts in decimal
    EXPECT_EQ(record.strValue[1], "2026-12-13 08:00:00");
    EXPECT_EQ(record.strValue[3], "1.50");
    // 12 * 65536 + 3 is 786435.
    EXPECT_EQ(record.nValue[0], 12 * 65536 + 3);
    EXPECT_EQ(record.nValue[1], -1); // the old value was not known
    EXPECT_EQ(record.nValue[2], 150);
    const tagParameter hex = Hex("0", "65535", "0");
    const tagValueInfo bits = CParaEditRules::HistoryRecord(hex, 2, "t", "0x0001", "0x8001");
    // Hexadecimal history texts are parsed back to raw numbers.
    EXPECT_EQ(bits.nValue[1], 1);
    EXPECT_EQ(bits.nValue[2], 0x8001);
    // A hexadecimal parameter's history shows the raw value in hexadecimal, whatever text is
    // passed.
    EXPECT_EQ(CParaEditRules::HistoryText(hex, "32769", 0x8001), "0x8001");
    EXPECT_EQ(CParaEditRules::HistoryText(decimal, "1.50", 150), "1.50");
}

TEST(ParaEditRulesTest, FilterByCodeOrPartOfTheName) {
    const struct {
        const char* filter;
        bool shown;
    } cases[] = {
        {"", true},    {"  ", true},   {"p01.05", true}, {"01.0", true},    {"frequency", true},
        {"MAX", true}, {"最大", true}, {"P02", false},   {"torque", false},
    };
    // Empty or blank filters show everything. Codes match regardless of case and in part, and name
    // parts match regardless of case, including Chinese text. "P02" fails because the code is
    // P01.05.
    for (const auto& c : cases)
        EXPECT_EQ(CParaEditRules::MatchesFilter(c.filter, "P01.05", "Max. frequency 最大频率"),
                  c.shown)
            << c.filter;
}

} // namespace
