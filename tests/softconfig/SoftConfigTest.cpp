/*
 * Tests CSoftConfig::LoadExcelFile on real .xls workbooks generated into a per-test folder. It
 * checks how sheet rows become an int-to-text map and which file names are accepted. It also
 * checks which message each failure gives while the previously loaded map is kept, copying and
 * moving of a loaded object, and that CXlsSheetReader stops a workbook that keeps its reader busy.
 * Messages are compared exactly, or by prefix when the reader appends its own detail.
 */
#include "SoftConfig.h"
#include "WorkbookFolder.h"
#include "XlsSheetReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::StartsWith;

namespace {

// The exact messages LoadExcelFile writes into its out parameter, for success and for each kind of
// failure.
const std::string kDone = "数据读取成功！";
const std::string kWrongFormat = "文件格式不正确！";
const std::string kNoReader = "没有找到驱动！";
const std::string kOpenFailed = "Excel文件打开失败！";
const std::string kNoSheet = "Excel表读取失败！没有[KELM]这张表!";
const std::string kTooFewColumns = "配置表列数小于2!";

// A small configuration sheet: header row, then (1, one) and (2, two).
const std::string kSmallSheet = "S\tKELM\nT\t0\t0\tID\nT\t0\t1\tText\n"
                                "N\t1\t0\t1\nT\t1\t1\tone\nN\t2\t0\t2\nT\t2\t1\ttwo\n";
const std::map<int32_t, std::string> kSmallMap = {{1, "one"}, {2, "two"}};

class SoftConfigTest : public ::testing::Test {
protected:
    CWorkbookFolder folder;
};

} // namespace

TEST_F(SoftConfigTest, ReadsTheSheetAsTheRowsSayLaterRowsWinAndCellsAreTrimmed) {
    const std::string path = folder.Workbook("config.xls",
                                             "S\tOther\nT\t0\t0\tnot this one\n"
                                             "S\tKELM\nT\t0\t0\tID\nT\t0\t1\tText\n"
                                             "N\t1\t0\t5\nT\t1\t1\tA\n"
                                             "T\t2\t0\t5\nT\t2\t1\tB\n"     // replaces 5 → A
                                             "T\t4\t2\tthird column only\n" // skipped
                                             "T\t5\t1\tno key\n"            // empty key: 0
                                             "T\t6\t0\t  7 \nT\t6\t1\t  seven  \n" // trimmed
                                             "T\t7\t0\t12abc\nN\t7\t1\t3.5\n"      // leading digits
                                             "T\t8\t0\t-4\nT\t8\t1\t中文配置\n"
                                             "N\t9\t0\t99999999999\nT\t9\t1\tbig\n"
                                             "T\t10\t0\tx\nT\t10\t1\tnot a number\n");
    ASSERT_FALSE(path.empty());
    CSoftConfig config;
    std::string message;
    EXPECT_TRUE(config.LoadExcelFile(path, message));
    EXPECT_EQ(message, kDone);
    // Worked through the sheet: the Other sheet is ignored, and row 2's text key 5 replaces A with
    // B. Row 4 has no cell in the first two columns. Key 0 ends as not a number because row 10's x
    // parses as 0 after row 5's empty key. 12abc gives 12, and the number 3.5 comes back as text.
    // 99999999999 is clamped to the int32 maximum 2147483647.
    const std::map<int32_t, std::string> expected = {
        {0, "not a number"}, {5, "B"},         {7, "seven"},
        {12, "3.5"},         {-4, "中文配置"}, {2147483647, "big"},
    };
    EXPECT_EQ(config.getConfigData(), expected);
}

TEST_F(SoftConfigTest, TheExtensionIsCheckedInLowerCaseAndBackslashesBecomeSlashes) {
    const std::string sheet = folder.Workbook("book.xls", kSmallSheet);
    ASSERT_FALSE(sheet.empty());
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"CONFIG.XLS", true},  {"Config.Xls", true}, {"config.xlsx", false},
                 {"config.csv", false}, {"xls", false},       {"config.xls.bak", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same workbook under each name, so only the name decides.
        std::filesystem::copy_file(sheet, folder / c.name);
        CSoftConfig config;
        std::string message;
        // The name must end in .xls in any case: a bare xls, .xlsx and .xls.bak are all refused
        // with the wrong-format message.
        EXPECT_EQ(config.LoadExcelFile(folder / c.name, message), c.accepted);
        EXPECT_EQ(message, c.accepted ? kDone : kWrongFormat);
    }
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::copy_file(sheet, folder / "sub/book.xls");
    CSoftConfig config;
    std::string message;
    // The backslash is turned into a slash, so the workbook inside sub is found and read.
    EXPECT_TRUE(config.LoadExcelFile(folder / "sub\\book.xls", message)) << message;
    EXPECT_EQ(config.getConfigData(), kSmallMap);
}

TEST_F(SoftConfigTest, EveryFailureBeforeTheRowsKeepsTheMapAndSaysWhy) {
    const std::string good = folder.Workbook("good.xls", kSmallSheet);
    ASSERT_FALSE(good.empty());
    // The good workbook's bytes are the base for the truncated and encrypted variants below.
    const std::string bytes = ReadBytes(good);
    // Turning the code page record into a password record makes the workbook look
    // encrypted to any reader.
    std::string encrypted = bytes;
    const std::string codePage("\x42\x00\x02\x00", 4);
    const size_t at = encrypted.find(codePage);
    ASSERT_NE(at, std::string::npos);
    encrypted[at] = 0x2F;
    // A directory named like a workbook, so that opening a folder is covered.
    std::filesystem::create_directory(folder / "folder.xls");

    const struct {
        const char* name;
        std::string path;
        std::string message; // the whole message, or its start when partly FreeXL's
        bool exact;
    } cases[] = {
        {"no KELM sheet", folder.Workbook("nosheet.xls", "S\tConfig\nT\t0\t0\tID\nT\t0\t1\tText\n"),
         kNoSheet, true},
        {"one column",
         folder.Workbook("onecolumn.xls", "S\tKELM\nT\t0\t0\tID\nN\t1\t0\t1\nN\t2\t0\t2\n"),
         kTooFewColumns, true},
        {"empty sheet", folder.Workbook("empty.xls", "S\tKELM\n"), kTooFewColumns, true},
        {"not a workbook", folder.Raw("text.xls", "ID,Text\n1,one\n"), kOpenFailed, false},
        {"empty file", folder.Raw("zero.xls", ""), kOpenFailed, false},
        {"truncated workbook", folder.Raw("cut.xls", bytes.substr(0, bytes.size() / 2)),
         kOpenFailed, false},
        {"missing file", folder / "missing.xls", kOpenFailed, false},
        // FreeXL 1.0.6 reports success without a workbook on an empty shared string.
        {"empty text cell",
         folder.Workbook("emptytext.xls", "S\tKELM\nT\t0\t0\tID\nT\t0\t1\tText\nT\t1\t1\t\n"),
         kOpenFailed, false},
        {"a folder", folder / "folder.xls", kOpenFailed, false},
        {"encrypted workbook", folder.Raw("locked.xls", encrypted), kNoReader, false},
        {"newer format", folder / "good.xlsx", kWrongFormat, true},
    };
    CSoftConfig config;
    std::string message;
    // Loading the good workbook first fills the map, so each failing load below must leave
    // kSmallMap untouched and overwrite the shared message.
    ASSERT_TRUE(config.LoadExcelFile(good, message));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A workbook the writer failed to generate has an empty path and stops the test, rather
        // than testing an empty name.
        ASSERT_FALSE(c.path.empty());
        EXPECT_FALSE(config.LoadExcelFile(c.path, message));
        // Non-exact messages must begin with the expected text followed by " (", the reader's own
        // detail coming after it; good.xlsx does not exist, so its exact wrong-format message
        // shows the name is checked before any open.
        if (c.exact)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_THAT(message, StartsWith(c.message + " ("));
        EXPECT_EQ(config.getConfigData(), kSmallMap);
    }
}

TEST_F(SoftConfigTest, CopiesAndMovesCarryTheMap) {
    CSoftConfig config;
    std::string message;
    ASSERT_TRUE(config.LoadExcelFile(folder.Workbook("c.xls", kSmallSheet), message));
    // A copy, a move from that copy, then copy assignment from the moved-to object; the source
    // must still hold its map afterwards.
    CSoftConfig copy(config);
    CSoftConfig moved(std::move(copy));
    CSoftConfig assigned;
    assigned = moved;
    EXPECT_EQ(moved.getConfigData(), kSmallMap);
    EXPECT_EQ(assigned.getConfigData(), kSmallMap);
    EXPECT_EQ(config.getConfigData(), kSmallMap);
}

// FreeXL spells out a date serial day by day, so a far-future date keeps it busy for
// seconds; the reader's CPU limit ends it and the caller hears why.
TEST_F(SoftConfigTest, AWorkbookThatKeepsTheReaderBusyIsStoppedAtItsLimit) {
    std::string description = "S\tKELM\nT\t0\t0\tID\nT\t0\t1\tText\n";
    for (int row = 1; row <= 4; ++row)
        description += "D\t" + std::to_string(row) + "\t1\t2000000000\n";
    const std::string path = folder.Workbook("dates.xls", description);
    ASSERT_FALSE(path.empty());
    // Starts from the reader's default limits and lowers only CPU time to one second, so the CPU
    // limit is what ends the child.
    tagChildLimits limits = CXlsSheetReader::DefaultLimits();
    limits.cpuSeconds = 1;
    const tagSheetReport report = CXlsSheetReader::Read(path, "KELM", limits);
    // The child is stopped before its end record, so the report is not ended, and the failure
    // comes back as OpenFailed with the limit named in the detail.
    EXPECT_FALSE(report.ended);
    EXPECT_EQ(report.outcome, enSheetOutcome::OpenFailed);
    EXPECT_THAT(report.detail, ::testing::HasSubstr("time limit"));
}
