// The intake fed at once by a streaming drive and two polled drives on their own
// threads, while the user-interface thread pauses and reads the trend.
#include "OscFixture.h"

#include "OscSerialFeed.h"
#include "TrendState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// One thread streams two channels from drive position 0, while two threads poll one channel each
// from serial positions 1 and 2. The main thread keeps toggling the freeze and reading the view
// until all three writers finish.
TEST(OscIntakeThreadTest, StreamAndPollingSinksLoseNoBlock) {
    COscData data;
    CTrendState trend;
    COscIntake intake(data, trend);
    COscSerialFeed feed(data, intake);
    const tagSignalTable table = MakeSignalTable();
    ASSERT_EQ(data.TakeSignal(table, 0, MakeDrive(0)), 0);
    ASSERT_EQ(data.TakeSignal(table, 1, MakeDrive(0)), 1);
    ASSERT_EQ(data.TakeSignal(table, 0, MakeDrive(1, kOscLinkSerial)), 2);
    ASSERT_EQ(data.TakeSignal(table, 0, MakeDrive(2, kOscLinkSerial)), 3);
    intake.SetRunning(true);
    feed.Reset(2);
    feed.Reset(3);

    constexpr uint32_t kKeys = 3000;
    // Counts the writer threads still running; the main loop spins until it reaches 0.
    std::atomic<int> running{3};
    std::thread stream([&] {
        tagOscStreamDrive source{MakeDrive(0), &table};
        for (uint32_t key = 1; key <= kKeys; ++key) {
            const tagEthernetOscilloBody blocks[2] = {MakeBlock(1, 0, int(key % 1000)),
                                                      MakeBlock(2, 1, int(key % 1000))};
            intake.OnStreamPacket(source, 2, key, blocks);
        }
        --running;
    });
    auto poll = [&](int drive) {
        for (uint32_t step = 0; step < kKeys; ++step) {
            const uint16_t word = static_cast<uint16_t>(step % 1000);
            // Answer times advance by one kStepMs per step, so each answer moves the drive's
            // counter by one. After 3000 answers the counter is 3000.
            feed.OnAnswer(drive, 0x5000, 1, &word, step * COscSerialFeed::kStepMs);
        }
        --running;
    };
    std::thread serialA(poll, 2);
    std::thread serialB(poll, 3);
    int frozen = 0;
    while (running > 0) {
        // Alternates frozen and live views to race with the writers.
        trend.SetFrozen(++frozen % 2 == 0);
        const tagTrendView view = trend.View();
        EXPECT_GE(view.nNewest, -1);
    }
    stream.join();
    serialA.join();
    serialB.join();

    EXPECT_EQ(data.Channel(0).nLastKey, kKeys);
    EXPECT_EQ(data.Channel(1).nLastKey, kKeys);
    EXPECT_EQ(feed.Counter(2), kKeys);
    EXPECT_EQ(feed.Counter(3), kKeys);
    for (uint32_t key = 1; key <= kKeys; ++key) {
        // Streamed key k holds k % 1000 in both its first and last sample. A polled channel holds,
        // at key k, the word answered at step k − 1.
        ASSERT_EQ(data.Channel(0).pRing[key * 64], int32_t(key % 1000)) << key;
        ASSERT_EQ(data.Channel(1).pRing[key * 64 + 63], int32_t(key % 1000)) << key;
        ASSERT_EQ(data.Channel(2).pRing[key * 64], int32_t((key - 1) % 1000)) << key;
        ASSERT_EQ(data.Channel(3).pRing[key * 64 + 63], int32_t((key - 1) % 1000)) << key;
    }
}

} // namespace
