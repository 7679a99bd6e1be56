/*
 * Tests the ksdb command-line tool together with CTableFile. A packed fixture table is read back
 * by CTableFile::Read, and CSV files are packed and unpacked through the tool and compared byte
 * for byte. Bad CSV must fail with a located message and leave no table file, and check and unpack
 * must print each file's state text. The tool runs through the shell with its output merged, and
 * every test works in its own temporary folder.
 */
#include "TableFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = KSDB_FIXTURES;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct tagRun {
    int exitCode;
    std::string output; // standard output and error together
};

// Runs the tool through popen with standard error merged into standard output. fread keeps every
// byte, and a run ended by a signal reports exit code -1.
tagRun Ksdb(const std::string& arguments) {
    const std::string command = std::string(KSDB_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, "popen failed"};
    std::string output;
    std::array<char, 4096> buffer{};
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Single quotes keep a path with spaces as one shell argument.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

class KsdbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and test name make the folder distinct per test and run; any leftover
        // from an earlier run is removed before it is created.
        m_dir = fs::temp_directory_path() /
                ("zor_ksdb_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Write(const std::string& name, const std::string& bytes) {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return m_dir / name;
    }

    fs::path m_dir;
};

TEST_F(KsdbTest, BuildPacksTablesThatTheLoaderReads) {
    // Reads a table from the packed-fixtures folder directly with CTableFile::Read; its cells must
    // keep embedded quotes, non-ASCII text and a CR LF inside one field.
    std::string bytes = ReadFile(fs::path(KSDB_PACKED) / "EN_ALPHA_STATUS.db");
    CStdStringArray grid;
    ASSERT_EQ(CTableFile::Read(bytes, "EN_ALPHA_STATUS.db", grid), enTableCheck::Loaded);
    EXPECT_EQ(grid.getCol(), 4);
    EXPECT_EQ(grid.getRow(), 5);
    EXPECT_EQ(*grid.getString(1, 2), "输出电流");
    EXPECT_EQ(*grid.getString(1, 3), "Bus \"DC\" voltage");
    EXPECT_EQ(*grid.getString(3, 3), "First line\r\nsecond line");
    EXPECT_EQ(*grid.getString(3, 1), "Shown as 0.01 Hz steps, read only");
    EXPECT_EQ(*grid.getString(0, 4), "");

    bytes = ReadFile(fs::path(KSDB_PACKED) / "EN_ALPHA_ALARM.db");
    ASSERT_EQ(CTableFile::Read(bytes, "EN_ALPHA_ALARM.db", grid), enTableCheck::Loaded);
    EXPECT_EQ(*grid.getString(0, 0), "Code"); // the byte order mark is not part of the cell
    EXPECT_EQ(*grid.getString(3, 1), "Load too heavy\nor short circuit");
    EXPECT_EQ(*grid.getString(4, 3), ""); // a short row is padded
}

TEST_F(KsdbTest, PackThenUnpackGivesTheSameCsv) {
    const fs::path csv = kFixtures / "EN_ALPHA_STATUS.csv";
    // Packing into a folder names the table after the CSV, here EN_ALPHA_STATUS.db.
    ASSERT_EQ(Ksdb("pack " + Quoted(csv) + " " + Quoted(m_dir)).exitCode, 0);
    const fs::path table = m_dir / "EN_ALPHA_STATUS.db";
    ASSERT_TRUE(fs::exists(table));
    const fs::path back = m_dir / "back.csv";
    ASSERT_EQ(Ksdb("unpack " + Quoted(table) + " " + Quoted(back)).exitCode, 0);
    EXPECT_EQ(ReadFile(back), ReadFile(csv));
    // With no output path, unpack writes the CSV to standard output.
    const tagRun toStdout = Ksdb("unpack " + Quoted(table));
    EXPECT_EQ(toStdout.exitCode, 0);
    EXPECT_EQ(toStdout.output, ReadFile(csv));
}

TEST_F(KsdbTest, CsvWithOtherLineEndsAndQuotesKeepsItsCells) {
    const fs::path csv = kFixtures / "EN_ALPHA_ALARM.csv";
    // This CSV differs from what unpack writes in line ends and quoting, so the round trip is
    // checked on the table: packing the unpacked CSV again must give identical bytes.
    ASSERT_EQ(Ksdb("pack " + Quoted(csv) + " " + Quoted(m_dir / "EN_ALPHA_ALARM.db")).exitCode, 0);
    ASSERT_EQ(Ksdb("unpack " + Quoted(m_dir / "EN_ALPHA_ALARM.db") + " " +
                   Quoted(m_dir / "EN_ALPHA_ALARM.csv"))
                  .exitCode,
              0);
    fs::create_directories(m_dir / "again");
    ASSERT_EQ(Ksdb("pack " + Quoted(m_dir / "EN_ALPHA_ALARM.csv") + " " + Quoted(m_dir / "again"))
                  .exitCode,
              0);
    EXPECT_EQ(ReadFile(m_dir / "again" / "EN_ALPHA_ALARM.db"),
              ReadFile(m_dir / "EN_ALPHA_ALARM.db"));
}

TEST_F(KsdbTest, BadCsvIsRefusedWithWhereAndNoTableFile) {
    struct tagCase {
        const char* name;
        std::string text;
        const char* message;
    };
    const tagCase cases[] = {
        {"unclosed", "a,b\n1,\"open\n2,3\n", "line 2: a quoted field is not closed"},
        {"after_quote", "a,\"b\"c\n", "line 1: text after the closing quote"},
        {"stray_quote", "a,b\nc,d\"e\n", "line 2: a quote inside a field"},
        {"not_utf8", "a,b\n\xC3\x28,x\n", "row 2, column 1: not UTF-8 text"},
        {"too_long", "a\n" + std::string(512, 'x') + "\n", "row 2, column 1: longer than 511"},
        {"empty", "", "a table needs 1 to 65535 rows and columns"},
    };
    for (const auto& c : cases) {
        // Each bad CSV has its own name, so a table file left behind would show up as that name
        // with .db.
        const fs::path csv = Write(std::string(c.name) + ".csv", c.text);
        const tagRun run = Ksdb("pack " + Quoted(csv) + " " + Quoted(m_dir));
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE(fs::exists(m_dir / (std::string(c.name) + ".db"))) << c.name;
    }
    // An input file that does not exist is refused with exit code 1.
    EXPECT_EQ(Ksdb("pack " + Quoted(m_dir / "none.csv") + " " + Quoted(m_dir)).exitCode, 1);
    const fs::path good = Write("EN_A_LIST.csv", "a,b\n");
    // The output table's name must match the CSV's, so packing EN_A_LIST.csv into OTHER.db fails
    // and writes nothing.
    const tagRun renamed = Ksdb("pack " + Quoted(good) + " " + Quoted(m_dir / "OTHER.db"));
    EXPECT_EQ(renamed.exitCode, 1);
    EXPECT_NE(renamed.output.find("must be named EN_A_LIST.db"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_dir / "OTHER.db"));
    // An unknown command gives exit code 2, set apart from the 1 of a failed operation.
    EXPECT_EQ(Ksdb("frobnicate").exitCode, 2);
}

TEST_F(KsdbTest, CheckAndUnpackReportStateTexts) {
    // Both files hold a table named T; only T.db matches its file name, so U.db is misnamed.
    const fs::path good = Write("T.db", CTableFile::Write("T", {{"a"}}));
    const fs::path misnamed = Write("U.db", CTableFile::Write("T", {{"a"}}));
    const tagRun check =
        Ksdb("check " + Quoted(good) + " " + Quoted(misnamed) + " " + Quoted(m_dir / "missing.db"));
    // check reports each file on its own line and exits 1 when any file fails; with only the good
    // file it exits 0.
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.output.find(good.string() + ": Loaded\n"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find(misnamed.string() +
                                ": The table name inside the file does not match the file name."),
              std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("missing.db: The table file cannot be opened."), std::string::npos)
        << check.output;
    EXPECT_EQ(Ksdb("check " + Quoted(good)).exitCode, 0);

    // unpack refuses the misnamed table as well, with the same state text.
    const tagRun unpack = Ksdb("unpack " + Quoted(misnamed));
    EXPECT_EQ(unpack.exitCode, 1);
    EXPECT_NE(unpack.output.find("does not match the file name"), std::string::npos);
}

} // namespace
