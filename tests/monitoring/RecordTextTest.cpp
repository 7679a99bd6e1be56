/*
 * Checks the text builders of CRecordText against the fixture's tables. The tests cover the record
 * time built from milliseconds since midnight and fault names taken from bit masks or from an
 * alarm code. They also cover power-cell positions, 16-bit state halves with their scaled text,
 * and alarm-handle lists.
 */
#include "RecordText.h"
#include "RecordFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordTextTest, RecordTimeOfMillisecondsSinceMidnight) {
    struct Case {
        int32_t ms;
        const char* text;
    };
    // 45,296,000 ms is 45,296 s, or 12:34:56. 86,399,999 ms shows that the leftover milliseconds
    // are dropped rather than rounded up to the next day.
    for (const Case c :
         {Case{45'296'000, "2026-12-13 12:34:56"}, Case{0, "2026-12-13 00:00:00"},
          Case{86'399'999, "2026-12-13 23:59:59"}, Case{59'999, "2026-12-13 00:00:59"}})
        EXPECT_EQ(CRecordText::RecordTime(2026, 12, 13, c.ms), c.text) << c.ms;
}

TEST(RecordTextTest, FaultNameByMasksOrCode) {
    tagRecordFixture fixture("VX7100");
    // A copy cut to 80 entries, so that a mask bit naming entry 92 has no entry to name.
    auto shortTable = std::make_shared<tagAlarmTable>(*fixture.data->alarms);
    shortTable->entries.resize(80);
    const tagAlarmTable* alarms = shortTable.get();
    struct Case {
        const char* model;
        tagValueInfo record;
        const char* name;
    };
    const Case cases[] = {
        {"VX7100", Values({1, 0, 0, 0, 7}), "No fault"},
        {"eVARG", Values({1, 0, 0, 0, 0, 7}), "No fault"},
        {"VX7100", Values({1, 0x5, 0, 0}), "E0 E2"},
        {"VX7100", Values({1, 0, 1, 0x8000}), "E32 E79"},
        {"eVARG", Values({1, 0, 0, 0x10}), "E68"},
        {"VX7100", Values({1, 0, 0, 0x100}), "E72"},
        {"VX7100", Values({1, 0, 0, 0x10000000}), "????"}, // entry 92 beyond a short table
        {"VX410", Values({1, 1003}), "E3"},
        {"VX410", Values({1, 5}), "????"},
        {"VX410", Values({1}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecordText::FaultName(c.model, alarms, c.record, "No fault"), c.name)
            << c.model << " " << c.record.nValue[1];
    EXPECT_EQ(CRecordText::FaultName("VX7100", nullptr, Values({1, 1, 0, 0}), "No fault"), "????");
}

TEST(RecordTextTest, Vx7100PositionNamesThePowerCell) {
    struct Case {
        int32_t value;
        const char* text;
    };
    // Values 1 to 12 map to A1 to A12, 13 to 24 to B, and 25 to 36 to C, so 25 gives C1. Anything
    // outside 1 to 36 prints as the plain number.
    for (const Case c :
         {Case{1, "A1"}, Case{12, "A12"}, Case{13, "B1"}, Case{24, "B12"}, Case{25, "C1"},
          Case{36, "C12"}, Case{0, "0"}, Case{37, "37"}, Case{-4, "-4"}})
        EXPECT_EQ(CRecordText::PositionText(c.value), c.text) << c.value;
}

TEST(RecordTextTest, StateValuesFromHalvesWithTheirDecimals) {
    // Half k comes from value 1 + k/2, taking the high 16 bits for an even k and the low 16 for an
    // odd k. So k = 2 reads 0x0064 from value 2.
    const tagValueInfo record = Values({0, static_cast<int32_t>(0x1234FFF6u), 0x00640000});
    struct Case {
        int k;
        bool held;
        uint16_t value;
    };
    for (const Case c : {Case{0, true, 0x1234}, Case{1, true, 0xFFF6}, Case{2, true, 0x0064},
                         Case{3, true, 0}, Case{4, false, 0}, Case{-1, false, 0}}) {
        // Preset so that a write can be seen, and checked only when StateHalf reports the half is
        // present. k = 4 would need value 3, which lies past the three values given.
        uint16_t value = 0xABCD;
        EXPECT_EQ(CRecordText::StateHalf(record, c.k, value), c.held) << c.k;
        if (c.held) {
            EXPECT_EQ(value, c.value) << c.k;
        }
    }
    struct Scaled {
        int16_t scale;
        uint16_t value;
        const char* text;
    };
    // The scale's size sets the decimals and its sign chooses a signed reading. With scale -10,
    // 0xFFF6 is -10, which prints as "-1.0", while scale 1 prints the same word unsigned as 65526.
    for (const Scaled c :
         {Scaled{1, 0xFFF6, "65526"}, Scaled{-1, 0xFFF6, "-10"}, Scaled{10, 1234, "123.4"},
          Scaled{100, 5000, "50.00"}, Scaled{-10, 0xFFF6, "-1.0"}, Scaled{1000, 1, "0.001"}}) {
        tagStatusEntry entry;
        entry.nScale = c.scale;
        EXPECT_EQ(CRecordText::StateValue(entry, c.value), c.text) << c.scale << " " << c.value;
    }
}

TEST(RecordTextTest, AlarmHandleEntriesBySourceAndWord) {
    const tagRecordFixture fixture("VX7100");
    const tagAlarmTable* alarms = fixture.data->alarms.get();
    struct Case {
        const char* model;
        tagValueInfo record;
        const char* text;
    };
    // Each item is a bit number within a 16-bit word and the alarm it names, and items are joined
    // by semicolons. Word 5 has bits 0 and 2 set, so source 98 lists "0 E84;2 E86". A zero at
    // index 1, too few values, source 50 and model VX410 all give empty text.
    const Case cases[] = {
        {"VX7100", Values({1, 1, 98, 5, 0}), "0 E84;2 E86"},
        {"VX7100", Values({1, 1, 0, 1, 0}), "0 E78"},
        {"VX7100", Values({1, 1, 7, 0x8000, 0}), "15 E139"},
        {"VX7100", Values({1, 1, 99, 0xFF, 2}), "1 E97"},
        {"VX7100", Values({1, 1, 50, 0xFF, 0xFF}), ""},
        {"VX7100", Values({1, 0, 98, 5, 0}), ""},
        {"VX7100", Values({1, 1, 98}), ""},
        {"eVARG", Values({1, 1, 0, 0, 0x8000, 0}), "15 E47"},
        {"eVARG", Values({1, 1, 1, 2, 0, 1}), "0 E0;1 E17;0 E48"},
        {"VX410", Values({1, 1, 0, 5, 0}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecordText::AlarmHandleText(c.model, alarms, c.record), c.text)
            << c.model << " source " << c.record.nValue[2];
}

} // namespace
