/*
 * Tests the per-drive record store. Open lays out a folder named by the drive key, with fixed
 * files and a folder per month of day files named <kind>_<day>.db. Today's records of each kind
 * live in a list, while queries for other days are read into a small set of reused slots. A manual
 * clock set through CLocalClock drives day changes, which decide when a day file still holding
 * last year's records is emptied. CProjectAllFile's close date and ClearNotUsedFile empty the days
 * skipped while a project was closed.
 */
#include "ConverterFile.h"
#include "DataFile.h"
#include "ManualClock.h"
#include "ProjectAllFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds a record whose used values are the given list, in order.
tagValueInfo Values(std::initializer_list<int32_t> values) {
    tagValueInfo tip;
    tip.nValueNum = static_cast<int32_t>(values.size());
    std::copy(values.begin(), values.end(), tip.nValue.begin());
    return tip;
}

// The key names the drive's folder, and the model decides whether alarm-handle files exist.
tagConverterInfo Drive(const std::string& model) {
    tagConverterInfo c;
    c.strMachineType = model;
    c.strKey = "D1";
    return c;
}

class ConverterFileTest : public ::testing::Test {
protected:
    // The clock is installed before any store opens, so the dates the store computes come from
    // m_clock; 12 December 2026 is today unless a test moves it.
    ConverterFileTest() { CLocalClock::SetSource(&m_clock); }
    ~ConverterFileTest() override { CLocalClock::SetSource(nullptr); }

    std::string DayFile(int month, const std::string& name) const {
        return m_dir / ("D1/" + std::to_string(month) + "/" + name);
    }
    // Puts one record with the given value into a day file, as an earlier year left it.
    void Seed(int month, const std::string& name, int32_t value) const {
        fs::create_directories(m_dir / ("D1/" + std::to_string(month)));
        CDataFile file;
        ASSERT_EQ(file.Open(DayFile(month, name), false), FILE_SUCCESS);
        // The record is added without a duplicate check and written to the file at once, so it is
        // on disk before the store opens the day.
        ASSERT_TRUE(file.AddTip(Values({value}), false, true));
    }
    static int CountIn(const std::string& path) {
        CDataFile file;
        // -1 means the file could not be opened, which keeps a missing file apart from an empty
        // one.
        return file.Open(path, false) == FILE_SUCCESS ? file.GetTipCount() : -1;
    }

    CManualClock m_clock{tagLocalTime{2026, 12, 12, 10, 0, 0, 0, 6}};
    CTempFolder m_dir;
};

TEST_F(ConverterFileTest, OpenLaysOutTheDriveFolder) {
    struct Case {
        const char* model;
        bool alarmHandle;
    };
    // Each model gets the same base files. Only the first two also get alarm-handle files; for the
    // third, AddAlarmHandle fails and adds nothing.
    for (const Case c : {Case{"VX7100", true}, Case{"eVARG", true}, Case{"VX710", false}}) {
        CTempFolder dir;
        CConverterFile file;
        const tagConverterInfo drive = Drive(c.model);
        ASSERT_EQ(file.Open(dir.Path(), &drive), FILE_SUCCESS);
        for (const char* name : {"config.db", "runtime.db", "mark.db", "modify.db",
                                 "12/fault_12.db", "12/state_12.db", "12/log_12.db"})
            EXPECT_TRUE(fs::exists(dir / (std::string("D1/") + name))) << name;
        EXPECT_EQ(fs::exists(dir / "D1/12/alarmhandle_12.db"), c.alarmHandle) << c.model;
        EXPECT_EQ(file.AddAlarmHandle(Values({1})), c.alarmHandle);
        EXPECT_EQ(file.GetAlarmHandleCount(), c.alarmHandle ? 1 : 0);
        // The query returns a list even for the model without alarm handling, but only the other
        // models get the file made on disk.
        ASSERT_NE(file.GetAlarmHandleByTime(3, 4), nullptr);
        EXPECT_EQ(fs::exists(dir / "D1/3/alarmhandle_4.db"), c.alarmHandle);
    }
}

TEST_F(ConverterFileTest, OpenRefusesMissingRecordFolderOrUnsafeKey) {
    CConverterFile file;
    tagConverterInfo drive = Drive("VX7100");
    // A null drive, an empty folder and a key of ".." are refused. With "..", the month folder
    // would land at m_dir/12, outside P, so its absence shows nothing was created.
    EXPECT_EQ(file.Open(m_dir.Path(), nullptr), FILE_BAD_ARGUMENT);
    EXPECT_EQ(file.Open("", &drive), FILE_BAD_ARGUMENT);
    drive.strKey = "..";
    EXPECT_EQ(file.Open(m_dir / "P", &drive), FILE_BAD_ARGUMENT);
    EXPECT_FALSE(fs::exists(m_dir / "12"));
    EXPECT_EQ(file.GetStateByTime(1, 1), nullptr); // not open
}

TEST_F(ConverterFileTest, FirstFaultAfterMidnightStartsTheNewDayEmpty) {
    // The clock stands 100 ms before midnight, and day 13 of December already holds a record from
    // last year.
    m_clock.Set(tagLocalTime{2026, 12, 12, 23, 59, 59, 900, 6});
    Seed(12, "fault_13.db", 2025); // left from a year ago
    CConverterFile file;
    const tagConverterInfo drive = Drive("VX7100");
    ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    ASSERT_TRUE(file.AddFault(Values({1})));
    EXPECT_TRUE(file.AddFault(Values({1}))); // equal record: kept once
    EXPECT_EQ(file.GetFaultCount(), 1);

    // The clock is now 00:00:00.100 on the 13th. The first fault of the new day drops last year's
    // record from fault_13, so the live list and that file hold only the new fault, while fault_12
    // keeps yesterday's.
    m_clock.AdvanceMs(200);
    ASSERT_TRUE(file.AddFault(Values({2})));
    ASSERT_EQ(file.GetFaultCount(), 1);
    EXPECT_EQ(file.GetFault(0)->nValue[0], 2);
    EXPECT_EQ(CountIn(DayFile(12, "fault_13.db")), 1);
    EXPECT_EQ(CountIn(DayFile(12, "fault_12.db")), 1);
    // The 12th is no longer today, so its query is read from the day file rather than the live
    // list.
    const CTipList* yesterday = file.GetFaultByTime(12, 12);
    ASSERT_NE(yesterday, nullptr);
    ASSERT_EQ(yesterday->size(), 1u);
    EXPECT_EQ((*yesterday)[0]->nValue[0], 1);
}

// A clock set back reaches days that already hold this year's records, and so does the
// clock when it is put right again: only a day later than every day used starts empty.
TEST_F(ConverterFileTest, DayChangeEmptiesOnlyDaysLaterThanAnyUsed) {
    Seed(12, "fault_11.db", 11);   // yesterday's record
    Seed(12, "fault_13.db", 2025); // a year old
    CConverterFile file;
    const tagConverterInfo drive = Drive("VX7100");
    ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    // Today is the 12th, so the live list starts as [12], and days 11 and 12 are now in use.
    ASSERT_TRUE(file.AddFault(Values({12})));
    struct Step {
        int day;
        int32_t added;
        std::vector<int32_t> kept;
    };
    const Step steps[] = {
        {11, 21, {11, 21}},                     // set back
        {12, 22, {12, 22}},                     // put right
        {11, 31, {11, 21, 31}}, {13, 23, {23}}, // a new day
        {12, 32, {12, 22, 32}},
    };
    // Each step moves the clock to noon of its day, and that day's file and live list must then
    // hold exactly the listed values. Day 13 is the first day later than both used days, so its
    // year-old 2025 record is dropped and only 23 remains. Going back to 11 or 12 keeps what those
    // days recorded.
    for (const Step& step : steps) {
        m_clock.Set(tagLocalTime{2026, 12, step.day, 12, 0, 0, 0, 0});
        ASSERT_TRUE(file.AddFault(Values({step.added})));
        std::vector<int32_t> live;
        for (int i = 0; i < file.GetFaultCount(); ++i)
            live.push_back(file.GetFault(i)->nValue[0]);
        EXPECT_EQ(live, step.kept) << "day " << step.day;
        EXPECT_EQ(CountIn(DayFile(12, "fault_" + std::to_string(step.day) + ".db")),
                  static_cast<int>(step.kept.size()));
    }
}

// The close date tells a reopened project which days were in use before the clock was
// set back.
TEST_F(ConverterFileTest, ReopenedAfterTheClockWasSetBackKeepsTheCloseDay) {
    // The project is created and closed on 12 December at 10:00, so that day is what the close
    // date holds.
    CProjectAllFile project;
    ASSERT_EQ(project.CreateProject(m_dir.Path(), "P", nullptr), FILE_SUCCESS);
    tagConverterInfo drive = Drive("VX7100");
    ASSERT_EQ(project.AddConverter(&drive), FILE_SUCCESS);
    ASSERT_TRUE(project.FindConverterFile("D1")->AddFault(Values({12})));
    project.CloseProject();

    // The project is opened on the 11th, and then the clock passes midnight into the 12th. The
    // 12th is not later than the close date, so it is not treated as a new day and fault 12 stays.
    m_clock.Set(tagLocalTime{2026, 12, 11, 22, 0, 0, 0, 5});
    ASSERT_EQ(project.OpenProject(m_dir / "P/P.ipj"), FILE_SUCCESS);
    m_clock.Set(tagLocalTime{2026, 12, 12, 0, 0, 1, 0, 6});
    CConverterFile* file = project.FindConverterFile("D1");
    ASSERT_TRUE(file->AddFault(Values({13})));
    EXPECT_EQ(file->GetFaultCount(), 2);
    EXPECT_EQ(file->GetFault(0)->nValue[0], 12);
}

// A history slot opened on a day file before its day begins holds last year's records;
// once the day began and passed, a query must read what the day recorded.
TEST_F(ConverterFileTest, QueryAfterItsDayPassedReadsThatDaysRecords) {
    // The same check runs for each of the four record kinds, through member pointers to each
    // kind's add and query methods.
    struct Family {
        const char* prefix;
        bool (CConverterFile::*add)(const tagValueInfo&);
        const CTipList* (CConverterFile::*query)(int, int);
    };
    const Family families[] = {
        {"state_", &CConverterFile::AddState, &CConverterFile::GetStateByTime},
        {"fault_", &CConverterFile::AddFault, &CConverterFile::GetFaultByTime},
        {"log_", &CConverterFile::AddLog, &CConverterFile::GetLogByTime},
        {"alarmhandle_", &CConverterFile::AddAlarmHandle, &CConverterFile::GetAlarmHandleByTime},
    };
    for (const Family& f : families) {
        CTempFolder dir;
        m_clock.Set(tagLocalTime{2026, 12, 12, 23, 0, 0, 0, 6});
        fs::create_directories(dir / "D1/12");
        {
            CDataFile old;
            ASSERT_EQ(old.Open(dir / ("D1/12/" + std::string(f.prefix) + "13.db"), false),
                      FILE_SUCCESS);
            ASSERT_TRUE(old.AddTip(Values({2025}), false, true));
        }
        CConverterFile file;
        const tagConverterInfo drive = Drive("VX7100");
        ASSERT_EQ(file.Open(dir.Path(), &drive), FILE_SUCCESS);
        ASSERT_EQ((file.*f.query)(12, 13)->size(), 1u); // the slot holds last year's record

        m_clock.AdvanceMs(3'600'000); // midnight: the 13th begins
        ASSERT_TRUE((file.*f.add)(Values({13})));
        m_clock.AdvanceMs(86'400'000); // the 14th
        ASSERT_TRUE((file.*f.add)(Values({14})));
        // The slot loaded at 23:00 on the 12th still names day 13, but that day has since recorded
        // 13. The query must reread the file instead of returning the cached 2025 record.
        const CTipList* passed = (file.*f.query)(12, 13);
        ASSERT_NE(passed, nullptr);
        ASSERT_EQ(passed->size(), 1u) << f.prefix;
        EXPECT_EQ((*passed)[0]->nValue[0], 13) << f.prefix;
    }
}

TEST_F(ConverterFileTest, QueriesReuseTwentySlotsInTurn) {
    CConverterFile file;
    const tagConverterInfo drive = Drive("VX7100");
    ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    // These are twenty-two January day files, each holding its own day number, so a slot's content
    // shows which day it was last loaded for.
    for (int day = 1; day <= 22; ++day)
        Seed(1, "state_" + std::to_string(day) + ".db", day);

    const CTipList* first = file.GetStateByTime(1, 1);
    const CTipList* second = file.GetStateByTime(1, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Days 1 to 20 fill the twenty slots.
    for (int day = 3; day <= 20; ++day)
        ASSERT_NE(file.GetStateByTime(1, day), nullptr);
    EXPECT_EQ(file.GetStateByTime(1, 2), second); // a hit does not move the reuse position
    EXPECT_EQ(file.GetStateByTime(1, 21), first); // the 21st miss takes the first slot
    EXPECT_EQ((*first)[0]->nValue[0], 21);
    // The next miss takes the following slot, the one that held day 2.
    EXPECT_EQ(file.GetStateByTime(1, 22), second);
    EXPECT_EQ((*second)[0]->nValue[0], 22);

    // A date without a file gets an empty one; today's query is the live list.
    const CTipList* empty = file.GetStateByTime(6, 30);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(fs::exists(DayFile(6, "state_30.db")));
    ASSERT_TRUE(file.AddState(Values({5})));
    EXPECT_EQ(file.GetStateByTime(12, 12)->size(), 1u);
    // Month 13 and day 0 are out of range and give no list.
    EXPECT_EQ(file.GetStateByTime(13, 1), nullptr);
    EXPECT_EQ(file.GetStateByTime(1, 0), nullptr);
}

TEST_F(ConverterFileTest, ClearEmptiesOneDayFileOfOneType) {
    Seed(3, "fault_4.db", 1);
    Seed(3, "state_4.db", 1);
    CConverterFile file;
    const tagConverterInfo drive = Drive("VX7100");
    ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    ASSERT_TRUE(file.AddLog(Values({1})));
    ASSERT_EQ(file.GetFaultByTime(3, 4)->size(), 1u);

    // Clear names a kind and a date and empties that day file and its cached list. A kind number
    // the store does not know, such as 9, changes nothing.
    file.Clear(CConverterFile::DAY_FAULT, 3, 4);
    file.Clear(9, 3, 4);
    EXPECT_EQ(CountIn(DayFile(3, "fault_4.db")), 0);
    EXPECT_TRUE(file.GetFaultByTime(3, 4)->empty());
    EXPECT_EQ(CountIn(DayFile(3, "state_4.db")), 1);

    // Clearing today's day file also empties the live list.
    file.Clear(CConverterFile::DAY_LOG, 12, 12);
    EXPECT_EQ(file.GetLogCount(), 0);
    EXPECT_EQ(CountIn(DayFile(12, "log_12.db")), 0);
}

TEST_F(ConverterFileTest, ConfigurationBlocksFollowTheType) {
    CConverterFile file;
    const tagConverterInfo drive = Drive("VX7100");
    // Before Open there is no configuration file, so saving fails and the size reads -1.
    EXPECT_FALSE(file.SaveConfig(nullptr, 0));
    EXPECT_EQ(file.GetConfigSize(), -1);
    ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    file.SetConfigType("VX7100-4T");
    uint16_t block[100];
    // Value i of each block is 0x0100*i + 7, so value 99 is 0x6300 + 7 = 0x6307.
    for (int i = 0; i < 100; ++i)
        block[i] = static_cast<uint16_t>(0x0100 * i + 7);
    ASSERT_TRUE(file.SaveConfig(block, 0));
    ASSERT_TRUE(file.SaveConfig(block, 1));
    // The size counts the type text "VX7100-4T" with its zero byte (10) plus 200 bytes per block
    // place. Blocks 0 and 1 give 10 + 400, and after block 4 is saved, five places give 10 + 1000.
    EXPECT_EQ(file.GetConfigSize(), 10 + 400);
    EXPECT_EQ(file.GetConfig(1, 99), 0x6307);
    // A value index past 99, or a block never saved, reads as 0xFFFF.
    EXPECT_EQ(file.GetConfig(1, 100), 0xFFFF);
    EXPECT_EQ(file.GetConfig(2, 0), 0xFFFF);
    uint16_t untouched[100] = {42};
    // Reading a block that does not exist leaves the caller's buffer as it was.
    file.getConfig(2, untouched);
    EXPECT_EQ(untouched[0], 42);

    // A block saved past the end keeps its place; the blocks between read as unknown.
    block[0] = 0x1234;
    ASSERT_TRUE(file.SaveConfig(block, 4));
    EXPECT_EQ(file.GetConfig(4, 0), 0x1234);
    EXPECT_EQ(file.GetConfig(3, 50), 0xFFFF);
    EXPECT_EQ(file.GetConfigSize(), 10 + 1000);

    const std::string raw = ReadRaw(m_dir / "D1/config.db");
    // Each byte is stored complemented, low byte first, after 16 leading bytes and the 10 type
    // bytes. Value 1 of block 0 is 0x0107, so the file holds ~0x07 and then ~0x01.
    EXPECT_EQ(static_cast<unsigned char>(~raw[16 + 10 + 2]), 0x07); // block 0, value 1, low byte
    EXPECT_EQ(static_cast<unsigned char>(~raw[16 + 10 + 3]), 0x01);

    // A fresh store reads both the type and the blocks back from config.db.
    CConverterFile reopened;
    ASSERT_EQ(reopened.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    EXPECT_EQ(reopened.GetConfigType(), "VX7100-4T");
    EXPECT_EQ(reopened.GetConfig(4, 0), 0x1234);
    uint16_t read[100] = {};
    reopened.getConfig(1, read);
    EXPECT_EQ(read[99], 0x6307);
}

TEST_F(ConverterFileTest, ConfigurationTypeWithoutBlocksReadsBack) {
    {
        CConverterFile file;
        const tagConverterInfo drive = Drive("VX7100");
        ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
        file.SetConfigType(std::string(200, 'T'));
        EXPECT_EQ(file.GetConfigSize(), 128); // 127 bytes of text and the zero byte
    }
    CConverterFile file;
    const tagConverterInfo drive = Drive("VX7100");
    ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    EXPECT_EQ(file.GetConfigType(), std::string(127, 'T'));
    // A shorter type replaces the longer one completely; none of the 127 earlier characters
    // survive the reread.
    file.SetConfigType("short");
    CConverterFile reread;
    ASSERT_EQ(reread.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    EXPECT_EQ(reread.GetConfigType(), "short");
}

TEST_F(ConverterFileTest, DaysAfterTheCloseDayUpToTodayAreEmptied) {
    CProjectAllFile project;
    // The project is created on 30 January at 18:00 and closed the same day, so 30 January becomes
    // the close date.
    m_clock.Set(tagLocalTime{2026, 1, 30, 18, 0, 0, 0, 5});
    ASSERT_EQ(project.CreateProject(m_dir.Path(), "P", nullptr), FILE_SUCCESS);
    tagConverterInfo drive = Drive("VX7100");
    ASSERT_EQ(project.AddConverter(&drive), FILE_SUCCESS);
    // Records of the close day, written while the project was open, must survive.
    ASSERT_TRUE(project.FindConverterFile("D1")->AddFault(Values({2026})));
    project.CloseProject();

    const std::string base = m_dir / "P/D1/";
    struct Day {
        int month;
        int day;
        bool emptied;
    };
    // The project is reopened on 2 February. Only the days strictly between the close day and
    // today, 31 January and 1 February, are emptied; the close day, today and the 3rd keep their
    // seeded records.
    const Day days[] = {{1, 29, false}, {1, 30, false}, {1, 31, true},
                        {2, 1, true},   {2, 2, false},  {2, 3, false}};
    for (const Day& d : days) {
        for (const char* kind : {"fault_", "state_", "log_", "alarmhandle_"}) {
            fs::create_directories(base + std::to_string(d.month));
            CDataFile seed;
            const std::string path =
                base + std::to_string(d.month) + "/" + kind + std::to_string(d.day) + ".db";
            ASSERT_EQ(seed.Open(path, false), FILE_SUCCESS);
            ASSERT_TRUE(seed.AddTip(Values({2025}), false, true));
        }
    }
    m_clock.Set(tagLocalTime{2026, 2, 2, 8, 0, 0, 0, 1});
    ASSERT_EQ(project.OpenProject(m_dir / "P/P.ipj"), FILE_SUCCESS);
    for (const Day& d : days) {
        const std::string folder = base + std::to_string(d.month) + "/";
        const std::string day = std::to_string(d.day) + ".db";
        for (const std::string kind : {"fault_", "state_", "log_"}) {
            // The close day's fault file holds both the fault written before closing and the
            // seeded 2025 record, because seeding adds without a duplicate check.
            const bool closeDayFault = kind == "fault_" && d.month == 1 && d.day == 30;
            EXPECT_EQ(CountIn(folder + kind + day), d.emptied ? 0 : 1 + closeDayFault)
                << kind << day;
        }
        // Alarm-handle day files are left out of the emptying.
        EXPECT_EQ(CountIn(folder + "alarmhandle_" + day), 1);
    }
    EXPECT_EQ(project.FindConverterFile("D1")->GetFaultCount(), 1); // today's, not emptied
}

TEST_F(ConverterFileTest, NoWalkWithoutCloseDateOrWhenTodayIsNotLater) {
    CConverterFile file;
    const tagConverterInfo drive = Drive("VX7100");
    ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    Seed(12, "fault_10.db", 1);
    // Dates are packed as (year - 1900) * 65536 + month * 256 + day. 2026-12-12 is 126 * 65536 +
    // 3072 + 12 = 8,260,620, and dec10 is 2 less.
    const int32_t today = 126 * 65536 + 12 * 256 + 12;
    const int32_t dec10 = 126 * 65536 + 12 * 256 + 10;
    // No close date, a close date equal to today, and a today earlier than the close date each
    // leave the files alone.
    for (const auto& [closeDate, now] :
         {std::pair{0, today}, std::pair{today, today}, std::pair{today, dec10}}) {
        CProjectAllFile::ClearNotUsedFile(&file, closeDate, now);
        EXPECT_EQ(CountIn(DayFile(12, "fault_10.db")), 1);
    }
    CProjectAllFile::ClearNotUsedFile(&file, dec10, today); // the close day keeps its own
    EXPECT_EQ(CountIn(DayFile(12, "fault_10.db")), 1);
    // A close date of 9 December puts the 10th strictly after the close day and before today, so
    // its file is emptied.
    CProjectAllFile::ClearNotUsedFile(&file, dec10 - 1, today);
    EXPECT_EQ(CountIn(DayFile(12, "fault_10.db")), 0);
}

TEST_F(ConverterFileTest, YearsClosedEmptyEveryDayFileOnce) {
    CConverterFile file;
    const tagConverterInfo drive = Drive("VX7100");
    ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    ASSERT_TRUE(file.AddFault(Values({1})));
    Seed(2, "state_29.db", 2024);
    Seed(3, "log_1.db", 2019);
    // More than a year lies between the close date and today. The seeded day files are emptied
    // whatever their date, and so is today's live list.
    const int32_t march2019 = 119 * 65536 + 3 * 256 + 1;
    CProjectAllFile::ClearNotUsedFile(&file, march2019, 126 * 65536 + 12 * 256 + 12);
    EXPECT_EQ(CountIn(DayFile(2, "state_29.db")), 0);
    EXPECT_EQ(CountIn(DayFile(3, "log_1.db")), 0);
    EXPECT_EQ(file.GetFaultCount(), 0); // today's date was passed too: last year's records
}

TEST_F(ConverterFileTest, SaveAsCopiesEveryDayFileThatExists) {
    // This is an eVARG drive, so alarm-handle files exist; the month-5 fault file was seeded
    // before Open.
    Seed(5, "fault_7.db", 3);
    CConverterFile file;
    const tagConverterInfo drive = Drive("eVARG");
    ASSERT_EQ(file.Open(m_dir.Path(), &drive), FILE_SUCCESS);
    ASSERT_TRUE(file.AddMark(Values({9})));
    ASSERT_TRUE(file.AddAlarmHandle(Values({4})));
    file.SaveAs(m_dir / "copy");
    // Each file present in the source folder must appear byte for byte in copy/D1.
    for (const char* name : {"mark.db", "runtime.db", "modify.db", "config.db", "5/fault_7.db",
                             "12/alarmhandle_12.db", "12/state_12.db"})
        EXPECT_EQ(ReadRaw(m_dir / (std::string("copy/D1/") + name)),
                  ReadRaw(m_dir / (std::string("D1/") + name)))
            << name;
    // A day file that never existed is not made in the copy, though month folder 1 is.
    EXPECT_FALSE(fs::exists(m_dir / "copy/D1/5/state_7.db"));
    EXPECT_TRUE(fs::is_directory(m_dir / "copy/D1/1"));
}

} // namespace
