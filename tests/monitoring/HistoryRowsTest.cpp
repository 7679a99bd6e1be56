/*
 * Checks how stored history records become row texts and CSV text. Fault rows use the columns
 * CFaultColumns::Build derives from a model, and state rows use the entries RecordedEntries
 * reports. Every row starts with the record's first value, milliseconds after midnight, shown on
 * the given day. ReadDay fills a vector with one day's records of one kind and leaves the vector
 * untouched when it fails.
 */
#include "HistoryRows.h"
#include "ConverterFile.h"
#include "HistoryCsv.h"
#include "ManualClock.h"
#include "RecordFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Day every row formats its time against: 45'296'000 ms is 45296 s, or 12:34:56, and 3'600'000 ms
// is 01:00:00.
const tagHistoryDate kDay{2026, 12, 13};

TEST(HistoryRowsTest, FaultRowsOfEachModelKind) {
    tagRecordFixture vx7100("VX7100");
    tagRecordFixture vx410("VX410");
    // The VX410 case below expects the value 9 to show as "****" once this parameter is marked
    // kDisplayFormatted.
    vx410.data->groups[1].parameters[4].nDisplayType = kDisplayFormatted;
    // One string in the record fills every cell after the time and the fault, while 1000 ms still
    // gives 00:00:01 and code 1003 still gives E3.
    tagValueInfo refused = Values({1000, 1003});
    refused.nStrNum = 1;
    refused.strValue[0] = "????";
    struct Case {
        tagRecordFixture* fixture;
        tagValueInfo record;
        CRowTexts row;
    };
    // Cells follow the values in order: 5000 shows as 50.00, 123 as 12.3 and 0xFFF6 as -1.0. The
    // VX7100 fault word 0x5 has bits 0 and 2 set, giving "E0 E2", and a five-value record leaves
    // the later cells empty.
    const Case cases[] = {
        {&vx7100,
         Values({45'296'000, 0, 0, 0, 14, 5000, 540, 123, 9, 1, 2, 0xFFF6}),
         {"2026-12-13 12:34:56", "No fault", "B2", "50.00", "540", "12.3", "9", "1", "2", "-1.0"}},
        {&vx7100,
         Values({0, 0x5, 0, 0, 36}),
         {"2026-12-13 00:00:00", "E0 E2", "C12", "", "", "", "", "", "", ""}},
        {&vx410,
         Values({3'600'000, 1003, 7, 5000, 540, 123, 9}),
         {"2026-12-13 01:00:00", "E3", "7", "50.00", "540", "12.3", "****", "", "", ""}},
        {&vx410,
         refused,
         {"2026-12-13 00:00:01", "E3", "????", "????", "????", "????", "????", "????", "????",
          "????"}},
    };
    for (const Case& c : cases) {
        const auto columns = CFaultColumns::Build(c.fixture->model);
        EXPECT_EQ(CHistoryRows::FaultRow(c.fixture->model, columns, kDay, c.record), c.row)
            << c.fixture->model.model << " " << c.record.nValue[0];
    }
    const auto titles =
        CHistoryRows::FaultTitles(CFaultColumns::Build(vx7100.model), "Time", "Fault");
    // Two caller headings plus the fault columns of the VX7100 give ten titles, as many as the
    // cells of each VX7100 row above.
    ASSERT_EQ(titles.size(), 10u);
    EXPECT_EQ(titles[0], "Time");
    EXPECT_EQ(titles[1], "Fault");
    EXPECT_EQ(titles[3], "Output frequency (Hz)");
}

TEST(HistoryRowsTest, StateRowsTakeTheRecordedEntriesInHalves) {
    const tagRecordFixture fixture("VX410");
    const auto entries = CHistoryRows::RecordedEntries(fixture.model);
    EXPECT_EQ(CHistoryRows::StateTitles(entries, "Time"),
              (CRowTexts{"Time", "Frequency", "Torque", "Voltage"}));
    // Each 32-bit value holds two entries, high half first. 0x1388FFF6 splits into 0x1388 = 5000
    // (50.00) and 0xFFF6 (-1.0). 0x02100000 gives 0x0210 = 528, and its low half is dropped
    // because there is no fourth entry.
    EXPECT_EQ(
        CHistoryRows::StateRow(entries, kDay,
                               Values({45'296'000, static_cast<int32_t>(0x1388FFF6u), 0x02100000})),
        (CRowTexts{"2026-12-13 12:34:56", "50.00", "-1.0", "528"}));
    // 0x00010002 gives 0.01 and 0.2; with no third value the voltage cell stays empty.
    EXPECT_EQ(CHistoryRows::StateRow(entries, kDay, Values({0, 0x00010002})),
              (CRowTexts{"2026-12-13 00:00:00", "0.01", "0.2", ""}));
}

TEST(HistoryRowsTest, AlarmHandleRowShowsTimeAloneWhenNotValid) {
    const tagRecordFixture fixture("VX7100");
    EXPECT_EQ(CHistoryRows::AlarmHandleRow(fixture.model, kDay, Values({45'296'000, 1, 98, 5, 0})),
              (CRowTexts{"2026-12-13 12:34:56", "0 E84;2 E86"}));
    // A zero second value marks the record not valid, so only the time is filled.
    EXPECT_EQ(CHistoryRows::AlarmHandleRow(fixture.model, kDay, Values({45'296'000, 0, 98, 5, 0})),
              (CRowTexts{"2026-12-13 12:34:56", ""}));
}

class HistoryReadTest : public ::testing::Test {
protected:
    // The manual clock is installed before the file opens and reads 2026-12-13, so faults added
    // now land in the file ReadDay opens for kDay; the destructor closes the file before clearing
    // the clock.
    HistoryReadTest() {
        CLocalClock::SetSource(&m_clock);
        m_drive.strMachineType = "VX7100";
        m_drive.strKey = "D1";
        EXPECT_EQ(m_file.Open(m_dir.Path(), &m_drive), FILE_SUCCESS);
    }
    ~HistoryReadTest() override {
        m_file.Close();
        CLocalClock::SetSource(nullptr);
    }

    CManualClock m_clock{tagLocalTime{2026, 12, 13, 10, 0, 0, 0, 0}};
    CTempFolder m_dir;
    tagConverterInfo m_drive;
    CConverterFile m_file;
};

TEST_F(HistoryReadTest, ReadsTodayAndOtherDaysAndKeepsRowsOnFailure) {
    ASSERT_TRUE(m_file.AddFault(Values({1000, 1, 0, 0})));
    ASSERT_TRUE(m_file.AddFault(Values({2000, 4, 0, 0})));
    std::vector<tagValueInfo> records;
    ASSERT_TRUE(CHistoryRows::ReadDay(m_file, CConverterFile::DAY_FAULT, kDay, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].nValue[1], 4);
    // ReadDay replaces the vector's contents, so a day with no alarm-handle records empties it.
    ASSERT_TRUE(CHistoryRows::ReadDay(m_file, CConverterFile::DAY_ALARM_HANDLE, kDay, records));
    EXPECT_TRUE(records.empty());
    ASSERT_TRUE(CHistoryRows::ReadDay(m_file, CConverterFile::DAY_FAULT, kDay, records));
    // A date whose file cannot exist fails and leaves the rows as they were.
    EXPECT_FALSE(CHistoryRows::ReadDay(m_file, CConverterFile::DAY_FAULT, {2026, 13, 1}, records));
    EXPECT_EQ(records.size(), 2u);
    // Another day's file is read from its own month folder.
    ASSERT_TRUE(CHistoryRows::ReadDay(m_file, CConverterFile::DAY_FAULT, {2026, 12, 12}, records));
    EXPECT_TRUE(records.empty());
}

} // namespace

namespace {

// A cell holding a comma, a quote or a line break is wrapped in quotes, with its inner quotes
// doubled; each line ends in CRLF and the text starts with a fixed three-byte prefix.
TEST(HistoryCsvTest, QuotesOnlyCellsThatNeedIt) {
    const std::string text = CHistoryCsv::Text(
        {"Time", "Fault", "Output frequency (Hz)"},
        {{"2026-12-13 12:34:56", "E0 E2", "50.00"}, {"2026-12-13 12:35:00", "a,b", "say \"hi\""}});
    EXPECT_EQ(text, "\xEF\xBB\xBFTime,Fault,Output frequency (Hz)\r\n"
                    "2026-12-13 12:34:56,E0 E2,50.00\r\n"
                    "2026-12-13 12:35:00,\"a,b\",\"say \"\"hi\"\"\"\r\n");
    EXPECT_EQ(CHistoryCsv::Cell("line\nbreak"), "\"line\nbreak\"");
    CTempFolder dir;
    ASSERT_TRUE(CHistoryCsv::Save(dir / "day.csv", {"Time"}, {{"x"}}));
    EXPECT_EQ(ReadRaw(dir / "day.csv"), "\xEF\xBB\xBFTime\r\nx\r\n");
    // Save does not create folders, so a path under a missing folder makes it return false.
    EXPECT_FALSE(CHistoryCsv::Save(dir / "missing/day.csv", {"Time"}, {}));
}

} // namespace
