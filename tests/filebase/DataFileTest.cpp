/*
 * Tests CDataFile, a file of records, each with up to kMaxTipItems strings and values, held in
 * memory as a list. AddTip's two flags choose whether an equal record is refused and whether the
 * file is written at once, and Save writes what was added to memory only. Open can clear the file
 * first and rejects data that does not split into whole records. Its read-only mode changes
 * nothing on disk, and the read-only checks run in a forked child that sees the folder read-only.
 */
#include "DataFile.h"
#include "TempFolder.h"
#include "TipCodec.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fills the used strings and values from the lists and sets their counts; entries beyond the
// counts keep their defaults.
tagValueInfo Tip(std::initializer_list<std::string> strings,
                 std::initializer_list<int32_t> values) {
    tagValueInfo tip;
    tip.nStrNum = static_cast<int32_t>(strings.size());
    tip.nValueNum = static_cast<int32_t>(values.size());
    std::copy(strings.begin(), strings.end(), tip.strValue.begin());
    std::copy(values.begin(), values.end(), tip.nValue.begin());
    return tip;
}

// These are the exact bytes of Tip({"A", "BC"}, {5}) on disk; the length is given because the data
// holds zero bytes.
const std::string kRecordABC5("\x01\x02"
                              "A\0BC\0"
                              "\x05\x00\x00\x00",
                              11);

class DataFileTest : public ::testing::Test {
protected:
    CTempFolder m_dir;
    // Each test works on tips.db inside its own temporary folder.
    std::string m_path = m_dir / "tips.db";
    CDataFile m_file;
};

TEST_F(DataFileTest, RecordIsStoredByteExactAndReadBack) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    EXPECT_EQ(m_file.GetTipCount(), 0);
    ASSERT_TRUE(m_file.AddTip(Tip({"A", "BC"}, {5}), true, true));
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5));

    // Non-ASCII text, an empty string and the extreme int32 values must survive a write and a
    // fresh read.
    const tagValueInfo wide = Tip({"Überlast ⚡", ""}, {-1, INT32_MIN, INT32_MAX});
    ASSERT_TRUE(m_file.AddTip(wide, true, true));
    CDataFile reread;
    ASSERT_EQ(reread.Open(m_path, false), FILE_SUCCESS);
    ASSERT_EQ(reread.GetTipCount(), 2);
    EXPECT_EQ(reread.Find(wide), 1);
    EXPECT_EQ(reread.GetTip(1)->strValue[0], "Überlast ⚡");
    EXPECT_EQ(reread.GetTip(1)->nValue[1], INT32_MIN);
    EXPECT_EQ(reread.GetTip(2), nullptr);
    EXPECT_EQ(reread.GetTip(-1), nullptr);
}

TEST_F(DataFileTest, UniqueAddKeepsOneCopyAndComparesOnlyUsedParts) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    tagValueInfo tip = Tip({"A", "BC"}, {5});
    ASSERT_TRUE(m_file.AddTip(tip, true, true));
    // Entries past nValueNum and nStrNum are not part of the record, so the changed tip still
    // counts as equal and the unique add keeps one copy.
    tip.nValue[7] = 99; // unused value
    tip.strValue[5] = "unused";
    ASSERT_TRUE(m_file.AddTip(tip, true, true));
    EXPECT_EQ(m_file.GetTipCount(), 1);
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5));

    EXPECT_EQ(m_file.Find(Tip({"A", "bc"}, {5})), -1); // case counts
    // A different value count makes a different record, even when the used values begin the same.
    EXPECT_EQ(m_file.Find(Tip({"A", "BC"}, {5, 0})), -1);
    // With the first flag false, the duplicate check is skipped and a second copy is appended.
    ASSERT_TRUE(m_file.AddTip(tip, false, true));
    EXPECT_EQ(m_file.GetTipCount(), 2);
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5 + kRecordABC5));
}

TEST_F(DataFileTest, DeleteRewritesAndOutOfRangeIndexChangesNothing) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    ASSERT_TRUE(m_file.AddTip(Tip({}, {1}), true, true));
    ASSERT_TRUE(m_file.AddTip(Tip({"A", "BC"}, {5}), true, true));
    const std::string before = ReadRaw(m_path);
    // Indexes outside 0..count-1 report success but leave the list and the file unchanged.
    EXPECT_TRUE(m_file.DelTip(-1));
    EXPECT_TRUE(m_file.DelTip(2));
    EXPECT_EQ(m_file.GetTipCount(), 2);
    EXPECT_EQ(ReadRaw(m_path), before);

    EXPECT_TRUE(m_file.DelTip(0));
    EXPECT_EQ(m_file.GetTipCount(), 1);
    // Deleting rewrites the file from the remaining records.
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5));
}

TEST_F(DataFileTest, RecordsThatDoNotFitTheDataAreRejected) {
    const std::string cases[] = {
        std::string("\x00\x02"
                    "A\0BC",
                    6),                                      // last string lacks its zero byte
        std::string("\x02\x00\x05\x00\x00\x00", 6),          // second value runs past the data
        std::string("\x00\x3D", 2) + std::string(61, '\0'),  // 61 strings
        std::string("\x3D\x00", 2) + std::string(244, '\0'), // 61 values
        kRecordABC5 + "\x01",                                // cut-off header
    };
    // Each broken file makes Open fail with FILE_NOT_STORAGE and leaves the object with no records
    // and no index, and the broken bytes stay on disk as they were.
    for (const std::string& data : cases) {
        WriteRaw(m_path, Container(data));
        EXPECT_EQ(m_file.Open(m_path, false), FILE_NOT_STORAGE);
        EXPECT_EQ(m_file.GetTipCount(), 0);
        EXPECT_EQ(m_file.GetIndex(), -1);
        EXPECT_FALSE(m_file.AddTip(Tip({}, {1}), false, true)); // closed: memory only
        EXPECT_EQ(ReadRaw(m_path), Container(data));
    }
}

TEST_F(DataFileTest, SixtyItemsFitAndMoreAreRefused) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    tagValueInfo full;
    // Exactly kMaxTipItems strings and values fit. One more string, or a negative count, is
    // refused and cannot be found.
    full.nStrNum = kMaxTipItems;
    full.nValueNum = kMaxTipItems;
    full.strValue.fill("s");
    ASSERT_TRUE(m_file.AddTip(full, true, true));
    tagValueInfo over = full;
    over.nStrNum = kMaxTipItems + 1;
    EXPECT_FALSE(m_file.AddTip(over, false, true));
    over.nStrNum = -1;
    EXPECT_FALSE(m_file.AddTip(over, false, true));
    EXPECT_EQ(m_file.Find(over), -1);
    CDataFile reread;
    ASSERT_EQ(reread.Open(m_path, false), FILE_SUCCESS);
    EXPECT_EQ(reread.GetTipCount(), 1);
    EXPECT_EQ(reread.Find(full), 0);
}

TEST_F(DataFileTest, MemoryOnlyAddsReachTheFileWithSaveAndClearEmptiesIt) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    // With both flags false, records go to memory only and the file stays empty until Save. The
    // empty record is still written, as two bytes of its own.
    ASSERT_TRUE(m_file.AddTip(Tip({"A", "BC"}, {5}), false, false));
    ASSERT_TRUE(m_file.AddTip(Tip({}, {}), false, false));
    EXPECT_EQ(ReadRaw(m_path), Container(""));
    ASSERT_TRUE(m_file.Save());
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5 + std::string("\0\0", 2)));

    CDataFile cleared;
    // Opening with the clear flag empties the file before reading it.
    ASSERT_EQ(cleared.Open(m_path, true), FILE_SUCCESS);
    EXPECT_EQ(cleared.GetTipCount(), 0);
    EXPECT_EQ(ReadRaw(m_path), Container(""));

    m_file.ClearFile();
    EXPECT_EQ(m_file.GetTipCount(), 0);
    EXPECT_EQ(ReadRaw(m_path), Container(""));
}

constexpr int kNoReadOnlyMedium = 77;

// Makes the folder read-only for this process alone: an ordinary user through the file
// modes; root ignores those, so it gets a read-only bind mount in a mount namespace of
// its own. True only when a read/write open of the file is then refused.
bool MakeReadOnly(const std::string& folder, const std::string& file) {
    // Root ignores file modes, so a private mount namespace is needed. The recursive private
    // remount keeps the bind mounts from spreading back to the parent's namespace.
    const bool made =
        geteuid() != 0
            ? chmod(file.c_str(), 0444) == 0 && chmod(folder.c_str(), 0555) == 0
            : unshare(CLONE_NEWNS) == 0 &&
                  mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                  mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                        nullptr) == 0;
    // If a read/write open still succeeds, the folder is not read-only in practice, and the caller
    // is told so.
    const int fd = made ? open(file.c_str(), O_RDWR) : -1;
    if (fd >= 0)
        close(fd);
    return made && fd < 0;
}

// Runs check in a child process that sees the folder read-only; its exit code is 0 when
// check held, 1 when not, kNoReadOnlyMedium when no read-only folder could be made.
int OnReadOnlyFolder(const std::string& folder, const std::string& file,
                     const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child == 0)
        _exit(!MakeReadOnly(folder, file) ? kNoReadOnlyMedium : check() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    // This restores the folder's mode so the folder can be removed; the mounts of the root path
    // live only in the child's namespace and end with it.
    chmod(folder.c_str(), 0755);
    // The result is -1 when the child did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DataFileTest, ReadOnlyOpenReadsAFileOnReadOnlyMedia) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    ASSERT_TRUE(m_file.AddTip(Tip({"VX410"}, {}), true, true));
    ASSERT_TRUE(m_file.AddTip(Tip({}, {0x01020001, 50}), true, true));
    m_file.Close();
    const int result = OnReadOnlyFolder(m_dir.Path(), m_path, [this] {
        CDataFile readWrite;
        CDataFile readOnly;
        // The third Open argument asks for read-only access, which succeeds where the read/write
        // open fails.
        return readWrite.Open(m_path, false) == FILE_OPEN_FAILED &&
               readOnly.Open(m_path, false, true) == FILE_SUCCESS && readOnly.GetTipCount() == 2 &&
               readOnly.GetTip(0)->strValue[0] == "VX410" && readOnly.GetTip(1)->nValue[1] == 50;
    });
    if (result == kNoReadOnlyMedium)
        GTEST_SKIP() << "no read-only folder can be made here";
    EXPECT_EQ(result, 0);
}

TEST_F(DataFileTest, ReadOnlyOpenNeverWritesTheFile) {
    CDataFile missing;
    // A read-only open of a missing file fails without creating it, and asking it to clear the
    // file as well is refused as a bad argument.
    EXPECT_EQ(missing.Open(m_dir / "none.dat", false, true), FILE_OPEN_FAILED);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "none.dat"));
    EXPECT_EQ(missing.Open(m_path, true, true), FILE_BAD_ARGUMENT);

    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    ASSERT_TRUE(m_file.AddTip(Tip({"A", "BC"}, {5}), true, true));
    m_file.Close();
    CDataFile readOnly;
    ASSERT_EQ(readOnly.Open(m_path, false, true), FILE_SUCCESS);
    // Adding, saving and deleting report failure on a read-only open, and the file's bytes stay
    // the same throughout.
    EXPECT_FALSE(readOnly.AddTip(Tip({}, {1}), false, true));
    EXPECT_FALSE(readOnly.Save());
    EXPECT_FALSE(readOnly.DelTip(0));
    readOnly.ClearFile();
    EXPECT_EQ(readOnly.GetTipCount(), 1); // changed in memory only, by DelTip
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5));
}

TEST(TipCodecTest, StringsEndAtTheirFirstZeroCharacter) {
    // A string with an embedded zero is encoded only up to that zero, and the used part copied
    // from the tip is cut the same way.
    tagValueInfo tip = Tip({std::string("ab\0cd", 5)}, {});
    std::string bytes;
    EncodeTip(tip, bytes);
    EXPECT_EQ(bytes, std::string("\x00\x01"
                                 "ab\0",
                                 5));
    EXPECT_EQ(CopyUsedPart(tip).strValue[0], "ab");
}

} // namespace
