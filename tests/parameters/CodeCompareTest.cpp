/*
 * Tests the comparison of a drive's parameter values against their defaults. Source wraps a value
 * map and the comparemodel model into a tagCompareSource. The first test checks Differs and
 * ValueText case by case for each display mode. The other tests run Compare over the whole model
 * and check which groups and rows it lists, how many values went unread, and how hexadecimal
 * numbering labels them.
 */
#include "CodeCompare.h"
#include "CompareModel.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace comparemodel;

tagCompareSource Source(const CModelData& model, const std::map<int, uint16_t>& values,
                        bool hexNumbering = false) {
    tagCompareSource source;
    source.pModel = &model;
    // The lambda keeps its own copy of the map, so Source(model, {}) stays usable after the
    // temporary is gone. Keys are group*100+number, so P03.07 is 307 and P12.03 is 1203. A missing
    // key gives nullopt, which Compare counts as not read.
    source.value = [values](int group, int number) -> std::optional<uint16_t> {
        const auto it = values.find(group * 100 + number);
        return it == values.end() ? std::nullopt : std::optional<uint16_t>(it->second);
    };
    source.bHexNumbering = hexNumbering;
    source.nHiddenGroup = kHiddenGroup;
    source.modelDependentText = kModelDependent;
    source.noOptionText = kNoOption;
    return source;
}

// Each case names one display mode: differs is expected from Differs, shown from ValueText.
struct tagDiffersCase {
    const char* what;
    tagParameter parameter;
    uint16_t value;
    bool differs;
    const char* shown; // the value text of the list
};

TEST(CodeCompareTest, ComparesEachDisplayModeAsTheViewsShowIt) {
    const std::vector<tagOption> options = {{"0:Keypad", 0}, {"1:Terminals", 1}};
    const std::vector<tagOption> wide = {{"0\xEF\xBC\x9A键盘", 0}, {"1\xEF\xBC\x9A端子", 1}};
    // Worked numbers: with scale 10, 500 shows as 50.0 and equals the default 50. Read signed,
    // 0xFFE7 is 65511-65536 = -25, which is -2.5 at scale -10. 0x1F is 31, so a decimal default
    // "31" matches it.
    const tagDiffersCase cases[] = {
        {"scale 10: 500 is 50.0, as the default 50", Parameter(0, "", 1, "50", 10), 500, false,
         "50.0"},
        {"scale 10: 501 is 50.1", Parameter(0, "", 1, "50", 10), 501, true, "50.1"},
        {"scale 100: 150 is the default 1.5", Parameter(0, "", 1, "1.5", 100), 150, false, "1.50"},
        {"decimals beyond the scale's are not compared", Parameter(0, "", 1, "1.504", 100), 150,
         false, "1.50"},
        {"negative scale reads the value signed", Parameter(0, "", 1, "-2.5", -10), 0xFFE7, false,
         "-2.5"},
        {"scale 1", Parameter(0, "", 1, "7", 1), 8, true, "8"},
        {"option of the default", Parameter(0, "", 0, "0", 1, options), 0, false, "0:Keypad"},
        {"another option", Parameter(0, "", 0, "0", 1, options), 1, true, "1:Terminals"},
        {"a negative value shows option 0", Parameter(0, "", 0, "0", 1, options), 0xFFFF, false,
         "0:Keypad"},
        {"a value without an option is not read as 0", Parameter(0, "", 0, "0", 1, options), 7,
         true, kNoOption},
        {"full-width colon", Parameter(0, "", 0, "1", 1, wide), 1, false, "1\xEF\xBC\x9A端子"},
        {"hexadecimal default given in decimal", Parameter(0, "", 2, "31"), 0x1F, false, "0x001F"},
        {"hexadecimal differs", Parameter(0, "", 2, "31"), 0x20, true, "0x0020"},
        {"hexadecimal default given as 0x", Parameter(0, "", 2, "0x8001"), 0x8001, false, "0x8001"},
    };
    // An empty model is enough here, because each case carries its own parameter.
    const CModelData model;
    const tagCompareSource source = Source(model, {});
    for (const tagDiffersCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CCodeCompare::Differs(c.parameter, c.value), c.differs);
        EXPECT_EQ(CCodeCompare::ValueText(c.parameter, c.value, source), c.shown);
    }
}

// The map's expected outcome: P00.00 (500) and P00.02 (0x1F) match their defaults. P00.01 = 1
// differs. P00.03 and P00.04 are left out. P03.05 matches, P03.07 = 25 differs. P03.08 is absent,
// P12.03 = 192 differs from 96, and P29.00 is hidden.
TEST(CodeCompareTest, ListsTheDifferingParametersByGroupAndLeavesOutWhatCannotBeCompared) {
    const auto model = Model();
    // P00.03 (model-dependent default) and P00.04 (formatted by the machine) differ from
    // what their default texts say, P29.00 is in the hidden group, P03.08 was never read.
    const std::map<int, uint16_t> values = {{0, 500},   {1, 1},    {2, 0x1F},   {3, 999}, {4, 77},
                                            {305, 200}, {307, 25}, {1203, 192}, {2900, 5}};
    const tagCompareResult result = CCodeCompare::Compare(Source(*model, values));

    // The three groups are P00, P03 and P12, each holding one differing row.
    ASSERT_EQ(result.groups.size(), 3u);
    EXPECT_EQ(result.groups[0].caption, "P00 Basic functions");
    ASSERT_EQ(result.groups[0].rows.size(), 1u);
    const tagCompareRow& row = result.groups[0].rows[0];
    EXPECT_EQ(row.label, "P00.01");
    EXPECT_EQ(row.name, "Run command source");
    EXPECT_EQ(row.value, "1:Terminals");
    EXPECT_EQ(row.defaultText, "0");

    EXPECT_EQ(result.groups[1].nGroup, 3);
    ASSERT_EQ(result.groups[1].rows.size(), 1u);
    EXPECT_EQ(result.groups[1].rows[0].label, "P03.07");
    EXPECT_EQ(result.groups[1].rows[0].value, "2.5");
    EXPECT_EQ(result.groups[1].rows[0].defaultText, "1.0");
    EXPECT_EQ(result.groups[2].rows[0].label, "P12.03");
    // The one value not read is P03.08, which the map leaves out.
    EXPECT_EQ(result.nNotRead, 1);

    // Hexadecimal numbering labels the codes as the grids do.
    const tagCompareResult hex = CCodeCompare::Compare(Source(*model, values, true));
    ASSERT_EQ(hex.groups.size(), 3u);
    // Group 12 is labelled with the digit C, and P12.03's value 192 shows as 0x00C0.
    EXPECT_EQ(hex.groups[2].rows[0].label, "PC.03");
    EXPECT_EQ(hex.groups[2].rows[0].value, "0x00C0");
}

// Every value here equals its default, and P03.08 is present this time, so nothing is listed and
// nothing is unread.
TEST(CodeCompareTest, AModelAtItsDefaultsListsNothing) {
    const auto model = Model();
    const std::map<int, uint16_t> values = {{0, 500},   {1, 0},    {2, 31},    {3, 0},    {4, 0},
                                            {305, 200}, {307, 10}, {308, 200}, {1203, 96}};
    const tagCompareResult result = CCodeCompare::Compare(Source(*model, values));
    EXPECT_TRUE(result.groups.empty());
    EXPECT_EQ(result.nNotRead, 0);
    // A default source, with no model, yields no groups.
    EXPECT_TRUE(CCodeCompare::Compare(tagCompareSource{}).groups.empty());
}

} // namespace
