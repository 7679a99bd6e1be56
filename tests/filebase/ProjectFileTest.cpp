/*
 * Tests the project file: the exact text it stores for the project header and its drive records,
 * how that text is parsed and formatted, the bounds on its size and drive count, and how creating,
 * opening, closing, deleting and saving a project treat the drive folders and their record files.
 * The fixture installs a manual clock so the close date and day files are fixed, and clears it
 * afterwards. Drive and Record build the same drive in memory and as text, and DataOf turns a
 * stored container back into that text, so results are compared byte for byte.
 */
#include "ManualClock.h"
#include "ProjectAllFile.h"
#include "ProjectText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every number field gets a different value, so a field read into the wrong place shows in a
// comparison.
tagConverterInfo Drive(const std::string& key, const std::string& model = "VX7100") {
    tagConverterInfo c;
    c.strMachineType = model;
    c.strSecondName = "second";
    c.strKey = key;
    c.nLinkType = 1;
    c.nEthernetAddress = 2;
    c.nEthernetPort1 = 3;
    c.nEthernetPort2 = 4;
    c.nSerialPort = 5;
    c.nSerialAddress = 6;
    c.nBaudRate = 7;
    c.nDataBits = 8;
    c.cParity = 'E';
    c.nStopBits = 10;
    return c;
}

// Text of a Drive record with the default model: each field follows /^/, stop bits come before
// parity, and /^//&/ ends the record.
std::string Record(const std::string& key, const std::string& second = "second") {
    return "/^/VX7100/^/" + second + "/^/" + key +
           "/^/1/^/2/^/3/^/4/^/5/^/6/^/7/^/8/^/10/^/E/^//&/";
}

// The data of a container file as text.
std::string DataOf(const std::string& path) {
    std::string raw = ReadRaw(path);
    // Drops the 16-byte mark at each end, then inverts every byte, so a stored 0xBE reads back as
    // 0x41, the letter A.
    std::string data = raw.substr(16, raw.size() - 32);
    for (char& c : data)
        c = static_cast<char>(~static_cast<unsigned char>(c));
    return data;
}

// Packs three parts of the fixture clock's day into one number, one per byte range (x * 65536 + y
// * 256 + z); CloseProject is expected to store this value.
constexpr int32_t kDec12 = 126 * 65536 + 12 * 256 + 12; // 12 December 2026

class ProjectFileTest : public ::testing::Test {
protected:
    // The clock source is global, so the destructor resets it to nullptr while m_clock still
    // exists, leaving no dangling source for later tests.
    ProjectFileTest() { CLocalClock::SetSource(&m_clock); }
    ~ProjectFileTest() override { CLocalClock::SetSource(nullptr); }

    // CreateProject makes a folder named after the project under the given folder and puts the
    // project file in it.
    std::string ProjectPath() const { return m_dir / "P/P.ipj"; }

    CManualClock m_clock{tagLocalTime{2026, 12, 12, 10, 0, 0, 0, 6}};
    CTempFolder m_dir;
    CProjectAllFile m_project;
};

TEST_F(ProjectFileTest, ProjectTextIsWrittenByteExact) {
    ASSERT_EQ(m_project.CreateProject(m_dir.Path(), "P", nullptr), FILE_SUCCESS);
    EXPECT_EQ(DataOf(ProjectPath()), "/*/P/*/1/*/0/*/0/*//&//*/");
    EXPECT_EQ(m_project.GetProjectFolder(), m_dir / "P");

    const tagConverterInfo drive = Drive("D1");
    ASSERT_EQ(m_project.AddConverter(&drive), FILE_SUCCESS);
    // Adding a drive saves at once, raising the count to 1 and appending its record.
    EXPECT_EQ(DataOf(ProjectPath()), "/*/P/*/1/*/0/*/1/*//&/" + Record("D1") + "/*/");
    // Closing stamps the close date into the file and empties the in-memory drive table, while the
    // max name number stays.
    m_project.CloseProject();
    EXPECT_EQ(DataOf(ProjectPath()),
              "/*/P/*/1/*/" + std::to_string(kDec12) + "/*/1/*//&/" + Record("D1") + "/*/");
    EXPECT_EQ(m_project.GetInfo().nConverterNum, 0);
    EXPECT_EQ(m_project.GetInfo().strMaxNameNum, "1");

    ASSERT_EQ(m_project.OpenProject(ProjectPath()), FILE_SUCCESS);
    const tagProjectSaveInfo info = m_project.GetInfo();
    EXPECT_EQ(info.nCloseDate, kDec12);
    ASSERT_EQ(info.nConverterNum, 1);
    const tagConverterInfo& read = *info.pConverterInfo[0];
    EXPECT_EQ(read.strSecondName, "second");
    EXPECT_EQ(read.nSerialAddress, 6);
    EXPECT_EQ(read.nStopBits, 10);
    EXPECT_EQ(read.cParity, 'E');
    EXPECT_NE(m_project.FindConverterFile("D1"), nullptr);
}

TEST(ProjectTextTest, ReadingSkipsIncompleteRecordsAndNeedsOne) {
    struct Case {
        std::string text;
        int drives; // -1: refused
    };
    const Case cases[] = {
        {"/*/P/*/1/*/0/*/2/*//&/" + Record("A") + "/^/VX7100/^/x/^/B/^/1/^//&//*/", 1},
        {"/*/P/*/1/*/0/*/9/*//&/" + Record("A") + Record("B") + "/*/old tail/&/", 2},
        {"/*/P/*/1/*/0/*/1/*//&//^/VX7100/^/x/^/B/^/1/^//&//*/", -1},
        {"/*/P/*/1/*/0/*/0/*//&//*/", -1},
        {"P/*/1/*/0/*/1/*//&/" + Record("A") + "/*/", -1},
        {"/*/P/*/1/*/0/*/1/*//&/" + Record("A"), -1}, // no closing mark
        {"", -1},
    };
    for (const Case& c : cases) {
        tagProjectSaveInfo header;
        std::vector<tagConverterInfo> drives;
        const bool parsed = ParseProjectText(c.text, header, drives);
        EXPECT_EQ(parsed ? static_cast<int>(drives.size()) : -1, c.drives) << c.text;
    }
}

TEST(ProjectTextTest, NumbersReadLikeDecimalAndSeparatorsCannotBeStored) {
    tagProjectSaveInfo header;
    std::vector<tagConverterInfo> drives;
    // Numbers read like decimal text: the leading space and trailing x of " 42x" give 42, -3 stays
    // negative, 99999999999 is clamped to INT32_MAX, and an empty field gives 0, or the NUL
    // character for parity.
    ASSERT_TRUE(ParseProjectText("/*/P/*/7/*/ 42x/*/1/*//&//^/M/^//^/K/^/-3/^/99999999999/^/"
                                 "/^/4/^/5/^/6/^/7/^/8/^/9/^//^//&//*/",
                                 header, drives));
    EXPECT_EQ(header.strMaxNameNum, "7");
    EXPECT_EQ(header.nCloseDate, 42);
    EXPECT_EQ(drives[0].nLinkType, -3);
    EXPECT_EQ(drives[0].nEthernetAddress, INT32_MAX);
    EXPECT_EQ(drives[0].nEthernetPort1, 0);
    EXPECT_EQ(drives[0].cParity, '\0');
}

TEST(ProjectTextTest, TextsThatWouldReadBackOtherwiseAreRefused) {
    tagConverterInfo parity = Drive("K");
    parity.cParity = '&'; // "/^/&/^/" holds the record separator
    tagConverterInfo zero = Drive("K");
    zero.cParity = '\0';
    struct Case {
        std::string name;
        tagConverterInfo drive;
        bool stored;
    };
    const Case cases[] = {
        {"P", Drive("a/^/b"), false}, {"P", Drive("x/&"), false},
        {"P", Drive("*/x"), false},   {"P", parity, false},
        {"n/*", Drive("K"), false},   {"P", Drive(std::string("a\0b", 3)), false},
        {"P", Drive("a/b^"), true},   {"P", zero, true},
    };
    for (const Case& c : cases) {
        tagProjectSaveInfo header;
        header.strProjectName = c.name;
        header.nConverterNum = 1;
        tagConverterInfo drive = c.drive;
        // The header holds pointers, so it points at a local copy that lives through the call.
        header.pConverterInfo[0] = &drive;
        std::string text = "unchanged";
        EXPECT_EQ(FormatProjectText(header, text), c.stored ? FILE_SUCCESS : FILE_BAD_ARGUMENT)
            << c.drive.strKey;
        if (!c.stored) {
            EXPECT_EQ(text, "unchanged");
            continue;
        }
        tagProjectSaveInfo reread;
        std::vector<tagConverterInfo> drives;
        ASSERT_TRUE(ParseProjectText(text, reread, drives));
        EXPECT_EQ(drives.at(0), c.drive);
    }
}

TEST_F(ProjectFileTest, ShrunkTextLeavesOldBytesThatReadingIgnores) {
    ASSERT_EQ(m_project.CreateProject(m_dir.Path(), "P", nullptr), FILE_SUCCESS);
    const tagConverterInfo d1 = Drive("D1");
    const tagConverterInfo d2 = Drive("D2");
    ASSERT_EQ(m_project.AddConverter(&d1), FILE_SUCCESS);
    ASSERT_EQ(m_project.AddConverter(&d2), FILE_SUCCESS);
    const std::string longText = DataOf(ProjectPath());
    // DelConverter changes memory only; setMaxNum then saves the shorter text over the start of
    // the old one.
    ASSERT_EQ(m_project.DelConverter("D1"), FILE_SUCCESS);
    EXPECT_EQ(DataOf(ProjectPath()), longText); // deleting does not save
    ASSERT_TRUE(m_project.setMaxNum("3"));
    const std::string shortText = "/*/P/*/3/*/0/*/1/*//&/" + Record("D2") + "/*/";
    EXPECT_EQ(DataOf(ProjectPath()), shortText + longText.substr(shortText.size()));

    ASSERT_EQ(m_project.OpenProject(ProjectPath()), FILE_SUCCESS);
    const tagProjectSaveInfo info = m_project.GetInfo();
    ASSERT_EQ(info.nConverterNum, 1);
    EXPECT_EQ(info.pConverterInfo[0]->strKey, "D2");
    EXPECT_EQ(info.strMaxNameNum, "3");
}

// A plant has hundreds of drives: a project past 4096 bytes of text keeps the format.
TEST_F(ProjectFileTest, ProjectsPastFourKilobytesKeepTheFormatAndReopen) {
    ASSERT_EQ(m_project.CreateProject(m_dir.Path(), "P", nullptr), FILE_SUCCESS);
    std::string records;
    constexpr int kDrives = 20;
    // Each record is about 314 bytes with the 250-byte second name, so 20 records come to over
    // 6000 bytes.
    const std::string second(250, 's');
    tagConverterInfo drive = Drive("");
    drive.strSecondName = second;
    for (int i = 0; i < kDrives; ++i) {
        drive.strKey = "D" + std::to_string(i);
        ASSERT_EQ(m_project.AddConverter(&drive), FILE_SUCCESS) << drive.strKey;
        records += Record(drive.strKey, second);
    }
    const std::string text = "/*/P/*/1/*/0/*/20/*//&/" + records + "/*/";
    ASSERT_GT(text.size(), 4096u);
    EXPECT_EQ(DataOf(ProjectPath()), text);

    m_project.CloseProject();
    ASSERT_EQ(m_project.OpenProject(ProjectPath()), FILE_SUCCESS);
    const tagProjectSaveInfo info = m_project.GetInfo();
    ASSERT_EQ(info.nConverterNum, kDrives);
    EXPECT_EQ(*info.pConverterInfo[kDrives - 1], drive);
    EXPECT_NE(m_project.FindConverterFile("D19"), nullptr);
}

TEST_F(ProjectFileTest, TextPastTheBoundIsRefusedAsFullAndNothingWritten) {
    ASSERT_EQ(m_project.CreateProject(m_dir.Path(), "P", nullptr), FILE_SUCCESS);
    // Two thirds of the bound for d1's model fits; another third for d2 plus the rest of the text
    // passes it.
    const tagConverterInfo d1 = Drive("D1", std::string(kMaxProjectText * 2 / 3, 'm'));
    ASSERT_EQ(m_project.AddConverter(&d1), FILE_SUCCESS);
    const std::string before = ReadRaw(ProjectPath());
    const tagConverterInfo d2 = Drive("D2", std::string(kMaxProjectText / 3, 'm'));
    // The refusal comes before anything is written or made: count, file bytes and folder are
    // unchanged.
    EXPECT_EQ(m_project.AddConverter(&d2), PROJECT_FULL);
    EXPECT_EQ(m_project.GetInfo().nConverterNum, 1);
    EXPECT_EQ(ReadRaw(ProjectPath()), before);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "P/D2"));

    tagConverterInfo grown = d1;
    grown.strMachineType = std::string(kMaxProjectText, 'm');
    // A modification or a max name number that would pass the bound is refused the same way,
    // keeping the stored entry and the file.
    EXPECT_FALSE(m_project.ModifyInfo(&grown));
    EXPECT_EQ(m_project.GetInfo().pConverterInfo[0]->strMachineType, d1.strMachineType);
    EXPECT_FALSE(m_project.setMaxNum(std::string(kMaxProjectText / 2, '9')));
    EXPECT_EQ(ReadRaw(ProjectPath()), before);
}

// The drive count is bounded, so that a hostile file cannot claim unbounded memory; a
// file past the bound is refused rather than read in part and cut at the next save.
TEST_F(ProjectFileTest, AThousandDrivesFillAProject) {
    std::string records;
    for (int i = 0; i < kMaxConverterCount; ++i)
        records += Record("D" + std::to_string(i));
    // The count texts 1000 and 1001 take the bound to be 1000; one record past it refuses the
    // whole text rather than reading part.
    const std::string full = "/*/P/*/1/*/0/*/1000/*//&/" + records + "/*/";
    const std::string over = "/*/P/*/1/*/0/*/1001/*//&/" + records + Record("X") + "/*/";
    tagProjectSaveInfo header;
    std::vector<tagConverterInfo> drives;
    EXPECT_FALSE(ParseProjectText(over, header, drives));
    ASSERT_TRUE(ParseProjectText(full, header, drives));
    ASSERT_EQ(drives.size(), static_cast<size_t>(kMaxConverterCount));

    // The project file alone: opening a thousand drives' folders only costs time here.
    std::filesystem::create_directory(m_dir / "P");
    CProjectFile project;
    WriteRaw(ProjectPath(), Container(over));
    EXPECT_EQ(project.OpenProject(ProjectPath()), FILE_NOT_STORAGE);
    WriteRaw(ProjectPath(), Container(full));
    ASSERT_EQ(project.OpenProject(ProjectPath()), FILE_SUCCESS);
    const tagConverterInfo extra = Drive("X");
    // At the bound, appending reports PROJECT_FULL and leaves the file as written.
    EXPECT_EQ(project.AppendConverter(&extra), PROJECT_FULL);
    EXPECT_EQ(project.GetInfo().nConverterNum, kMaxConverterCount);
    EXPECT_EQ(ReadRaw(ProjectPath()), Container(full));
}

TEST_F(ProjectFileTest, UnreadableProjectIsNeverRewritten) {
    std::filesystem::create_directory(m_dir / "P");
    // The only record has too few fields, so no drive is read and the text is refused.
    const std::string broken = Container("/*/P/*/1/*/0/*/1/*//&//^/VX7100/^//&//*/");
    WriteRaw(ProjectPath(), broken);
    EXPECT_EQ(m_project.OpenProject(ProjectPath()), FILE_NOT_STORAGE);
    EXPECT_FALSE(m_project.IsOpen());
    // Closing after a failed open must not stamp a close date into the file, and setMaxNum is
    // refused while nothing is open.
    m_project.CloseProject();
    EXPECT_EQ(ReadRaw(ProjectPath()), broken);
    EXPECT_FALSE(m_project.setMaxNum("2"));
    EXPECT_EQ(ReadRaw(ProjectPath()), broken);
}

TEST_F(ProjectFileTest, DriveTableOperationsReportTheirRefusals) {
    const tagConverterInfo d1 = Drive("D1");
    EXPECT_EQ(m_project.AddConverter(&d1), FILE_NOT_OPEN);
    // A null drive is a bad argument even with no project open.
    EXPECT_EQ(m_project.AddConverter(nullptr), FILE_BAD_ARGUMENT);
    ASSERT_EQ(m_project.CreateProject(m_dir.Path(), "P", nullptr), FILE_SUCCESS);
    ASSERT_EQ(m_project.AddConverter(&d1), FILE_SUCCESS);
    EXPECT_EQ(m_project.AddConverter(&d1), CONVERTER_KEY_EXISTS);
    const tagConverterInfo marked = Drive("D9", "VX/^/7100"); // would read back cut
    EXPECT_EQ(m_project.AddConverter(&marked), FILE_BAD_ARGUMENT);
    // The last remaining drive cannot be deleted; key lookup is case-sensitive.
    EXPECT_EQ(m_project.DelConverter("D1"), CONVERTER_ONLY_ONE);
    EXPECT_EQ(m_project.DelConverter("d1"), CONVERTER_NOT_FOUND);
    // Keys that are empty, dot names or hold a slash or backslash are refused, since a drive's key
    // names its folder.
    for (const char* key : {"", ".", "..", "a/b", "..\\x"}) {
        const tagConverterInfo bad = Drive(key);
        EXPECT_EQ(m_project.AddConverter(&bad), FILE_BAD_ARGUMENT) << key;
    }
    EXPECT_EQ(m_project.GetInfo().nConverterNum, 1);

    const tagConverterInfo d2 = Drive("D2");
    ASSERT_EQ(m_project.AddConverter(&d2), FILE_SUCCESS);
    // Each added drive gets a folder named by its key holding config.db; deleting removes the
    // whole folder.
    ASSERT_TRUE(std::filesystem::exists(m_dir / "P/D2/config.db"));
    ASSERT_EQ(m_project.DelConverter("D2"), FILE_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "P/D2"));
    EXPECT_EQ(m_project.FindConverterFile("D2"), nullptr);
    EXPECT_NE(m_project.FindConverterFile("D1"), nullptr);

    tagConverterInfo changed = d1;
    changed.nBaudRate = 19200;
    // ModifyInfo finds the entry by key; an unknown key returns false.
    ASSERT_TRUE(m_project.ModifyInfo(&changed));
    EXPECT_EQ(m_project.GetInfo().pConverterInfo[0]->nBaudRate, 19200);
    changed.strKey = "none";
    EXPECT_FALSE(m_project.ModifyInfo(&changed));
}

TEST_F(ProjectFileTest, CreateRemovesLeftoverDriveFolderAndRefusesBadNames) {
    // A leftover folder for D1 with a day file in it is gone after CreateProject, which still
    // leaves the project open.
    std::filesystem::create_directories(m_dir / "P/D1/5");
    WriteRaw(m_dir / "P/D1/5/fault_1.db", Container("old"));
    const tagConverterInfo d1 = Drive("D1");
    ASSERT_EQ(m_project.CreateProject(m_dir.Path(), "P", &d1), FILE_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "P/D1"));
    EXPECT_TRUE(m_project.IsOpen());

    EXPECT_EQ(m_project.CreateProject("", "P", nullptr), FILE_BAD_ARGUMENT);
    for (const char* name : {"", "..", "a/b"})
        EXPECT_EQ(m_project.CreateProject(m_dir.Path(), name, nullptr), FILE_BAD_ARGUMENT);
    WriteRaw(m_dir / "file", "x");
    // A regular file where the parent folder should be makes creation fail.
    EXPECT_EQ(m_project.CreateProject(m_dir / "file", "P", nullptr), FILE_CREATE_FAILED);
}

TEST_F(ProjectFileTest, OpenFailuresLeaveNoProjectOpen) {
    // A bare relative name is refused as not storage, and no file appears in the working folder.
    EXPECT_EQ(m_project.OpenProject("P.ipj"), FILE_NOT_STORAGE);
    EXPECT_FALSE(std::filesystem::exists("P.ipj"));
    // Opening a project that is not there creates nothing.
    EXPECT_EQ(m_project.OpenProject(m_dir / "none.ipj"), FILE_OPEN_FAILED);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "none.ipj"));

    // A stored key that would leave the project folder is refused before any folder
    // is made for it.
    std::filesystem::create_directory(m_dir / "P");
    const std::string unsafe = Container("/*/P/*/1/*/0/*/1/*//&/" + Record("..") + "/*/");
    WriteRaw(ProjectPath(), unsafe);
    // The key .. is refused as a bad argument; no project stays open, its folder reads as empty,
    // and closing leaves the file's bytes alone.
    EXPECT_EQ(m_project.OpenProject(ProjectPath()), FILE_BAD_ARGUMENT);
    EXPECT_FALSE(m_project.IsOpen());
    EXPECT_EQ(m_project.GetProjectFolder(), "");
    m_project.CloseProject();
    EXPECT_EQ(ReadRaw(ProjectPath()), unsafe);
}

// One damaged record file opens its drive with the file moved aside (bytes kept) and an
// empty one in its place; the other drive and its files stay as they were.
TEST_F(ProjectFileTest, DamagedRecordFileIsMovedAsideAndTheProjectOpens) {
    tagValueInfo record;
    record.nValueNum = 1;
    record.nValue[0] = 77;
    // badMarks is a mark followed by one byte, too short for two marks; badRecord is a well-formed
    // container whose data is not a valid record.
    const std::string badMarks = "KELM_STUDIO_FILE\x01";
    const std::string badRecord = Container(std::string("\x00\x02"
                                                        "A",
                                                        3));
    // One damaged file per case, covering the per-drive files and the day files in folder 12.
    const std::pair<std::string, std::string> cases[] = {
        {"config.db", badMarks},       {"runtime.db", badRecord},
        {"mark.db", badMarks},         {"modify.db", badRecord},
        {"12/fault_12.db", badRecord}, {"12/state_12.db", badMarks},
        {"12/log_12.db", badRecord},   {"12/alarmhandle_12.db", badRecord},
    };
    // Each case gets its own folder and project so the damage of one cannot reach another.
    for (const auto& [file, damage] : cases) {
        CTempFolder dir;
        CProjectAllFile project;
        ASSERT_EQ(project.CreateProject(dir.Path(), "P", nullptr), FILE_SUCCESS);
        for (const char* key : {"D1", "D2"}) {
            const tagConverterInfo drive = Drive(key);
            ASSERT_EQ(project.AddConverter(&drive), FILE_SUCCESS);
            CConverterFile* files = project.FindConverterFile(key);
            // One fault and one mark per drive, so a count of 0 shows which file was replaced.
            ASSERT_TRUE(files->AddFault(record) && files->AddMark(record));
        }
        project.CloseProject();
        const std::string damaged = dir / ("P/D1/" + file);
        WriteRaw(damaged, damage);
        const std::string otherFault = ReadRaw(dir / "P/D2/12/fault_12.db");

        ASSERT_EQ(project.OpenProject(dir / "P/P.ipj"), FILE_SUCCESS) << file;
        const std::vector<tagMovedFile> moved = project.GetMovedFiles();
        ASSERT_EQ(moved.size(), 1u) << file;
        // The move is reported with the drive key, the old path and that path with .damaged
        // appended; the old bytes are kept there and an empty container takes the old path.
        EXPECT_EQ(moved[0], (tagMovedFile{"D1", damaged, damaged + ".damaged"}));
        EXPECT_EQ(ReadRaw(damaged + ".damaged"), damage);
        EXPECT_EQ(ReadRaw(damaged), Container("")) << file;
        CConverterFile* d1 = project.FindConverterFile("D1");
        // Only the damaged file's count drops to 0; drive D2 and its fault file keep their state.
        EXPECT_EQ(d1->GetFaultCount(), file == "12/fault_12.db" ? 0 : 1);
        EXPECT_EQ(d1->GetMarkCount(), file == "mark.db" ? 0 : 1);
        EXPECT_EQ(project.FindConverterFile("D2")->GetFaultCount(), 1);
        EXPECT_EQ(ReadRaw(dir / "P/D2/12/fault_12.db"), otherFault);
    }
}

// Damage found later (a day that begins, a past day queried) is handled the same way;
// a second damaged copy of one file never replaces the first.
TEST_F(ProjectFileTest, DamagedDayFilesFoundLaterAreMovedAsideToo) {
    ASSERT_EQ(m_project.CreateProject(m_dir.Path(), "P", nullptr), FILE_SUCCESS);
    const tagConverterInfo drive = Drive("D1");
    ASSERT_EQ(m_project.AddConverter(&drive), FILE_SUCCESS);
    CConverterFile* file = m_project.FindConverterFile("D1");
    const std::string tomorrow = m_dir / "P/D1/12/fault_13.db";
    const std::string pastDay = m_dir / "P/D1/12/state_1.db";
    // A .damaged copy already exists, so the new one must go to .damaged1 instead of replacing it.
    WriteRaw(tomorrow + ".damaged", "an earlier one");
    WriteRaw(tomorrow, "not a container");
    WriteRaw(pastDay, Container("\x01"));

    // Querying a damaged past day moves it aside and returns an empty list, not null.
    const CTipList* past = file->GetStateByTime(12, 1);
    ASSERT_NE(past, nullptr);
    EXPECT_TRUE(past->empty());
    // Moving the clock past midnight makes AddFault start the next day's file, where the damage is
    // found.
    m_clock.Set(tagLocalTime{2026, 12, 13, 0, 0, 1, 0, 0});
    tagValueInfo fault;
    ASSERT_TRUE(file->AddFault(fault));
    EXPECT_EQ(file->GetFaultCount(), 1);

    // Moves are listed in the order found: the past day queried first, then the new day's file.
    const std::vector<tagMovedFile> expected = {{"D1", pastDay, pastDay + ".damaged"},
                                                {"D1", tomorrow, tomorrow + ".damaged1"}};
    EXPECT_EQ(m_project.GetMovedFiles(), expected);
    EXPECT_EQ(ReadRaw(tomorrow + ".damaged"), "an earlier one");
    EXPECT_EQ(ReadRaw(tomorrow + ".damaged1"), "not a container");
}

TEST_F(ProjectFileTest, SaveAsCopiesProjectAndDriveFiles) {
    ASSERT_EQ(m_project.CreateProject(m_dir.Path(), "P", nullptr), FILE_SUCCESS);
    const tagConverterInfo d1 = Drive("D1");
    ASSERT_EQ(m_project.AddConverter(&d1), FILE_SUCCESS);
    tagValueInfo fault;
    fault.nValueNum = 1;
    fault.nValue[0] = 77;
    ASSERT_TRUE(m_project.FindConverterFile("D1")->AddFault(fault));

    // SaveAs puts the copy in a new folder Q beside the given path, with the project file
    // byte-identical to the original.
    ASSERT_TRUE(m_project.SaveAs(m_dir / "Q.ipj", "Q"));
    EXPECT_EQ(ReadRaw(m_dir / "Q/Q.ipj"), ReadRaw(ProjectPath()));
    // Day files are copied under the same drive folder and day names.
    EXPECT_EQ(ReadRaw(m_dir / "Q/D1/12/fault_12.db"), ReadRaw(m_dir / "P/D1/12/fault_12.db"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "Q/D1/config.db"));

    CProjectAllFile copy;
    // The copy opens on its own and sees the fault added before saving.
    ASSERT_EQ(copy.OpenProject(m_dir / "Q/Q.ipj"), FILE_SUCCESS);
    EXPECT_EQ(copy.FindConverterFile("D1")->GetFaultCount(), 1);
}

} // namespace
