// A view reads a drive's record files on its own thread while the machine object's
// threads add records to them, across a midnight; run under ThreadSanitizer.
#include "ConverterFile.h"
#include "ManualClock.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Builds a record with one used value, the counter that the checks later test for runs.
tagValueInfo Value(int32_t value) {
    tagValueInfo tip;
    tip.nValueNum = 1;
    tip.nValue[0] = value;
    return tip;
}

tagConverterInfo Drive() {
    tagConverterInfo c;
    c.strMachineType = "VX7100";
    c.strKey = "D1";
    return c;
}

// The records of one day are a run of consecutive values.
bool IsRun(const std::vector<tagValueInfo>& records) {
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].nValue[0] != records[i - 1].nValue[0] + 1)
            return false;
    }
    return true;
}

// The writer adds 200 states and a fault on every tenth, moving the clock from 23:00 on the 12th
// to midnight at record 100. The first 100 states land on day 12 and the rest on day 13.
TEST(ConverterFileThreadTest, ViewsReadByDateWhileRecordsAreAdded) {
    CManualClock clock(tagLocalTime{2026, 12, 12, 23, 0, 0, 0, 6});
    CLocalClock::SetSource(&clock);
    CTempFolder dir;
    CConverterFile file;
    const tagConverterInfo drive = Drive();
    ASSERT_EQ(file.Open(dir.Path(), &drive), FILE_SUCCESS);

    constexpr int kRecords = 200;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kRecords; ++i) {
            if (i == kRecords / 2)
                clock.AdvanceMs(3'600'000); // midnight: the 13th begins
            file.AddState(Value(i));
            if (i % 10 == 0)
                file.AddFault(Value(i));
        }
        done = true;
    });

    int reads = 0;
    bool consistent = true;
    int lastCount[2] = {0, 0};
    std::vector<tagValueInfo> records;
    // Reads go on until the writer is done and at least ten passes have run, so even a fast writer
    // leaves some reads checked.
    while (!done || reads < 10) {
        for (const int day : {12, 13}) {
            const int count = file.GetCountByTime(CConverterFile::DAY_STATE, 12, day);
            // The writer only adds, so a day's count may not drop between passes.
            consistent = consistent && count >= lastCount[day - 12];
            lastCount[day - 12] = count;
            // The count is taken before the copy, so the copy may hold more records but not fewer,
            // and each day's values must be consecutive.
            consistent = consistent &&
                         file.CopyByTime(CConverterFile::DAY_STATE, 12, day, records) &&
                         static_cast<int>(records.size()) >= count && IsRun(records);
            // The last argument is the index of the first record to copy; here the copy needs only
            // to succeed.
            consistent =
                consistent && file.CopyByTime(CConverterFile::DAY_FAULT, 12, day, records, 1);
        }
        consistent = consistent && file.GetCountByTime(CConverterFile::DAY_LOG, 1, 1) == 0;
        ++reads;
    }
    writer.join();
    EXPECT_TRUE(consistent);

    ASSERT_TRUE(file.CopyByTime(CConverterFile::DAY_STATE, 12, 12, records));
    ASSERT_EQ(records.size(), static_cast<size_t>(kRecords / 2));
    EXPECT_EQ(records.back().nValue[0], kRecords / 2 - 1);
    // Skipping the first 10 of day 13's 100 states leaves 90, starting at value 110.
    ASSERT_TRUE(file.CopyByTime(CConverterFile::DAY_STATE, 12, 13, records, 10));
    ASSERT_EQ(records.size(), static_cast<size_t>(kRecords / 2 - 10));
    EXPECT_EQ(records.front().nValue[0], kRecords / 2 + 10);
    // Faults were added for 100, 110, ..., 190 after midnight, which makes 10 of them.
    EXPECT_EQ(file.GetCountByTime(CConverterFile::DAY_FAULT, 12, 13), kRecords / 20);
    // An unknown kind counts as -1, and month 13 cannot be copied.
    EXPECT_EQ(file.GetCountByTime(9, 12, 13), -1);
    EXPECT_FALSE(file.CopyByTime(CConverterFile::DAY_STATE, 13, 1, records));
    file.Close();
    CLocalClock::SetSource(nullptr);
}

} // namespace
