/*
 * Tests the parameter search. Rows turns the model into a flat row list and can leave out a hidden
 * group. Find reads the typed text as a code P<group>.<number> when it parses as one, with
 * hexadecimal digits under hex numbering. Otherwise it searches names, starting after the current
 * row and wrapping around. The fixture builds the rows once per test and wraps Find with defaults.
 */
#include "CodeFind.h"
#include "CompareModel.h"

#include <gtest/gtest.h>

namespace {

using namespace comparemodel;

// group and number are only checked when result is Found.
struct tagCodeCase {
    const char* text;
    bool hexNumbering;
    enFindResult result;
    int group; // of the row found
    int number;
};

// m_model is declared before m_rows, so it is built first and Rows reads a ready model.
class CodeFindTest : public ::testing::Test {
protected:
    // current = -1 starts the search at the top; the arguments are reordered for CCodeFind::Find.
    tagFindOutcome Find(const char* text, int current = -1, tagFindOptions options = {},
                        bool hex = false) const {
        return CCodeFind::Find(m_rows, text, options, hex, current);
    }
    // An empty name stands for "no row", so a failed find compares unequal to any name.
    std::string NameAt(const tagFindOutcome& found) const {
        return found.nRow < 0 ? "" : m_rows[static_cast<size_t>(found.nRow)].name;
    }

    std::shared_ptr<CModelData> m_model = Model();
    std::vector<tagFindRow> m_rows = CCodeFind::Rows(*m_model, kHiddenGroup);
};

// There are nine rows without the hidden group and ten when -1 hides none. Row 5 is P03.05, and
// group 12 comes last.
TEST_F(CodeFindTest, RowsFollowTheTablesWithoutTheHiddenGroup) {
    ASSERT_EQ(m_rows.size(), 9u);
    EXPECT_EQ(m_rows[5].nGroup, 3);
    EXPECT_EQ(m_rows[5].nNumber, 5);
    EXPECT_EQ(m_rows.back().nGroup, 12);
    EXPECT_EQ(CCodeFind::Rows(*m_model, -1).size(), 10u);
}

TEST_F(CodeFindTest, FindsACodeTypedWithOrWithoutLeadingZeros) {
    // A group of three digits or a number of 100 is BadCode. P9.9 parses but is not in the model,
    // so it is NotFound. Under hex numbering, P12 is group 0x12, which is absent. Without hex
    // numbering, PC.3 is not a code, so it is searched as a name and matches none.
    const tagCodeCase cases[] = {
        {"p3.7", false, enFindResult::Found, 3, 7},
        {"P03.07", false, enFindResult::Found, 3, 7},
        {" P3.07 ", false, enFindResult::Found, 3, 7},
        {"P0.1", false, enFindResult::Found, 0, 1},
        {"P12.3", false, enFindResult::Found, 12, 3},
        {"P123.4", false, enFindResult::BadCode, 0, 0},
        {"P3.100", false, enFindResult::BadCode, 0, 0},
        {"P3", false, enFindResult::BadCode, 0, 0},
        {"P3.", false, enFindResult::BadCode, 0, 0},
        {"P3.-7", false, enFindResult::BadCode, 0, 0},
        {"P3.7.1", false, enFindResult::BadCode, 0, 0},
        {"P9.9", false, enFindResult::NotFound, 0, 0},
        {"P29.0", false, enFindResult::NotFound, 0, 0}, // hidden
        // Hexadecimal numbering: the digits of the labels (PC.03 is group 12).
        {"PC.3", true, enFindResult::Found, 12, 3},
        {"pc.03", true, enFindResult::Found, 12, 3},
        {"P0C.03", true, enFindResult::Found, 12, 3},
        {"P12.03", true, enFindResult::NotFound, 0, 0}, // group 0x12
        {"P3.7", true, enFindResult::Found, 3, 7},
        {"P3.G", true, enFindResult::BadCode, 0, 0},
        {"PC.3", false, enFindResult::NotFound, 0, 0}, // no code here: a name
    };
    for (const tagCodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        const tagFindOutcome found = Find(c.text, -1, {}, c.hexNumbering);
        EXPECT_EQ(found.result, c.result);
        if (c.result != enFindResult::Found)
            continue;
        ASSERT_GE(found.nRow, 0);
        EXPECT_EQ(m_rows[static_cast<size_t>(found.nRow)].nGroup, c.group);
        EXPECT_EQ(m_rows[static_cast<size_t>(found.nRow)].nNumber, c.number);
    }
}

// Searching again from the found row moves to the next match, and after the last match it wraps to
// the first.
TEST_F(CodeFindTest, FindsNamesFromTheRowAfterTheCurrentOneAndAround) {
    tagFindOutcome found = Find("jog");
    EXPECT_EQ(NameAt(found), "Jog frequency");
    found = Find("jog", found.nRow);
    EXPECT_EQ(NameAt(found), "Jog acceleration time");
    found = Find("jog", found.nRow);
    EXPECT_EQ(NameAt(found), "Jog frequency");
    // The only match is found again from itself.
    const tagFindOutcome baud = Find("baud");
    // With a single match, the wrap lands back on the starting row.
    EXPECT_EQ(Find("baud", baud.nRow).nRow, baud.nRow);
    // A name that begins with P is not taken for a code.
    EXPECT_EQ(NameAt(Find("PID")), "PID gain");
    EXPECT_EQ(Find("spindle").result, enFindResult::NotFound);
    EXPECT_EQ(Find("  ").result, enFindResult::NotFound);
}

// The first option asks for the whole name and the second for matching case: lowercase "jog" fails
// with case on, and so does a mere part of a name with whole name on.
TEST_F(CodeFindTest, TheCheckBoxesAskForTheWholeNameAndTheCase) {
    EXPECT_EQ(Find("jog frequency", -1, {true, false}).result, enFindResult::Found);
    EXPECT_EQ(Find("jog", -1, {true, false}).result, enFindResult::NotFound);
    EXPECT_EQ(Find("jog", -1, {false, true}).result, enFindResult::NotFound);
    EXPECT_EQ(NameAt(Find("Jog", -1, {false, true})), "Jog frequency");
    EXPECT_EQ(NameAt(Find("Jog frequency", -1, {true, true})), "Jog frequency");
}

} // namespace
