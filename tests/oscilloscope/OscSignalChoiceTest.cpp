/*
 * Tests OscOfferedRows, which lists the table rows offered for a drive and model. Rows already in
 * use by that drive are left out, the models VX7100 and eVARG hide two blocks of rows, and bit
 * rows that follow their word are gathered under it in the word's bits list.
 */
#include "OscFixture.h"

#include "OscSignalChoice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<int> Rows(const std::vector<tagOscOfferedRow>& offered) {
    std::vector<int> rows;
    for (const tagOscOfferedRow& row : offered)
        rows.push_back(row.nRow);
    return rows;
}

TEST(OscSignalChoiceTest, HiddenAndUsedRowsAreNotOffered) {
    tagSignalTable table;
    for (int i = 0; i < 90; ++i) {
        tagSignalEntry row;
        row.nValueA = 0x5000 + i;
        row.name = "signal " + std::to_string(i);
        table.entries.push_back(row);
    }
    COscData data;
    ASSERT_EQ(data.TakeSignal(table, 3, MakeDrive(0)), 0);
    for (const char* model : {"VX7100", "eVARG"}) {
        const std::vector<int> rows = Rows(OscOfferedRows(data, 1, model, table));
        // Rows 40 to 68 (29 rows) and 81 to 89 (9 rows) are hidden for these models, and row 3 is
        // in use: 90 − 29 − 9 − 1 = 51.
        EXPECT_EQ(rows.size(), 90u - 29u - 9u - 1u) << model;
        for (int hidden : {3, 40, 50, 68, 81, 89})
            EXPECT_EQ(std::count(rows.begin(), rows.end(), hidden), 0) << model << " " << hidden;
        for (int shown : {39, 69, 80})
            EXPECT_EQ(std::count(rows.begin(), rows.end(), shown), 1) << model << " " << shown;
    }
    // Other models show every row; row 3 is in use only for drive 1.
    EXPECT_EQ(OscOfferedRows(data, 1, "VX410", table).size(), 89u);
    EXPECT_EQ(OscOfferedRows(data, 2, "VX410", table).size(), 90u);
}

TEST(OscSignalChoiceTest, BitRowsAfterTheirWordAreItsFolder) {
    tagSignalTable table = MakeSignalTable(); // rows 2 and 3: bits of the word at 0x5013
    tagSignalEntry word = table.entries[2];
    word.nFlag = 0;
    word.name = "Status word";
    // A copy of row 2 with nFlag 0 is inserted as the word, which moves the two bit rows to 3 and
    // 4.
    table.entries.insert(table.entries.begin() + 2, word);
    COscData data;
    std::vector<tagOscOfferedRow> offered = OscOfferedRows(data, 1, "VX410", table);
    ASSERT_EQ(Rows(offered), (std::vector<int>{0, 1, 2, 5}));
    EXPECT_EQ(offered[2].bits, (std::vector<int>{3, 4}));
    EXPECT_TRUE(offered[0].bits.empty());

    // A bit in use leaves its folder; the word in use keeps the folder for its bits.
    ASSERT_GE(data.TakeSignal(table, 4, MakeDrive(0)), 0);
    ASSERT_GE(data.TakeSignal(table, 2, MakeDrive(0)), 0);
    offered = OscOfferedRows(data, 1, "VX410", table);
    ASSERT_EQ(Rows(offered), (std::vector<int>{0, 1, 2, 5}));
    // Row 2 stays in the list so its remaining bit 3 can still be reached; it is only marked as
    // not offered.
    EXPECT_FALSE(offered[2].bOffered);
    EXPECT_EQ(offered[2].bits, (std::vector<int>{3}));
}

} // namespace
