// zorctl's rules without a drive: CSV lines, record texts and message texts.
#include "CtlRecordText.h"
#include "CtlText.h"
#include "CtlTransfer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// CsvLine converts UTF-8 text to code page 1252, or to 936 when the flag is true, appends CRLF and
// cuts the text so that the whole line stays within 259 bytes.
TEST(ZorctlCsvLineTest, EndsEveryLineAndCutsOnlyWholeCharacters) {
    EXPECT_EQ(CCtlTransfer::CsvLine("P00.03,Maximum output frequency,40.00", false),
              "P00.03,Maximum output frequency,40.00\r\n");
    EXPECT_EQ(CCtlTransfer::CsvLine("50.0 \xC2\xB0"
                                    "C",
                                    false),
              "50.0 \xB0"
              "C\r\n"); // code page 1252
    // Longer lines keep their end within 259 bytes.
    const std::string western = CCtlTransfer::CsvLine(std::string(300, 'x'), false);
    // 300 x's are cut to 257, and CRLF makes 259 bytes, so the line ends "xx\r\n" from offset 255.
    EXPECT_EQ(western.size(), 259u);
    EXPECT_EQ(western.substr(255), "xx\r\n");
    std::string chinese;
    for (int i = 0; i < 200; ++i)
        chinese += "\xE4\xB8\xAD"; // U+4E2D, two bytes in code page 936
    const std::string cut = CCtlTransfer::CsvLine("x" + chinese, true);
    // 1 byte for x plus 128 two-byte characters is 257 bytes; CRLF makes 259, and a 129th
    // character would make 261, so it is dropped whole rather than split.
    EXPECT_EQ(cut.size(), 1 + 128 * 2 + 2u); // one more character would pass 259 bytes
    EXPECT_EQ(cut.substr(0, 3), "x\xD6\xD0");
    EXPECT_EQ(cut.substr(cut.size() - 4), "\xD6\xD0\r\n");
}

class ZorctlRecordTextTest : public ::testing::Test {
protected:
    // 140 alarm entries with codes 100 to 239, named e0 to e139 by index, so the expected name
    // tells which entry matched.
    void SetUp() override {
        for (int i = 0; i < 140; ++i)
            m_alarms.entries.push_back({100 + i, "", "e" + std::to_string(i), "", ""});
    }
    static tagValueInfo Record(std::vector<int32_t> values) {
        tagValueInfo record;
        record.nValueNum = static_cast<int32_t>(values.size());
        // Copies into the record's fixed array, so the values must fit its size.
        std::copy(values.begin(), values.end(), record.nValue.begin());
        return record;
    }
    tagAlarmTable m_alarms;
};

TEST_F(ZorctlRecordTextTest, FaultNamesByCodeOrByBits) {
    // Code 105 is entry 5 because codes start at 100. Bit cases count entries from the second
    // value on, 32 per value, so bit 31 of the fourth value in the last case is entry 64 + 31 =
    // 95.
    const struct {
        const char* model;
        std::vector<int32_t> values;
        std::string name;
    } cases[] = {
        {"VX410", {45296000, 105}, "e5"},                 // the entry with the code
        {"VX410", {45296000, 7}, "????"},                 // no entry has it
        {"VX7100", {45296000, 0, 0, 0}, "No fault"},      // no bit set
        {"VX7100", {45296000, 0, 2, 0}, "e33"},           // bit 1 of value 2: entry 32 + 1
        {"eVARG", {45296000, 1, 0, INT32_MIN}, "e0 e95"}, // every set bit, in order
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCtlRecordText::FaultName(c.model, &m_alarms, Record(c.values), "No fault"),
                  c.name)
            << c.model << " " << c.values[1];
    tagValueInfo text = Record({45296000, 3});
    text.nStrNum = 1;
    text.strValue[0] = "????";
    EXPECT_EQ(CCtlRecordText::FaultName("VX410", &m_alarms, text, "No fault"), "????");
    // 45296000 ms after midnight is 45296 s, which is 12 h 34 min 56 s.
    EXPECT_EQ(CCtlRecordText::RecordTime(2026, 12, 13, 45296000), "2026-12-13 12:34:56");
}

TEST_F(ZorctlRecordTextTest, AlarmHandlingWordsBySourceAndModel) {
    // Each text pairs a set bit's number with its entry's name, joined by ';' in bit order: the 5
    // in the first case sets bits 0 and 2, and 0x8000 sets bit 15.
    const struct {
        const char* model;
        std::vector<int32_t> values;
        std::string text;
    } cases[] = {
        {"VX7100", {0, 1, 98, 5}, "0 e84;2 e86"},
        {"VX7100", {0, 1, 0, 1}, "0 e78"},
        {"VX7100", {0, 1, 7, 2}, "1 e125"},
        {"VX7100", {0, 1, 99, 0xFFFF, 1}, "0 e96"},
        {"VX7100", {0, 1, 50, 1}, ""}, // a source without words
        {"eVARG", {0, 1, 0, 0, 0x8000, 0}, "15 e47"},
        {"eVARG", {0, 0, 1, 1, 1, 1}, ""}, // not valid
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCtlRecordText::AlarmHandleText(c.model, &m_alarms, Record(c.values)), c.text)
            << c.model << " " << c.values[2];
}

TEST(ZorctlTextTest, FillsOnlyItsOwnFieldsAndFallsBackToEnglish) {
    // Only %s fields take values, in order; %d and any %s beyond the two values stay as written.
    EXPECT_EQ(CCtlText::Fill("a %s b %d %s %s", {"1", "2"}), "a 1 b %d 2 %s");
    // With no text table in use, Get fills the English text that comes with the key.
    CCtlText::Use(nullptr);
    EXPECT_EQ(CCtlText::Get("IDS_ZorCtl_str16", "the project has no drive \"%s\"", {"x"}),
              "the project has no drive \"x\"");
}

} // namespace
