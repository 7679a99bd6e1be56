/*
 * Tests the oscilloscope's small settings files byte for byte: the colour set, the per-row scale
 * and max/min files, the dump of wrongly tagged stream blocks, and the guard that deletes the
 * oldest trend files once the disk is more than 90 % used. Each test works in the OscFileTest
 * fixture's folder, building paths with PathOf and reading or writing raw bytes, so line ends and
 * binary fields are checked exactly. The guard tests hand COscDiskGuard a lambda in place of the
 * disk measurement, so the usage seen is fixed by the test and not by the real disk.
 */
#include "CommuDefine.h"
#include "DatabaseTypes.h"
#include "OscColorSet.h"
#include "OscDiskGuard.h"
#include "OscFileFixture.h"
#include "OscFixture.h"
#include "OscRowSettings.h"
#include "OscTrendFile.h"
#include "OscWrongDump.h"
#include "TrendState.h"

#include <chrono>

namespace {

namespace fs = std::filesystem;

using OscSettingsFilesTest = OscFileTest;

TEST_F(OscSettingsFilesTest, ColorSetRoundTripKeepsEveryByte) {
    tagOscColorSet saved;
    saved.colors = {0x0A0A0A, 0x1A1A1A, 0x0D0A1A, 0x000000, 0xFFFFFF};
    saved.bAutoRecord = true;
    saved.folder = "/data/录波";
    const std::string path = PathOf(tagOscColorSet::kFileName);
    ASSERT_TRUE(saved.Save(path));
    const std::string bytes = ReadBytes(path);
    // The 24-character magic and its CR LF fill the first 26 bytes.
    EXPECT_EQ(bytes.substr(0, 26), "KELMOsciColorSet20140731\r\n");
    // The colours follow as binary, and each 0x0A byte is written as 0x0D 0x0A: the first colour's
    // bytes 0A 0A 0A 00 take seven bytes, and the eighth is the first byte of the second colour.
    EXPECT_EQ(bytes.substr(26, 8), std::string("\r\n\r\n\r\n\0\x1A", 8));
    // The record flag, then the folder, whose Chinese characters are stored as bytes other than
    // the UTF-8 held in memory, then the end marker.
    EXPECT_NE(bytes.find("TRUE\r\n/data/\xC2\xBC\xB2\xA8\r\n12345678\r\n"), std::string::npos);

    tagOscColorSet loaded;
    // Loading undoes the stretched line ends and the folder's byte conversion, so every field
    // compares equal to what was saved.
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.colors, saved.colors);
    EXPECT_TRUE(loaded.bAutoRecord);
    EXPECT_EQ(loaded.folder, saved.folder);
}

TEST_F(OscSettingsFilesTest, ColorSetSwitchesRecordingOnOnlyForExactlyTrue) {
    const std::string colours = Le({1, 2, 3, 4, 5});
    struct Case {
        std::string line3;
        std::string tail;
        bool taken;
        bool on;
    };
    // Only the exact line TRUE turns recording on; a lower-case word or a trailing space turns it
    // off while the file is still taken. Without the end marker, or with a changed one, Load
    // fails, yet the folder line is still read and the earlier TRUE stays.
    const std::vector<Case> cases = {
        {"TRUE", "12345678\r\n", true, true},
        {"true", "12345678\r\n", true, false},
        {"FALSE", "12345678\r\n", true, false},
        {"TRUE ", "12345678\r\n", true, false},
        {"TRUE", "", false, true}, // no end marker: folder only
        {"TRUE", "1234567\r\n", false, true},
    };
    for (const Case& c : cases) {
        const std::string path = PathOf("set.ocst");
        WriteBytes(path,
                   "KELMOsciColorSet20140731\r\n" + colours + c.line3 + "\r\n/rec\r\n" + c.tail);
        tagOscColorSet set;
        set.bAutoRecord = true; // an earlier choice a damaged file must not change
        EXPECT_EQ(set.Load(path), c.taken) << c.line3 << "|" << c.tail;
        EXPECT_EQ(set.bAutoRecord, c.on) << c.line3 << "|" << c.tail;
        EXPECT_EQ(set.folder, "/rec");
        // A refused file leaves the colours at their defaults, the first of which is 0xFFFFFF.
        EXPECT_EQ(set.colors[0], c.taken ? 1u : 0xFFFFFFu);
    }
    tagOscColorSet defaults;
    // A missing file fails and leaves all five default colours.
    EXPECT_FALSE(defaults.Load(PathOf("missing.ocst")));
    EXPECT_EQ(defaults.colors,
              (std::array<COLORREF, 5>{0xFFFFFF, 0xE6E6E6, 0, 0xFF0000, 0xC8C8C8}));
}

TEST_F(OscSettingsFilesTest, RowSettingsRoundTripAndDamagedFilesChangeNothing) {
    tagSignalTable table = MakeSignalTable();
    // A tail other than 10 makes row 0's third column show in the scale file.
    table.entries[0].wValueBTail = 16;
    const std::string osh = PathOf("OsSCaleHex.osh");
    const std::string omv = PathOf("OscMaxMinVal.omv");
    ASSERT_TRUE(COscRowSettings::Save(osh, table, COscRowSettings::enKind::ScaleHex));
    ASSERT_TRUE(COscRowSettings::Save(omv, table, COscRowSettings::enKind::MaxMin));
    // Each row is its index, wValueB written signed (row 1 gives -1) and wValueBTail, and the file
    // ends with the end marker.
    EXPECT_EQ(ReadBytes(osh), "KELMsSCaleHex\r\n0,100,16\r\n1,-1,10\r\n2,1,10\r\n3,1,10\r\n"
                              "4,1,10\r\n12345678\r\n");
    // The max/min rows hold the index, nValueD and nValueE, as the loads at the end confirm.
    const std::string omvHead = "KELMMaxMin\r\n0,5000,0\r\n1,8192,-8192\r\n2,1,0\r\n";
    EXPECT_EQ(ReadBytes(omv).substr(0, omvHead.size()), omvHead);

    tagSignalTable other = MakeSignalTable();
    // Every row starts at 7 and 9, so any row that a failed load touched would show.
    for (auto& row : other.entries) {
        row.wValueB = 7;
        row.nValueD = 9;
    }
    const tagSignalTable untouched = other;
    const std::string good = ReadBytes(osh);
    // Each variant breaks one rule: the last 10 bytes are the end-marker line, 13 is the length of
    // the scale file's magic, and the cuts at row 1 keep every later row intact.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"no end marker", good.substr(0, good.size() - 10)},
        {"end marker changed", good.substr(0, good.size() - 10) + "1234567\r\n"},
        {"negative index", "KELMsSCaleHex\r\n-1,100,16" + good.substr(good.find("\r\n1,"))},
        {"other magic", "KELMMaxMin" + good.substr(13)},
        {"short line", "KELMsSCaleHex\r\n0,100\r\n" + good.substr(good.find("1,-1"))},
    };
    for (const auto& [name, bytes] : damaged) {
        WriteBytes(osh, bytes);
        // A refused file changes no row at all, not even the rows that came before the damage.
        EXPECT_FALSE(COscRowSettings::Load(osh, other, COscRowSettings::enKind::ScaleHex)) << name;
        for (size_t r = 0; r < other.entries.size(); ++r)
            EXPECT_EQ(other.entries[r].wValueB, untouched.entries[r].wValueB) << name;
    }
    WriteBytes(osh, good);
    ASSERT_TRUE(COscRowSettings::Load(osh, other, COscRowSettings::enKind::ScaleHex));
    // The signed -1 comes back through the unsigned 16-bit field.
    EXPECT_EQ(int16_t(other.entries[1].wValueB), -1);
    EXPECT_EQ(other.entries[0].wValueBTail, 16);
    ASSERT_TRUE(COscRowSettings::Load(omv, other, COscRowSettings::enKind::MaxMin));
    EXPECT_EQ(other.entries[1].nValueD, 8192);
    EXPECT_EQ(other.entries[1].nValueE, -8192);
}

// The intake flags a configuration packet with a tag outside the table; its blocks go
// to the dump as received, channels made 0-based.
TEST_F(OscSettingsFilesTest, WrongDataOfTheIntakeIsDumped) {
    const tagSignalTable table = MakeSignalTable();
    CTrendState trend;
    COscIntake intake(Data(), trend);
    intake.SetDeviceDriven(true);
    const tagEthernetOscilloBody blocks[2] = {MakeBlock(1, 0, 5, 1), MakeBlock(2, 77, 65535)};
    const tagOscPacketResult result = intake.OnStreamPacket({MakeDrive(0), &table}, 2, 0, blocks);
    ASSERT_TRUE(result.bWrongData);

    // The name begins with year, month and day written without zero padding and ends in
    // -WrongOsc.ows.
    const std::string path = COscWrongDump::Write(m_folder, blocks, 2, {2026, 1, 5, 0, 0, 0, 0, 0});
    ASSERT_FALSE(path.empty());
    const std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.substr(0, 7), "202615-");
    EXPECT_EQ(name.substr(name.size() - 13), "-WrongOsc.ows");
    std::string first = "0,0,";
    std::string second = "1,77,";
    // Each block line holds channel, tag and 64 values, each followed by a comma; the first block
    // counts up from 5 and the second is all 65535.
    for (int j = 0; j < 64; ++j) {
        first += std::to_string(5 + j) + ",";
        second += "65535,";
    }
    EXPECT_EQ(ReadBytes(path), "WrongOsci:   0,\r\n" + first + "\r\n" + second + "\r\n");
    const std::string next = COscWrongDump::Write(m_folder, blocks, 1, {2026, 1, 5, 0, 0, 0, 0, 0});
    EXPECT_NE(next, path) << "each dump has its own running number";
}

TEST(OscDiskGuardTest, MoreThanNinetyPercentUsedIsOverFull) {
    // The second field is the free space: 10 free of 100 is 90 % used and not over full, 9 free is
    // 91 % and over, and a disk of size 0 is not over full.
    EXPECT_FALSE(COscDiskGuard::OverFull({100, 10}));
    EXPECT_TRUE(COscDiskGuard::OverFull({100, 9}));
    EXPECT_FALSE(COscDiskGuard::OverFull({0, 0}));
}

class OscDiskGuardFolderTest : public OscFileTest {
protected:
    // Trend files a (oldest) … c (newest) and files the guard must never touch.
    void MakeFiles() {
        // Ages of 10, 9 and 8 hours order a, b and c from oldest to newest; the other files are
        // older still, so a guard that matched them would delete them first.
        const auto now = fs::file_time_type::clock::now();
        int age = 10;
        for (const char* name : {"a.osc", "b.osc", "c.osc"}) {
            WriteBytes(PathOf(name), "x");
            fs::last_write_time(PathOf(name), now - std::chrono::hours(age--));
        }
        for (const char* name : {"old.OSC", "keep.txt", "x.osc.bak", "oscfile"}) {
            WriteBytes(PathOf(name), "x");
            fs::last_write_time(PathOf(name), now - std::chrono::hours(100));
        }
        // A directory with the trend extension, which must also survive.
        fs::create_directory(PathOf("dir.osc"));
    }
    bool Exists(const char* name) const { return fs::exists(PathOf(name)); }
};

TEST_F(OscDiskGuardFolderTest, DeletesOldestTrendFilesUntilUsageIsAtMostNinetyPercent) {
    MakeFiles();
    int measured = 0;
    // 95 %, then 92 %, then 89 % used.
    COscDiskGuard guard([&](const std::string& folder) {
        EXPECT_EQ(folder, m_folder);
        // Free space of 5, 8 and 11 on successive measurements: a goes at 95 %, b at 92 %, and at
        // 89 % the guard stops, so two files are deleted and c stays.
        return std::optional<tagDiskSpace>({100, uint64_t(5 + 3 * measured++)});
    });
    EXPECT_EQ(guard.MakeRoom(m_folder), 2);
    EXPECT_FALSE(Exists("a.osc"));
    EXPECT_FALSE(Exists("b.osc"));
    EXPECT_TRUE(Exists("c.osc"));
}

TEST_F(OscDiskGuardFolderTest, FullDiskLosesOnlyTrendFiles) {
    MakeFiles();
    COscDiskGuard guard([](const std::string&) { return std::optional<tagDiskSpace>({100, 1}); });
    // At 99 % used all three trend files go, while old.OSC, x.osc.bak, oscfile and the directory
    // dir.osc stay, so only regular files ending exactly in .osc count; a second call has nothing
    // left and returns 0.
    EXPECT_EQ(guard.MakeRoom(m_folder), 3);
    for (const char* name : {"old.OSC", "keep.txt", "x.osc.bak", "oscfile", "dir.osc"})
        EXPECT_TRUE(Exists(name)) << name;
    EXPECT_EQ(guard.MakeRoom(m_folder), 0);
}

// The trend file writer consults the guard before it creates a file in that folder.
TEST_F(OscDiskGuardFolderTest, NewTrendFileMakesRoomFirst) {
    MakeFiles();
    COscDiskGuard guard([](const std::string&) { return std::optional<tagDiskSpace>({100, 1}); });
    tagOscFileTiming timing;
    COscTrendFile file(Data(), timing);
    file.SetDiskGuard(&guard);
    // Write returns 0 on success; c.osc is gone because the guard ran before new.osc was created.
    ASSERT_EQ(file.Write(PathOf("new.osc"), 1, 0, 63, false), 0);
    EXPECT_FALSE(Exists("c.osc"));
    EXPECT_TRUE(Exists("new.osc"));
    EXPECT_TRUE(Exists("keep.txt"));
}

} // namespace
