/*
 * Checks CTableFile's Write and Read and the CStdStringArray grid they fill. As these tests build
 * it, a table file is the title, then zero-ended fields, then the title again. The fields are the
 * table name, the column count, the row count and the cells, which are scrambled with _Encry.
 * Round trips check cell contents and grid bounds. A parameterised suite feeds damaged bytes and
 * expects a given enTableCheck for each, with the grid left empty even after an earlier load.
 * Further tests pin cell length cuts, zero bytes in cells, extra fields and file name extraction.
 */
#include "TableFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string Title() {
    return std::string(CTableFile::kTitle);
}

// A file built field by field, for damaged layouts that Write never produces.
std::string Fields(const std::vector<std::string>& fields, bool tail = true) {
    std::string out = Title();
    // Every field, the last one included, gets its zero byte.
    for (const auto& f : fields)
        out += f + '\0';
    return tail ? out + Title() : out;
}

// Scrambles a copy the way Write stores cells, so hand-built cells read back as their plain text.
std::string Scrambled(std::string text) {
    CTableFile::_Encry(text);
    return text;
}

enTableCheck ReadAs(std::string bytes, const std::string& fileName, CStdStringArray& grid) {
    return CTableFile::Read(bytes, fileName, grid);
}

TEST(TableFileTest, WrittenTableReadsBackCellForCell) {
    // The cells hold non-ASCII text, an empty cell, a newline, a comma and quotes, to show each
    // survives unchanged.
    const Rows rows = {{"Code", "名称", ""}, {"P01.02", "Line 1\nLine 2", "x,\"y\""}};
    const std::string bytes = CTableFile::Write("EN_ALPHA_STATUS", rows);
    // Cells are stored complemented; the name and counts are plain.
    EXPECT_NE(bytes.find(std::string("EN_ALPHA_STATUS\0"
                                     "3\0"
                                     "2\0",
                                     20)),
              std::string::npos);
    // The plain cell text does not appear in the written bytes.
    EXPECT_EQ(bytes.find("P01.02"), std::string::npos);

    CStdStringArray grid;
    ASSERT_EQ(ReadAs(bytes, "EN_ALPHA_STATUS.db", grid), enTableCheck::Loaded);
    ASSERT_EQ(grid.getCol(), 3);
    ASSERT_EQ(grid.getRow(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(*grid.getString(c, r), rows[r][c]) << c << "," << r;
    // With (column, row) addressing, column 3 and row 2 are each one past the end.
    EXPECT_EQ(grid.getString(3, 0), nullptr);
    EXPECT_EQ(grid.getString(0, 2), nullptr);
    EXPECT_EQ(grid.getString(-1, 0), nullptr);
}

// The loader's view of a grid: sized first, then filled cell by cell.
class CFilledGrid : public CStdStringArray {
public:
    using CStdStringArray::_clearBuffer;
    using CStdStringArray::_setSize;
    using CStdStringArray::_setString;
};

TEST(TableFileTest, GridCellsNeverFilledReadEmptyAndOutsideReadsNull) {
    CFilledGrid grid;
    // Three columns by two rows. Writes outside that size are ignored.
    grid._setSize(3, 2);
    grid._setString("x", 1, 0);
    grid._setString("outside", 3, 0);
    grid._setString("outside", 0, -1);
    EXPECT_EQ(*grid.getString(1, 0), "x");
    EXPECT_EQ(*grid.getString(0, 0), "");
    EXPECT_EQ(*grid.getString(2, 1), "");
    EXPECT_EQ(grid.getString(3, 0), nullptr);
    EXPECT_EQ(grid.getString(0, 2), nullptr);
    grid._setSize(1, 1);
    EXPECT_EQ(*grid.getString(0, 0), ""); // resizing drops the cells
    grid._clearBuffer();
    EXPECT_EQ(grid.getString(0, 0), nullptr);
}

TEST(TableFileTest, ShortRowsArePaddedWithEmptyCells) {
    CStdStringArray grid;
    ASSERT_EQ(ReadAs(CTableFile::Write("T", {{"a", "b"}, {"c"}}), "T.db", grid),
              enTableCheck::Loaded);
    // The second row had only one cell, so its column 1 reads as an empty string.
    EXPECT_EQ(*grid.getString(1, 1), "");
}

struct tagDamageCase {
    const char* name;
    std::string bytes;
    const char* fileName;
    enTableCheck expected;
};

class TableFileDamageTest : public ::testing::TestWithParam<tagDamageCase> {};

TEST_P(TableFileDamageTest, IsRejectedAndLeavesTheGridEmpty) {
    const auto& c = GetParam();
    CStdStringArray grid;
    // Whatever an earlier load of the slot left is dropped too.
    ASSERT_EQ(ReadAs(CTableFile::Write("T", {{"old"}}), "T.db", grid), enTableCheck::Loaded);

    EXPECT_EQ(ReadAs(c.bytes, c.fileName, grid), c.expected);
    EXPECT_EQ(grid.getCol(), 0);
    EXPECT_EQ(grid.getRow(), 0);
    EXPECT_EQ(grid.getString(0, 0), nullptr);
}

// A 2 x 2 table named ALPHA_BETA, which the cases cut, rename or read under other file names.
const std::string kGood = CTableFile::Write("ALPHA_BETA", {{"1", "2"}, {"3", "4"}});

INSTANTIATE_TEST_SUITE_P(
    Cases, TableFileDamageTest,
    ::testing::Values(
        tagDamageCase{"Empty", "", "T.db", enTableCheck::HeaderFailed},
        tagDamageCase{"ShorterThanHeader", Title().substr(0, 10), "T.db",
                      enTableCheck::HeaderFailed},
        tagDamageCase{"WrongHeader", "KELM_FILE_TITLF" + kGood.substr(15), "ALPHA_BETA.db",
                      enTableCheck::HeaderFailed},
        tagDamageCase{"HeaderOnly", Title(), "T.db", enTableCheck::TailFailed},
        tagDamageCase{"HeaderAndPartOfTail", Title() + "T\0", "T.db", enTableCheck::TailFailed},
        tagDamageCase{"TailMissing", kGood.substr(0, kGood.size() - 1), "ALPHA_BETA.db",
                      enTableCheck::TailFailed},
        tagDamageCase{"NameOfOtherTable", kGood, "ALPHA_GAMMA.db", enTableCheck::NameMismatch},
        tagDamageCase{"NameDiffersInCase", kGood, "alpha_beta.db", enTableCheck::NameMismatch},
        tagDamageCase{"NameWithoutExtension", kGood, "ALPHA_BETA", enTableCheck::NameMismatch},
        tagDamageCase{"HeaderAndTailOnly", Title() + Title(), "T.db", enTableCheck::EndsEarly},
        tagDamageCase{"NoCounts", Fields({"T"}), "T.db", enTableCheck::EndsEarly},
        tagDamageCase{"ZeroRowsTailFollows", Fields({"T", "2", "0"}), "T.db",
                      enTableCheck::EndsEarly},
        tagDamageCase{"FewerCellsThanCounts",
                      Fields({"T", "2", "2", Scrambled("a"), Scrambled("b"), Scrambled("c")}),
                      "T.db", enTableCheck::EndsEarly},
        tagDamageCase{"CellRunsIntoTail",
                      Title() +
                          std::string("T\0"
                                      "1\0"
                                      "1\0",
                                      6) +
                          Scrambled("abc") + Title(),
                      "T.db", enTableCheck::EndsEarly},
        tagDamageCase{"HugeCountsFewCells", Fields({"T", "65535", "65535", Scrambled("a")}), "T.db",
                      enTableCheck::EndsEarly},
        tagDamageCase{"NegativeCount", Fields({"T", "-1", "2", "x"}), "T.db",
                      enTableCheck::BadCounts},
        tagDamageCase{"TextCount", Fields({"T", "two", "2", "x"}), "T.db", enTableCheck::BadCounts},
        tagDamageCase{"CountWithBlank", Fields({"T", " 2", "1", "x", "y"}), "T.db",
                      enTableCheck::BadCounts},
        tagDamageCase{"CountTooLarge", Fields({"T", "65536", "1", "x"}), "T.db",
                      enTableCheck::BadCounts},
        tagDamageCase{"CountOverflows", Fields({"T", "1", "99999999999999999999", "x"}), "T.db",
                      enTableCheck::BadCounts}),
    [](const auto& info) { return info.param.name; });

// The limit is 511 16-bit units. 510 'a' plus the two-unit character would make 512, so that
// character and all after it are dropped, leaving 510; the 600 'b' are cut to 511.
TEST(TableFileTest, CellsAreCutAt511WideCharactersWithoutSplittingOne) {
    // 510 ASCII characters, then a character outside the 16-bit plane (two units).
    const std::string cell = std::string(510, 'a') + "\xF0\x9F\x98\x80" + "tail";
    CStdStringArray grid;
    ASSERT_EQ(ReadAs(CTableFile::Write("T", {{cell, std::string(600, 'b')}}), "T.db", grid),
              enTableCheck::Loaded);
    EXPECT_EQ(*grid.getString(0, 0), std::string(510, 'a'));
    EXPECT_EQ(*grid.getString(1, 0), std::string(511, 'b'));
}

TEST(TableFileTest, ZeroByteInsideACellEndsItsText) {
    CStdStringArray grid;
    // Scrambling turns the zero into a nonzero byte, so it stays inside the field; after
    // unscrambling, the cell's text stops at it.
    EXPECT_EQ(ReadAs(Fields({"T", "1", "1", Scrambled(std::string("ab\0cd", 5))}), "T.db", grid),
              enTableCheck::Loaded);
    EXPECT_EQ(*grid.getString(0, 0), "ab");
}

TEST(TableFileTest, ExtraFieldsAfterTheLastRowAreIgnored) {
    CStdStringArray grid;
    // One column and one row are read, and the further field before the tail is skipped.
    EXPECT_EQ(ReadAs(Fields({"T", "1", "1", Scrambled("a"), Scrambled("extra")}), "T.db", grid),
              enTableCheck::Loaded);
    EXPECT_EQ(*grid.getString(0, 0), "a");
}

TEST(TableFileTest, NameCheckAcceptsBothSeparators) {
    // FileNameOf keeps what follows the last '\\' or '/', whichever comes later, or the whole text
    // if there is neither.
    EXPECT_EQ(CTableFile::FileNameOf("C:\\db\\Database\\EN_A_LIST.db"), "EN_A_LIST.db");
    EXPECT_EQ(CTableFile::FileNameOf("/opt/zor/Database/EN_A_LIST.db"), "EN_A_LIST.db");
    EXPECT_EQ(CTableFile::FileNameOf("a\\b/c.db"), "c.db");
    EXPECT_EQ(CTableFile::FileNameOf("c.db"), "c.db");
}

} // namespace
