/*
 * Checks how fault columns are built from a model's record and data: each column's value index,
 * its group 1 parameter and its title. It also checks how Shorten trims Chinese titles by model
 * and position. tagRecordFixture supplies the model, record and data that Build reads, and tests
 * change them before building.
 */
#include "FaultColumns.h"
#include "RecordFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Flattens the columns to their value indices in order, so a whole layout compares as one vector.
std::vector<int> ValueIndices(const std::vector<tagFaultColumn>& columns) {
    std::vector<int> indices;
    for (const tagFaultColumn& c : columns)
        indices.push_back(c.nValueIndex);
    return indices;
}

// The first value index depends on the model alone, since both link kinds give the same layout.
// The rectifier has six columns and jumps from index 6 to 9.
TEST(FaultColumnsTest, StartAddressAndFirstValueByModel) {
    struct Case {
        const char* model;
        int link;
        std::vector<int> indices;
    };
    const Case cases[] = {
        {"VX7100", kLinkSerial, {4, 5, 6, 7, 8, 9, 10, 11}},
        {"VX7100", kLinkEthernet, {4, 5, 6, 7, 8, 9, 10, 11}},
        {"eVARG", kLinkSerial, {5, 6, 7, 8, 9, 10, 11, 12}},
        {"eVARG", kLinkEthernet, {5, 6, 7, 8, 9, 10, 11, 12}},
        {"VX410", kLinkSerial, {2, 3, 4, 5, 6, 7, 8, 9}},
        {"VX4100RECTIFIER", kLinkSerial, {2, 3, 4, 5, 6, 9}},
    };
    for (const Case& c : cases) {
        const tagRecordFixture fixture(c.model, c.link);
        const std::vector<tagFaultColumn> columns = CFaultColumns::Build(fixture.model);
        EXPECT_EQ(ValueIndices(columns), c.indices) << c.model << " link " << c.link;
        // Every column found its function code in group 1, in order.
        for (const tagFaultColumn& column : columns) {
            ASSERT_NE(column.parameter, nullptr) << c.model;
            // The pointer must be the very parameter the data holds at that code in group 1.
            EXPECT_EQ(column.parameter, fixture.data->Parameter(1, column.nParameter)) << c.model;
        }
    }
}

TEST(FaultColumnsTest, ColumnsNeedTheMachineListRowAndAFoundStart) {
    tagRecordFixture fixture("VX410");
    // Without the machine list row nothing is built.
    fixture.model.record = nullptr;
    EXPECT_TRUE(CFaultColumns::Build(fixture.model).empty());
    tagRecordFixture noStart("VX410");
    noStart.record.values[9] = 9 * 256; // group 9 does not exist
    EXPECT_TRUE(CFaultColumns::Build(noStart.model).empty());
    // An address beyond the table still gets its column, shown as a plain number.
    tagRecordFixture shortGroup("VX410");
    // With six parameters in group 1, columns 6 and 7 lie past the table, yet all eight stay, with
    // no parameter and an empty title.
    shortGroup.data->groups[1].parameters.resize(6);
    const auto columns = CFaultColumns::Build(shortGroup.model);
    ASSERT_EQ(columns.size(), 8u);
    EXPECT_EQ(columns[6].parameter, nullptr);
    EXPECT_EQ(columns[6].title, "");
}

TEST(FaultColumnsTest, EnglishTitlesLoseTheCurrentFaultPhrases) {
    const tagRecordFixture fixture("VX410");
    std::vector<std::string> titles;
    for (const tagFaultColumn& column : CFaultColumns::Build(fixture.model))
        titles.push_back(column.title);
    // Position keeps its trailing space; the same header reappears in the fault history CSV.
    const std::vector<std::string> expected = {
        "Position ",   "Output frequency (Hz)", "Bus voltage(V)", "Output current (A)",
        "Run time(h)", "Hidden five",           "Hidden six",     "Temperature(C)"};
    EXPECT_EQ(titles, expected);
}

TEST(FaultColumnsTest, ChineseTitlesLoseLeadingCharacters) {
    const std::string title = "故障时输出频率(Hz)";
    struct Case {
        const char* model;
        int position;
        const char* language;
        const char* shortened;
    };
    const Case cases[] = {
        {"VX7100", 0, "CN", "时输出频率(Hz)"},    {"VX7100", 2, "CN", "时输出频率(Hz)"},
        {"VX7100", 3, "CN", "出频率(Hz)"},        {"VX7100", 7, "CN", "时输出频率(Hz)"},
        {"VX410", 0, "CN", "出频率(Hz)"},         {"eVARG", 7, "CN", "出频率(Hz)"},
        {"VX410", 0, "DE", "故障时输出频率(Hz)"},
    };
    // Under CN, VX7100 drops two leading characters at positions 0, 2 and 7 and four at position
    // 3. VX410 and eVARG drop four, and another language leaves the title whole.
    for (const Case& c : cases)
        EXPECT_EQ(CFaultColumns::Shorten(title, c.model, c.position, 8, c.language), c.shortened)
            << c.model << " " << c.position << " " << c.language;
    // A title no longer than the dropped part, or made only of blanks, becomes empty.
    EXPECT_EQ(CFaultColumns::Shorten("故障", "VX410", 0, 8, "CN"), "");
    EXPECT_EQ(CFaultColumns::Shorten("   ", "VX410", 0, 8, "EN"), "");
}

} // namespace
