/*
 * Exercises the container file class against its stored form: a 16-byte mark, the caller's bytes
 * scrambled, then the mark again, checked by reading the raw file after each step. Every test gets
 * a fresh temporary folder and an unopened object from the fixture, then drives open, read, write,
 * rewrite, clear, flush and save-as, including refusals for bad arguments, a closed object, wrong
 * or overlapping marks, and writes cut short by a lowered file size limit.
 */
#include "FileBase.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

// Expected at both ends of a container; a freshly created one holds it twice with no data between.
const std::string kMark = "KELM_STUDIO_FILE";

class FileBaseTest : public ::testing::Test {
protected:
    CTempFolder m_dir;
    // Built from m_dir, so it relies on m_dir being declared above it: members are initialized in
    // declaration order.
    std::string m_path = m_dir / "c.db";
    CFileBase m_file;
};

TEST_F(FileBaseTest, NewPathBecomesEmptyContainer) {
    ASSERT_EQ(m_file.OpenBaseFile(m_path), FILE_SUCCESS);
    EXPECT_EQ(ReadRaw(m_path), kMark + kMark);
    EXPECT_EQ(m_file.GetFileLength(), 0);
    // The index is a plain stored value while open; closing resets both it and the length to -1.
    m_file.SetIndex(7);
    EXPECT_EQ(m_file.GetIndex(), 7);
    m_file.CloseBaseFile();
    EXPECT_EQ(m_file.GetIndex(), -1);
    EXPECT_EQ(m_file.GetFileLength(), -1);
}

TEST_F(FileBaseTest, WritesAreScrambledAndMoveTheEndMark) {
    ASSERT_EQ(m_file.OpenBaseFile(m_path), FILE_SUCCESS);
    std::string text = "Hello";
    ASSERT_EQ(m_file.WriteBaseFile(text.data(), 0, 5), FILE_SUCCESS);
    EXPECT_EQ(text, "Hello"); // the caller's buffer is left as it was
    EXPECT_EQ(ReadRaw(m_path), Container("Hello"));

    // Past the data the write appends; over the data it stays in place.
    ASSERT_EQ(m_file.WriteBaseFile("XY", 1000, 2), FILE_SUCCESS);
    ASSERT_EQ(m_file.WriteBaseFile("ab", 1, 2), FILE_SUCCESS);
    ASSERT_EQ(m_file.WriteBaseFile("Z", 6, 1), FILE_SUCCESS);
    // Trace: Hello is 5 bytes, so XY at 1000 lands at 5, giving HelloXY; ab at 1 overwrites el,
    // giving HabloXY; Z at 6 overwrites Y, giving HabloXZ with length 7.
    EXPECT_EQ(ReadRaw(m_path), Container("HabloXZ"));
    EXPECT_EQ(m_file.GetFileLength(), 7);

    char read[4] = {};
    // Offset 3 plus length 4 ends exactly at the length of 7, which is still accepted.
    ASSERT_EQ(m_file.ReadBaseFile(read, 3, 4), FILE_SUCCESS);
    EXPECT_EQ(std::string(read, 4), "loXZ");

    CFileBase reopened;
    ASSERT_EQ(reopened.OpenBaseFile(m_path), FILE_SUCCESS);
    EXPECT_EQ(reopened.GetFileLength(), 7);
}

TEST_F(FileBaseTest, FileWithoutBothMarksIsRefusedAndNeverWritten) {
    // Each text lacks a correct mark at the start or end; kMark alone and kMark plus 15 of its
    // bytes are too short to hold two separate 16-byte marks.
    const std::string cases[] = {
        kMark + "data" + "KELM_STUDIO_FILX", // end mark wrong
        "KELM_STUDIO_FILX" + std::string("data") + kMark,
        kMark,         // one mark overlapping itself
        std::string(), // empty file
        kMark + kMark.substr(0, 15),
    };
    for (const std::string& content : cases) {
        WriteRaw(m_path, content);
        EXPECT_EQ(m_file.OpenBaseFile(m_path), FILE_NOT_STORAGE) << content;
        EXPECT_FALSE(m_file.IsOpen());
        EXPECT_EQ(m_file.WriteBaseFile("x", 0, 1), FILE_NOT_OPEN);
        // Refused files stay byte for byte as written: opening neither repairs nor initializes
        // them.
        EXPECT_EQ(ReadRaw(m_path), content);
    }
}

TEST_F(FileBaseTest, BadArgumentsAndClosedFileAreRefused) {
    EXPECT_EQ(m_file.WriteBaseFile("x", 0, 1), FILE_NOT_OPEN);
    char buffer[10] = {'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u'};
    EXPECT_EQ(m_file.ReadBaseFile(buffer, 0, 1), FILE_NOT_OPEN);
    EXPECT_EQ(m_file.FlushBaseFile(), FILE_NOT_OPEN);
    EXPECT_EQ(m_file.SaveAs(m_dir / "copy.db"), FILE_NOT_OPEN);

    ASSERT_EQ(m_file.OpenBaseFile(m_path), FILE_SUCCESS);
    ASSERT_EQ(m_file.WriteBaseFile("12345", 0, 5), FILE_SUCCESS);
    EXPECT_EQ(m_file.WriteBaseFile(nullptr, 0, 1), FILE_BAD_ARGUMENT);
    EXPECT_EQ(m_file.WriteBaseFile("x", -1, 1), FILE_BAD_ARGUMENT);
    EXPECT_EQ(m_file.WriteBaseFile("x", 0, -1), FILE_BAD_ARGUMENT);
    EXPECT_EQ(m_file.ReadBaseFile(nullptr, 0, 1), FILE_BAD_ARGUMENT);
    EXPECT_EQ(m_file.ReadBaseFile(buffer, -1, 1), FILE_BAD_ARGUMENT);
    // The data holds 5 bytes: length 10 from 0, and 1 byte starting at offset 5, both reach past
    // it and are refused.
    EXPECT_EQ(m_file.ReadBaseFile(buffer, 0, 10), FILE_BAD_ARGUMENT);
    EXPECT_EQ(m_file.ReadBaseFile(buffer, 5, 1), FILE_BAD_ARGUMENT);
    EXPECT_EQ(std::string(buffer, 10), "uuuuuuuuuu");
    EXPECT_EQ(m_file.FlushBaseFile(), FILE_SUCCESS);
    EXPECT_EQ(ReadRaw(m_path), Container("12345"));
}

TEST_F(FileBaseTest, FolderOrMissingParentCannotBeOpened) {
    // A folder fails at opening, a path with a missing parent fails at creating, and an empty path
    // is refused as an argument.
    EXPECT_EQ(m_file.OpenBaseFile(m_dir.Path()), FILE_OPEN_FAILED);
    EXPECT_EQ(m_file.OpenBaseFile(m_dir / "missing/c.db"), FILE_CREATE_FAILED);
    EXPECT_EQ(m_file.OpenBaseFile(""), FILE_BAD_ARGUMENT);
}

TEST_F(FileBaseTest, ClearRewriteAndSaveAsKeepTheStoredForm) {
    ASSERT_EQ(m_file.OpenBaseFile(m_path), FILE_SUCCESS);
    ASSERT_EQ(m_file.WriteBaseFile("abc", 0, 3), FILE_SUCCESS);
    ASSERT_EQ(m_file.SaveAs(m_dir / "copy.db"), FILE_SUCCESS);
    EXPECT_EQ(ReadRaw(m_dir / "copy.db"), Container("abc"));
    // Saving onto itself must not lose the file.
    EXPECT_EQ(m_file.SaveAs(m_path), FILE_SUCCESS);
    EXPECT_EQ(ReadRaw(m_path), Container("abc"));

    ASSERT_EQ(m_file.RewriteBaseFile("xy", 2), FILE_SUCCESS);
    EXPECT_EQ(ReadRaw(m_path), Container("xy"));
    // Offset 2 equals the length after the rewrite, so this appends within the same open file.
    ASSERT_EQ(m_file.WriteBaseFile("z", 2, 1), FILE_SUCCESS); // still the open file
    EXPECT_EQ(ReadRaw(m_path), Container("xyz"));

    ASSERT_EQ(m_file.ClearBaseFile(), FILE_SUCCESS);
    EXPECT_EQ(m_file.GetFileLength(), 0);
    // Clearing returns to the bare pair of marks; afterwards the folder holds just c.db and
    // copy.db, the two entries counted below.
    EXPECT_EQ(ReadRaw(m_path), kMark + kMark);
    // The replacement leaves no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

// Lets writes fail past a file size, as a full disk would, while it lives.
class CFileSizeLimit {
public:
    // Ignores SIGXFSZ so that passing the limit makes a write fail instead of ending the process,
    // then lowers only the soft limit, keeping the saved values for restoring.
    explicit CFileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit and the default signal action so no later test runs under either.
    ~CFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit m_saved{};
};

TEST_F(FileBaseTest, FailedWritesLeaveTheContainerReadable) {
    ASSERT_EQ(m_file.OpenBaseFile(m_path), FILE_SUCCESS);
    ASSERT_EQ(m_file.WriteBaseFile("keep", 0, 4), FILE_SUCCESS);
    const std::string big(200, 'x');
    {
        CFileSizeLimit limit(100);
        // The container already holds 4 data bytes plus two 16-byte marks, 36 in all; a 200-byte
        // write or rewrite would pass the 100-byte limit, so both fail.
        EXPECT_EQ(m_file.WriteBaseFile(big.data(), 4, 200), FILE_CREATE_FAILED);
        EXPECT_EQ(m_file.RewriteBaseFile(big.data(), 200), FILE_CREATE_FAILED);
    }
    // After both failures the length, the stored bytes and a following write behave as if neither
    // had been tried, and only c.db is left in the folder.
    EXPECT_EQ(m_file.GetFileLength(), 4);
    EXPECT_EQ(ReadRaw(m_path), Container("keep"));
    EXPECT_EQ(m_file.WriteBaseFile("!", 4, 1), FILE_SUCCESS);
    EXPECT_EQ(ReadRaw(m_path), Container("keep!"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
