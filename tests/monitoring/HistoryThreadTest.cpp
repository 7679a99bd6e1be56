#include "ConverterFile.h"
#include "HistoryRows.h"
#include "ManualClock.h"
#include "RecordFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Built out of line: GCC 12 at -O3 warns falsely about the strings of a record filled inline.
tagConverterInfo Drive() {
    tagConverterInfo drive;
    drive.strMachineType = "VX410";
    drive.strKey = "D1";
    return drive;
}

// The fault history refreshes while the machine object's thread stores faults: every
// read must see whole records, in order, never more than were stored.
TEST(HistoryThreadTest, RowsReadWhileFaultsAreStored) {
    CManualClock clock{tagLocalTime{2026, 12, 13, 10, 0, 0, 0, 0}};
    CLocalClock::SetSource(&clock);
    CTempFolder dir;
    tagConverterInfo drive = Drive();
    CConverterFile file;
    ASSERT_EQ(file.Open(dir.Path(), &drive), FILE_SUCCESS);
    const tagRecordFixture fixture("VX410");
    const auto columns = CFaultColumns::Build(fixture.model);

    constexpr int kFaults = 200;
    std::atomic<int> stored{0};
    std::thread writer([&] {
        for (int i = 0; i < kFaults; ++i)
            if (file.AddFault(Values({1000 * i, 1000 + i % 140, i})))
                stored.fetch_add(1);
    });
    bool ordered = true;
    size_t lastSize = 0;
    std::vector<tagValueInfo> records;
    while (stored.load() < kFaults && ordered) {
        const int before = stored.load();
        ASSERT_TRUE(
            CHistoryRows::ReadDay(file, CConverterFile::DAY_FAULT, {2026, 12, 13}, records));
        ordered = records.size() >= lastSize && records.size() >= static_cast<size_t>(before);
        lastSize = records.size();
        for (size_t r = 0; r < records.size() && ordered; ++r) {
            const CRowTexts row =
                CHistoryRows::FaultRow(fixture.model, columns, {2026, 12, 13}, records[r]);
            ordered = row[2] == std::to_string(r) && row[1] == "E" + std::to_string(r % 140);
        }
    }
    writer.join();
    EXPECT_TRUE(ordered);
    ASSERT_TRUE(CHistoryRows::ReadDay(file, CConverterFile::DAY_FAULT, {2026, 12, 13}, records));
    EXPECT_EQ(records.size(), static_cast<size_t>(kFaults));
    file.Close();
    CLocalClock::SetSource(nullptr);
}

// A shown day takes only the records added since its last read: the pieces add up to
// every stored record, each once, in order.
TEST(HistoryThreadTest, ReadsFromTheLastRowAddUpToTheStoredFaults) {
    CManualClock clock{tagLocalTime{2026, 12, 13, 10, 0, 0, 0, 0}};
    CLocalClock::SetSource(&clock);
    CTempFolder dir;
    tagConverterInfo drive = Drive();
    CConverterFile file;
    ASSERT_EQ(file.Open(dir.Path(), &drive), FILE_SUCCESS);

    constexpr int kFaults = 200;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kFaults; ++i)
            file.AddFault(Values({1000 * i, 1, i}));
        done = true;
    });
    std::vector<int32_t> seen;
    auto readNew = [&] {
        std::vector<tagValueInfo> records;
        ASSERT_TRUE(CHistoryRows::ReadDay(file, CConverterFile::DAY_FAULT, {2026, 12, 13}, records,
                                          static_cast<int>(seen.size())));
        for (const tagValueInfo& record : records)
            seen.push_back(record.nValue[2]);
    };
    while (!done.load())
        readNew();
    writer.join();
    readNew();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kFaults));
    for (int i = 0; i < kFaults; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], i);
    file.Close();
    CLocalClock::SetSource(nullptr);
}

} // namespace
