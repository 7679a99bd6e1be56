/*
 * Tests the readers that turn a table grid into model data: function-code groups with their limits
 * and options, and status, alarm and signal records. It also tests the table file-name splitter
 * and DefaultValue. Each Read returns an empty optional on success. On failure it returns an error
 * holding a language key, a row counted from 1 and a column counted from 0. The status case here
 * names the same row and column as the BETA failure text in DatabaseLoaderTest.
 */
#include "FuncodeTableReader.h"
#include "ModelData.h"
#include "RecordTableReader.h"
#include "TableFileName.h"
#include "TestGrid.h"

#include <gtest/gtest.h>

namespace {

// A row whose first cell is Group opens a numbered group. A row starting with Special, such as
// "Special set", opens the special set, and its whole first cell becomes the set's name.
const tagFuncodeMarkers kMarkers{"Group", "Special"};

using Row = std::vector<std::string>;

// Builds a parameter row with the code in column 2, scale in 5, attribute in 6, display type in 7,
// minimum in 8, maximum in 9 and options in 11. These are the columns the refusal cases report.
Row Param(std::string code, std::string scale, std::string min, std::string max,
          std::string display = "1", std::string options = "-") {
    return {"1", "1", code, "Name", "0", scale, "0", display, min, max, "Hz", options};
}

// Limits become scaled integers: 650.0 at scale 10 is 6500. References become group * 65536 +
// number, so P01.03 is 65539, and hex group P0A is 10. In options, a line ending in "/" runs on
// into the next one, a line with no leading value is dropped, a full-width colon separates like
// ":", and a "/" row adds more options.
TEST(FuncodeTableReaderTest, ReadsGroupsLimitsAndOptions) {
    TestGrid grid{
        {"Group", "P01", "Start and stop"},
        Param("01.00", "10", "0", "650.0"),
        Param("01.01", "1", "P01.03", "p0a.02"),
        {"3", "3", "01.02", "Stop mode", "0", "1", "0", "0", "0", "2", "-",
         "0:Ramp/\n to stop\nremark without value\n1：Coast"},
        {"/", "", "", "", "", "", "", "", "", "", "", "2:DC brake"},
        {"Group", "P0A", "", "Hex group"},
        Param("0A.00", "-10", "-300.0", "300.0"),
        {"Special set"},
        Param("55.00", "1", "0", "65535", "3"),
    };
    std::map<int, tagFunctionGroup> groups;
    tagFunctionGroup special;
    ASSERT_FALSE(CFuncodeTableReader::Read(grid, kMarkers, groups, special));

    ASSERT_EQ(groups.size(), 2u);
    const auto& p = groups[1].parameters;
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(groups[1].name, "Start and stop");
    EXPECT_EQ(p[0].maximum.nValue, 6500);
    EXPECT_FALSE(p[0].maximum.bReference);
    EXPECT_TRUE(p[1].minimum.bReference);
    EXPECT_EQ(p[1].minimum.nValue, 65539); // P01.03
    EXPECT_EQ(p[1].maximum.nValue, 10 * 65536 + 2);
    ASSERT_EQ(p[2].options.size(), 3u);
    EXPECT_EQ(p[2].options[0].text, "0:Ramp to stop");
    EXPECT_EQ(p[2].options[1].nValue, 1);
    EXPECT_EQ(p[2].options[1].text, "1：Coast");
    EXPECT_EQ(p[2].options[2].nValue, 2);

    // When column 2 of the header is empty, the group name is taken from column 3.
    EXPECT_EQ(groups[10].name, "Hex group");
    // -300.0 at scale -10 reads as -3000, so a negative scale scales by its magnitude.
    EXPECT_EQ(groups[10].parameters[0].minimum.nValue, -3000);
    EXPECT_EQ(special.name, "Special set");
    ASSERT_EQ(special.parameters.size(), 1u);
    // A display type of 3 in the special set gives nSpecialMode 2.
    EXPECT_EQ(special.parameters[0].nSpecialMode, 2);
}

// Each bad row follows a valid group header and parameter, so every error must name row 3. Worked
// example: -3276.9 at scale 10 is -32769, one below the lowest allowed value. 7000.0 at scale 10
// is 70000, above 65535.
TEST(FuncodeTableReaderTest, RefusesABadRowWithItsKeyRowAndColumn) {
    const struct {
        const char* name;
        Row row;
        const char* key;
        int column;
    } cases[] = {
        {"group without P", {"Group", "01", "Name"}, "IDS_CReadExcelConfigure_str13", 1},
        {"group number", {"Group", "PXY", "Name"}, "IDS_CReadExcelConfigure_str14", 1},
        {"group name", {"Group", "P02"}, "IDS_CReadExcelConfigure_str15", 2},
        {"code of another group", Param("02.00", "1", "0", "1"), "IDS_CReadExcelConfigure_str17",
         2},
        {"code without point", Param("0100", "1", "0", "1"), "IDS_CReadExcelConfigure_str17", 2},
        {"empty name",
         {"1", "1", "01.00", "", "0", "1", "0", "1", "0", "1", "-", "-"},
         "IDS_CReadExcelConfigure_str18",
         3},
        {"scale 0", Param("01.00", "0", "0", "1"), "IDS_CReadExcelConfigure_str19", 5},
        {"attribute",
         {"1", "1", "01.00", "N", "0", "1", "3", "1", "0", "1", "-", "-"},
         "IDS_CReadExcelConfigure_str20",
         6},
        {"display type", Param("01.00", "1", "0", "1", "4"), "IDS_CReadExcelConfigure_str21", 7},
        {"minimum reference", Param("01.00", "1", "P01", "1"), "IDS_CReadExcelConfigure_str22", 8},
        {"minimum range", Param("01.00", "1", "-40000", "1"), "IDS_CReadExcelConfigure_str23", 8},
        {"minimum one below at scale 10", Param("01.00", "10", "-3276.9", "1"),
         "IDS_CReadExcelConfigure_str23", 8},
        {"maximum reference", Param("01.00", "1", "0", "Px1.00"), "IDS_CReadExcelConfigure_str24",
         9},
        {"maximum 7000.0 at scale 10", Param("01.00", "10", "0", "7000.0"),
         "IDS_CReadExcelConfigure_str25", 9},
        {"options empty", Param("01.00", "1", "0", "1", "1", ""), "IDS_CReadExcelConfigure_str26",
         11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestGrid grid{{"Group", "P01", "Group one"}, Param("01.09", "1", "0", "1"), c.row};
        std::map<int, tagFunctionGroup> groups;
        tagFunctionGroup special;
        const auto error = CFuncodeTableReader::Read(grid, kMarkers, groups, special);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->key, c.key);
        EXPECT_EQ(error->nRow, 3);
        EXPECT_EQ(error->nColumn, c.column);
    }
}

// Scaled limits must fall between -32768 and 65535 and must be exact. 1.005 at 1000 must give
// 1005, which a binary floating-point product can miss. Extra digits are cut toward zero: -0.29 at
// 10 gives -2, and 12.34 gives 123. Surrounding spaces and a leading "+" are accepted, and an
// empty text reads as 0.
TEST(FuncodeTableReaderTest, LimitsAreScaledExactlyUpToBothEndsOfTheRange) {
    using enLimit = CFuncodeTableReader::enLimit;
    const struct {
        const char* text;
        int16_t scale;
        enLimit expected;
        int32_t value;
    } cases[] = {
        {"-32768", 1, enLimit::Ok, -32768},
        {"-32769", 1, enLimit::OutOfRange, 0},
        {"-3276.8", 10, enLimit::Ok, -32768},
        {"-3276.9", 10, enLimit::OutOfRange, 0},
        {"-3276.8", -10, enLimit::Ok, -32768},
        {"-327.68", 100, enLimit::Ok, -32768},
        {"-327.69", 100, enLimit::OutOfRange, 0},
        {"-32.768", 1000, enLimit::Ok, -32768},
        {"-32.769", 1000, enLimit::OutOfRange, 0},
        {"65535", 1, enLimit::Ok, 65535},
        {"65536", 1, enLimit::OutOfRange, 0},
        {"6553.5", 10, enLimit::Ok, 65535},
        {"655.35", 100, enLimit::Ok, 65535},
        {"655.36", 100, enLimit::OutOfRange, 0},
        {"1.005", 1000, enLimit::Ok, 1005},
        {"0.29", 100, enLimit::Ok, 29},
        {"-0.29", 10, enLimit::Ok, -2},
        {" 12.34 ", 10, enLimit::Ok, 123},
        {"+7", 100, enLimit::Ok, 700},
        {".5", 10, enLimit::Ok, 5},
        {"", 10, enLimit::Ok, 0},
        {"99999999999999999999", 10, enLimit::OutOfRange, 0},
        {"-0.00000000000000000001", 10, enLimit::Ok, 0},
    };
    // The lowest limit loads as a table row too.
    TestGrid grid{{"Group", "P01", "Lowest"},
                  Param("01.00", "1", "-32768", "0"),
                  Param("01.01", "10", "-3276.8", "0")};
    std::map<int, tagFunctionGroup> groups;
    tagFunctionGroup special;
    ASSERT_FALSE(CFuncodeTableReader::Read(grid, kMarkers, groups, special));
    ASSERT_EQ(groups[1].parameters.size(), 2u);
    EXPECT_EQ(groups[1].parameters[0].minimum.nValue, -32768);
    EXPECT_EQ(groups[1].parameters[1].minimum.nValue, -32768);

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at scale " + std::to_string(c.scale));
        // Starting as a reference with value 1 shows that a successful parse clears bReference and
        // overwrites the value.
        tagLimitValue limit{true, 1};
        ASSERT_EQ(CFuncodeTableReader::ParseLimit(c.text, c.scale, limit), c.expected);
        if (c.expected == enLimit::Ok) {
            EXPECT_FALSE(limit.bReference);
            EXPECT_EQ(limit.nValue, c.value);
        }
    }
}

// Read adds to the map it is given. The second grid's header therefore finds group 1 already
// holding kMaxGroupParameters, and the next parameter is refused.
TEST(FuncodeTableReaderTest, AGroupHoldsAtMostAHundredParameters) {
    std::map<int, tagFunctionGroup> groups;
    tagFunctionGroup special;
    TestGrid header{{"Group", "P01", "Full"}};
    ASSERT_FALSE(CFuncodeTableReader::Read(header, kMarkers, groups, special));
    groups[1].parameters.resize(kMaxGroupParameters);
    TestGrid more{{"Group", "P01", "Full"}, Param("01.00", "1", "0", "1")};
    const auto error = CFuncodeTableReader::Read(more, kMarkers, groups, special);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->key, "IDS_CReadExcelConfigure_str27");
}

// Row 2 holds scale 0 in column 5; it gets the same key as a zero function-code scale.
TEST(RecordTableReaderTest, StatusScaleZeroFailsWithRowAndColumn) {
    TestGrid grid{{"d0.00", "4352", "12544", "Frequency", "Hz", "100", "11", "11", "1"},
                  {"d0.01", "4353", "12545", "Current", "A", "0", "76", "11", "0"}};
    tagStatusTable table;
    const auto error = CRecordTableReader::ReadStatus(grid, table);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->key, "IDS_CReadExcelConfigure_str19");
    EXPECT_EQ(error->nRow, 2);
    EXPECT_EQ(error->nColumn, 5);
}

// A "/" in column 0 continues the previous alarm, joining cause and remedy with a newline; a new
// numbered row starts a new entry. An empty cause in column 3 is refused.
TEST(RecordTableReaderTest, AlarmContinuationRowsAppendCauseAndRemedy) {
    TestGrid grid{{"1", "OC1", "Overcurrent", "Ramp too short", "Lengthen the ramp"},
                  {"/", "", "", "Cable shorted", "Check the cable"},
                  {"2", "OV1", "Overvoltage", "Braking", "Fit a resistor"}};
    tagAlarmTable table;
    ASSERT_FALSE(CRecordTableReader::ReadAlarms(grid, table));
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.entries[0].cause, "Ramp too short\nCable shorted");
    EXPECT_EQ(table.entries[0].remedy, "Lengthen the ramp\nCheck the cable");
    EXPECT_EQ(table.entries[1].nCode, 2);

    TestGrid missing{{"3", "UV", "Undervoltage", "", "Check the supply"}};
    const auto error = CRecordTableReader::ReadAlarms(missing, table);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->key, "IDS_CReadExcelConfigure_str4");
    EXPECT_EQ(error->nColumn, 3);
}

// Rows with 1 in column 8 count toward nFlaggedCount, and a unit of NULL reads as "-". Column 11
// decides how column 12 is read. Type 1 reads it as one factor. Type 2 reads it as space-separated
// P codes, each with an optional *factor. Type 0 rows leave it empty.
TEST(RecordTableReaderTest, SignalDefinitionsByType) {
    TestGrid grid{
        {"1", "0", "Frequency", "100", "0", "Hz", "0", "0", "1", "P00.01", "0", "1", "0.01", "0",
         "x"},
        {"2", "0", "Torque", "100", "0", "NULL", "0", "0", "0", "P0A.00", "0", "2",
         "P00.01*0.5 P00.02", "0", "x"},
        {"3", "0", "Word", "1", "0", "-", "0", "0", "1", "P00.04", "0", "0", "", "0", "x"}};
    tagSignalTable table;
    ASSERT_FALSE(CRecordTableReader::ReadSignals(grid, table));
    ASSERT_EQ(table.entries.size(), 3u);
    EXPECT_EQ(table.nFlaggedCount, 2);
    EXPECT_FLOAT_EQ(table.entries[0].fFactor, 0.01f);
    EXPECT_EQ(table.entries[1].unit, "-");
    EXPECT_EQ(table.entries[1].nFunctionCode, 10 * 65536);
    ASSERT_EQ(table.entries[1].terms.size(), 2u);
    EXPECT_TRUE(table.entries[1].terms[0].bHasFactor);
    EXPECT_FLOAT_EQ(table.entries[1].terms[0].fFactor, 0.5f);
    EXPECT_EQ(table.entries[1].terms[1].nCode, 2);
    EXPECT_FALSE(table.entries[1].terms[1].bHasFactor);
    EXPECT_EQ(table.entries[1].wValueBTail, 10);

    const struct {
        Row row;
        const char* key;
        int column;
    } bad[] = {
        {{"1", "0", "S", "1", "0", "V", "0", "0", "0", "P00.01", "0", "2", "00.01", "0", "x"},
         "IDS_CReadExcelConfigure_str10",
         12},
        {{"1", "0", "S", "1", "0", "V", "0", "0", "0", "P00.01", "0", "2", "P00.01 Pq", "0", "x"},
         "IDS_CReadExcelConfigure_str10",
         12},
        {{"1", "0", "S", "1", "0", "V", "0", "0", "0", "", "0", "0", "", "0", "x"},
         "IDS_CReadExcelConfigure_str8",
         9},
        {{"1", "0", "S", "1", "0", "V", "0", "0", "0", "P00.01", "0", "3", "", "0", "x"},
         "IDS_CReadExcelConfigure_str9",
         12},
        {{"1", "0", "S", "1", "0", "V", "0", "0", "0", "P00.01", "0", "0", "", "0", ""},
         "IDS_CReadExcelConfigure_str11",
         14},
    };
    // The refused cases are a type-2 term without P or with a non-numeric code, an empty function
    // code in column 9, a type of 3, and an empty column 14.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.key);
        TestGrid one{b.row};
        tagSignalTable t;
        const auto error = CRecordTableReader::ReadSignals(one, t);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->key, b.key);
        EXPECT_EQ(error->nColumn, b.column);
    }
}

// Only the base name counts, whether the separators are / or \. The name splits into model, table
// and an optional sub-type, and a model may contain "-". A two-part name such as MACHINE_LIST
// splits into model MACHINE and table LIST.
TEST(TableFileNameTest, SplitsLanguageModelTableAndSubType) {
    const struct {
        const char* path;
        const char* model;
        const char* table;
        const char* subType;
    } cases[] = {
        {"/opt/zs/Database/EN_ALPHA_STATUS.db", "ALPHA", "STATUS", ""},
        {"C:\\zs\\Database\\EN_ALPHA_FUNCODE_XK410.db", "ALPHA", "FUNCODE", "XK410"},
        {"Database/CN_VX47-58_ALARM.db", "VX47-58", "ALARM", ""},
        {"MACHINE_LIST.db", "MACHINE", "LIST", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto name = SplitTableFileName(c.path);
        EXPECT_EQ(name.model, c.model);
        EXPECT_EQ(name.table, c.table);
        EXPECT_EQ(name.subType, c.subType);
    }
    // The sub-type in the file name decides the result, not the folders, so a folder named XK410
    // does not count.
    EXPECT_TRUE(IsExpansionCardFile("Database/EN_ALPHA_FUNCODE_XK270.db"));
    EXPECT_FALSE(IsExpansionCardFile("Database/EN_ALPHA_FUNCODE.db"));
    EXPECT_FALSE(IsExpansionCardFile("/opt/XK410/Database/EN_ALPHA_FUNCODE.db"));
    EXPECT_TRUE(IsExpansionCardFile("C:\\XK210\\Database\\EN_ALPHA_FUNCODE_XK210.db"));
}

// DefaultValue scales the text by the magnitude of the scale and stores the result as a 16-bit
// two's-complement value. For example, -10.0 at -10 is -100, so 65536 - 100 = 65436, and -0.5 at
// 10 gives 65531. A text equal to the second argument gives 0xFFFF.
TEST(ModelDataTest, DefaultValueFormula) {
    const struct {
        const char* text;
        int16_t scale;
        uint16_t expected;
    } cases[] = {
        {"50.00", 100, 5000},           {"0.1", 10, 1},      {"2.99", 100, 299},
        {"-10.0", -10, 65436},          {"-0.5", 10, 65531}, {"380", 1, 380},
        {"Model dependent", 1, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tagParameter p;
        p.defaultText = c.text;
        p.nScale = c.scale;
        EXPECT_EQ(CModelData::DefaultValue(p, "Model dependent"), c.expected);
    }
}

} // namespace
