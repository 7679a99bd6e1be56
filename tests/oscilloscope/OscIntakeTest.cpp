#include "OscFixture.h"

#include "MessageQueue.h"
#include "OscRecorder.h"
#include "OscSerialFeed.h"
#include "TrendState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t NewestOfKey(uint32_t key) {
    return static_cast<int32_t>((int64_t(key + 1) * 64 - 1) % kOscRingSamples);
}

class OscIntakeTest : public ::testing::Test {
protected:
    void SetUp() override { intake.SetRunning(true); }

    int Take(int row, int position = 0, int32_t linkKind = kOscLinkEthernet) {
        return data.TakeSignal(table, row, MakeDrive(position, linkKind));
    }
    tagOscPacketResult Send(uint32_t key, std::vector<tagEthernetOscilloBody> blocks,
                            int position = 0) {
        tagOscStreamDrive source{MakeDrive(position), &table};
        return intake.OnStreamPacket(source, static_cast<uint16_t>(blocks.size()), key,
                                     blocks.data());
    }

    COscData data;
    CTrendState trend;
    CMessageQueue queue;
    COscIntake intake{data, trend, &queue};
    tagSignalTable table = MakeSignalTable();
};

TEST_F(OscIntakeTest, BlocksLandAtTheirKeyAndLatePacketsAreDropped) {
    ASSERT_EQ(Take(0), 0);
    ASSERT_EQ(Take(1), 1);
    EXPECT_EQ(Send(5, {MakeBlock(1, 0, 100, 1), MakeBlock(2, 1, 0xFFFE)}).nTaken, 2);
    const int32_t* ring = data.Channel(0).pRing;
    EXPECT_EQ(ring[5 * 64], 100);
    EXPECT_EQ(ring[5 * 64 + 63], 163);
    EXPECT_EQ(ring[5 * 64 - 1], EMPTY_SAMPLE);
    EXPECT_EQ(ring[6 * 64], EMPTY_SAMPLE);
    // Signed and unsigned 16-bit samples, and the seen range.
    EXPECT_EQ(data.Channel(1).pRing[5 * 64], -2);
    EXPECT_EQ(data.Channel(0).nSeenMax, 163);
    EXPECT_EQ(data.Channel(0).nSeenMin, 100);
    EXPECT_EQ(data.Channel(1).nSeenMin, -2);
    EXPECT_EQ(trend.View().nNewest, NewestOfKey(5));
    EXPECT_EQ(trend.View().nTotal, 6 * 64);
    // The trend's min/max pyramid follows every stored block.
    const tagMinMax stored = data.MinMax(0).Range(ring, 0, kOscRingSamples - 1);
    EXPECT_EQ(stored.min, 100);
    EXPECT_EQ(stored.max, 163);

    // Key 4 is older than channel 1's last key 5: nothing of it is stored.
    EXPECT_EQ(Send(4, {MakeBlock(1, 0, 7)}).nTaken, 0);
    EXPECT_EQ(ring[4 * 64], EMPTY_SAMPLE);
    EXPECT_EQ(data.Channel(0).nLastKey, 5u);
    EXPECT_EQ(data.Channel(0).nSeenMin, 100);
    // The same key again is taken (a drive may repeat a packet).
    EXPECT_EQ(Send(5, {MakeBlock(1, 0, 50)}).nTaken, 1);
    EXPECT_EQ(data.Channel(0).nSeenMin, 50);
}

TEST_F(OscIntakeTest, BlocksThatCannotBeStoredAreIgnored) {
    ASSERT_EQ(Take(0), 0);
    // Channels beyond 20 and channels not in use.
    EXPECT_EQ(Send(1, {MakeBlock(21, 0, 1), MakeBlock(0, 0, 1), MakeBlock(3, 0, 1)}).nTaken, 0);
    EXPECT_EQ(data.Channel(2).pRing[64], EMPTY_SAMPLE);
    // Neither running nor device-driven.
    intake.SetRunning(false);
    EXPECT_EQ(Send(2, {MakeBlock(1, 0, 1)}).nTaken, 0);
    intake.SetRunning(true);
    // Drives being removed from the project.
    intake.SetRemovingDrives(true);
    EXPECT_EQ(Send(3, {MakeBlock(1, 0, 1)}).nTaken, 0);
    EXPECT_EQ(data.Channel(0).pRing[3 * 64], EMPTY_SAMPLE);
    EXPECT_EQ(trend.View().nNewest, -1);
}

TEST_F(OscIntakeTest, TheRingWrapsAtItsSize) {
    ASSERT_EQ(Take(0), 0);
    // The block of key 19,999 ends at the last index of the ring.
    Send(19999, {MakeBlock(1, 0, 9)});
    EXPECT_EQ(data.Channel(0).pRing[kOscRingSamples - 1], 9);
    EXPECT_EQ(trend.View().nNewest, kOscRingSamples - 1);
    EXPECT_EQ(trend.View().nTotal, kOscRingSamples);
    // 64 × 20,000 = 1,280,000: key 20,000 starts the ring again.
    Send(20000, {MakeBlock(1, 0, 1000, 1)});
    EXPECT_EQ(data.Channel(0).pRing[0], 1000);
    EXPECT_EQ(data.Channel(0).pRing[63], 1063);
    EXPECT_EQ(trend.View().nNewest, 63);
    EXPECT_EQ(trend.View().nTotal, kOscRingSamples);
    // Keys whose sample numbers pass 2^32 still find their place.
    Send(70000000u, {MakeBlock(1, 0, 5)});
    const int32_t base = static_cast<int32_t>(uint64_t(70000000u) * 64 % kOscRingSamples);
    EXPECT_EQ(data.Channel(0).pRing[base], 5);
    EXPECT_EQ(trend.View().nNewest, base + 63);
}

TEST_F(OscIntakeTest, BitSignalsSharingAWordAllTakeTheirBits) {
    ASSERT_EQ(Take(2), 0);    // bit 0 of 0x5013
    ASSERT_EQ(Take(3), 1);    // bit 3 of 0x5013
    ASSERT_EQ(Take(2, 1), 2); // bit 0 of another drive's 0x5013
    tagEthernetOscilloBody block = MakeBlock(1, 2, 0);
    block.wSample[0] = 0x0009; // bits 0 and 3
    block.wSample[1] = 0x0008; // bit 3
    Send(7, {block});
    EXPECT_EQ(data.Channel(0).pRing[7 * 64], 1);
    EXPECT_EQ(data.Channel(0).pRing[7 * 64 + 1], 0);
    EXPECT_EQ(data.Channel(1).pRing[7 * 64], 1);
    EXPECT_EQ(data.Channel(1).pRing[7 * 64 + 1], 1);
    EXPECT_EQ(data.Channel(1).pRing[7 * 64 + 2], 0);
    EXPECT_EQ(data.Channel(1).nLastKey, 7u);
    EXPECT_EQ(data.Channel(1).nSeenMax, 1);
    EXPECT_EQ(data.Channel(1).nSeenMin, 0);
    EXPECT_EQ(data.Channel(2).pRing[7 * 64], EMPTY_SAMPLE);
    EXPECT_EQ(data.Channel(2).nLastKey, 0u);

    // In device-driven mode the drive sends every bit channel its own block.
    intake.SetDeviceDriven(true);
    Send(8, {block});
    EXPECT_EQ(data.Channel(0).pRing[8 * 64], 1);
    EXPECT_EQ(data.Channel(1).pRing[8 * 64], EMPTY_SAMPLE);
}

// Channel 2 stops after key 10 while channel 1 goes on: the display waits for it until
// channel 1 is more than 30 keys ahead, then follows channel 1.
TEST_F(OscIntakeTest, ASilentChannelHoldsTheDisplayBackFor30Packets) {
    ASSERT_EQ(Take(0), 0);
    ASSERT_EQ(Take(1), 1);
    for (uint32_t key = 1; key <= 10; ++key)
        Send(key, {MakeBlock(1, 0, 1), MakeBlock(2, 1, 1)});
    EXPECT_EQ(trend.View().nNewest, NewestOfKey(10));
    struct {
        uint32_t key;
        uint32_t shown;
    } const cases[] = {{11, 10}, {30, 10}, {40, 10}, {41, 41}, {42, 42}};
    for (const auto& c : cases) {
        Send(c.key, {MakeBlock(1, 0, 1)});
        EXPECT_EQ(trend.View().nNewest, NewestOfKey(c.shown)) << "key " << c.key;
    }
    // The silent channel comes back and is waited for again.
    Send(43, {MakeBlock(1, 0, 1)});
    Send(43, {MakeBlock(2, 1, 1)});
    Send(44, {MakeBlock(1, 0, 1)});
    EXPECT_EQ(trend.View().nNewest, NewestOfKey(43));
}

TEST_F(OscIntakeTest, ADisconnectedDriveNeverHoldsTheDisplayBack) {
    ASSERT_EQ(Take(0, 0), 0);
    ASSERT_EQ(Take(0, 1), 1);
    intake.SetConnectedProbe([](int driveNumber) { return driveNumber != 2; });
    Send(3, {MakeBlock(1, 0, 1)});
    EXPECT_EQ(trend.View().nNewest, NewestOfKey(3));
    // Paused: blocks are stored, the display stays.
    trend.SetFrozen(true);
    Send(4, {MakeBlock(1, 0, 1)});
    EXPECT_EQ(trend.View().nNewest, NewestOfKey(3));
    EXPECT_EQ(data.Channel(0).pRing[4 * 64], 1);
}

TEST_F(OscIntakeTest, AConfigurationPacketTakesItsChannelsIntoUse) {
    intake.SetRunning(false);
    intake.SetDeviceDriven(true);
    const tagOscPacketResult result = Send(0, {MakeBlock(1, 4, 11), MakeBlock(3, 1, 0xFFFF)}, 2);
    EXPECT_TRUE(result.bConfig);
    EXPECT_EQ(result.error, enOscPacketError::None);
    EXPECT_FALSE(result.bWrongData);
    EXPECT_EQ(result.nTaken, 2);
    EXPECT_EQ(data.UsedCount(), 2);
    EXPECT_EQ(data.DriveChannelCount(3), 2);
    EXPECT_EQ(data.Channel(0).szSource, "DC bus voltage");
    EXPECT_EQ(data.Channel(2).szSource, "Phase U current");
    EXPECT_EQ(data.Channel(2).pRing[0], -1);
    const auto posted = queue.Take(std::chrono::milliseconds(0));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->nMessage, WM_OSC_CHANNELS_CONFIGURED);

    // The same configuration again keeps the channels; data packets follow it.
    EXPECT_EQ(Send(0, {MakeBlock(1, 4, 11)}, 2).nTaken, 1);
    EXPECT_EQ(data.UsedCount(), 2);
    const tagOscPacketResult data4 = Send(4, {MakeBlock(1, 4, 12)}, 2);
    EXPECT_EQ(data4.nTaken, 1);
    EXPECT_TRUE(data4.bRefreshPanes);
    EXPECT_FALSE(Send(3, {MakeBlock(1, 4, 12)}, 2).bRefreshPanes);
}

TEST_F(OscIntakeTest, AConfigurationPacketStopsAtABadChannelOrTag) {
    intake.SetDeviceDriven(true);
    const int rows = static_cast<int>(table.entries.size());
    struct {
        int wireChannel;
        int tag;
        enOscPacketError error;
        bool wrongData;
    } const cases[] = {
        {21, 0, enOscPacketError::ChannelOutOfRange, false},
        {0, 0, enOscPacketError::ChannelOutOfRange, false},
        {0xFFFF, 0, enOscPacketError::ChannelOutOfRange, false},
        {3, rows, enOscPacketError::TagOutOfBounds, true},
        {3, 0xFFFF, enOscPacketError::TagOutOfBounds, true},
        // A bad tag anywhere marks the packet for the dump even when a bad channel
        // stops it first.
        {21, rows, enOscPacketError::ChannelOutOfRange, true},
    };
    for (const auto& c : cases) {
        data.ReleaseAll();
        const tagOscPacketResult result =
            Send(0, {MakeBlock(1, 0, 5), MakeBlock(c.wireChannel, c.tag, 5), MakeBlock(2, 1, 5)});
        EXPECT_EQ(result.error, c.error) << c.wireChannel << "/" << c.tag;
        EXPECT_EQ(result.bWrongData, c.wrongData) << c.wireChannel << "/" << c.tag;
        // The block before the bad one was taken, none after it.
        EXPECT_EQ(result.nTaken, 1);
        EXPECT_EQ(data.UsedCount(), 1);
        EXPECT_FALSE(data.Channel(1).bUsed);
    }
    EXPECT_EQ(queue.Count(), std::size(cases));
    // Without the drive's table every tag is out of bounds.
    tagOscStreamDrive noTable{MakeDrive(0), nullptr};
    const tagEthernetOscilloBody block = MakeBlock(1, 0, 5);
    EXPECT_EQ(intake.OnStreamPacket(noTable, 1, 0, &block).error, enOscPacketError::TagOutOfBounds);
}

class OscSerialFeedTest : public OscIntakeTest {
protected:
    void Answer(uint32_t reg, std::vector<uint16_t> words, uint32_t nowMs, int drive = 1) {
        feed.OnAnswer(drive, reg, static_cast<uint32_t>(words.size()), words.data(), nowMs);
    }
    COscSerialFeed feed{data, intake};
};

TEST_F(OscSerialFeedTest, AnswersBecomeBlocksOneFor32Milliseconds) {
    ASSERT_EQ(Take(0, 0, kOscLinkSerial), 0); // 0x5000
    ASSERT_EQ(Take(2, 0, kOscLinkSerial), 1); // bit 0 of 0x5013
    ASSERT_EQ(Take(0, 1, kOscLinkSerial), 2); // another drive
    Answer(0x5000, {700, 1, 2}, 1000);
    EXPECT_EQ(feed.Counter(1), 1u);
    EXPECT_EQ(data.Channel(0).pRing[64], 700);
    EXPECT_EQ(data.Channel(0).pRing[127], 700);
    EXPECT_EQ(data.Channel(1).pRing[64], EMPTY_SAMPLE); // its word was not read yet
    // Within the same 32 ms the words are only remembered.
    Answer(0x5013, {1}, 1031);
    EXPECT_EQ(feed.Counter(1), 1u);
    // 70 ms later: two steps, both with the words now known; 6 ms are carried over.
    Answer(0x5000, {800}, 1070);
    EXPECT_EQ(feed.Counter(1), 3u);
    EXPECT_EQ(data.Channel(0).pRing[2 * 64], 800);
    EXPECT_EQ(data.Channel(0).pRing[3 * 64 + 63], 800);
    EXPECT_EQ(data.Channel(1).pRing[3 * 64], 1);
    Answer(0x5000, {800}, 1095);
    EXPECT_EQ(feed.Counter(1), 3u);
    Answer(0x5000, {800}, 1096);
    EXPECT_EQ(feed.Counter(1), 4u);
    EXPECT_EQ(data.Channel(2).nLastKey, 0u);
    EXPECT_EQ(feed.Counter(2), 0u);
}

TEST_F(OscSerialFeedTest, TheCounterRunsOnAcrossMidnightAndIdlesInFiveSteps) {
    ASSERT_EQ(Take(0, 0, kOscLinkSerial), 0);
    Answer(0x5000, {1}, COscSerialFeed::kDayMs - 40);
    Answer(0x5000, {2}, 24); // 64 ms later, past midnight
    EXPECT_EQ(feed.Counter(1), 3u);
    EXPECT_EQ(data.Channel(0).pRing[3 * 64], 2);
    // Not running: a gap of 10 steps moves the counter by 10 but appends only the last 5.
    intake.SetRunning(false);
    Answer(0x5000, {3}, 24 + 320);
    EXPECT_EQ(feed.Counter(1), 13u);
    EXPECT_EQ(data.Channel(0).pRing[8 * 64], EMPTY_SAMPLE);
    EXPECT_EQ(data.Channel(0).pRing[9 * 64], 3);
    EXPECT_EQ(data.Channel(0).pRing[13 * 64], 3);
    feed.Reset(1);
    EXPECT_EQ(feed.Counter(1), 0u);
}

} // namespace

namespace {

class OscRecorderTest : public OscIntakeTest {
protected:
    void SetUp() override {
        OscIntakeTest::SetUp();
        intake.SetRecorder(&recorder);
        recorder.SetAuto(true);
    }
    std::vector<tagOscSegment> written;
    COscRecorder recorder{[this](const tagOscSegment& s) { written.push_back(s); }};
};

TEST_F(OscRecorderTest, SegmentsFollowEachOtherWithoutGapOrOverlap) {
    EXPECT_EQ(COscRecorder::SegmentLength(0), 20000u);
    for (int n : {1, 2, 7, 20})
        EXPECT_EQ(COscRecorder::SegmentLength(n), 16384u) << n;
    ASSERT_EQ(Take(0), 0);
    ASSERT_EQ(Take(1), 1);
    const uint32_t s = 5;
    for (uint32_t key = s; key < s + 16383; ++key)
        Send(key, {MakeBlock(1, 0, 1), MakeBlock(2, 1, 1)});
    EXPECT_TRUE(written.empty());
    Send(3, {MakeBlock(1, 0, 1)}); // a late block completes nothing
    EXPECT_TRUE(written.empty());
    // The block of key s + 16,383 completes the segment of blocks s … s + 16,382.
    Send(s + 16383, {MakeBlock(1, 0, 1), MakeBlock(2, 1, 1)});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].nStartKey, s);
    EXPECT_EQ(written[0].nEndKey, s + 16382);
    EXPECT_EQ(written[0].nFirstIndex, 64 * 5);
    EXPECT_EQ(written[0].nLastIndex, 64 * (s + 16383) - 1);

    // The next segment starts with that block and wraps around the ring's end; stopping
    // writes it up to the last block.
    for (uint32_t key = s + 16384; key <= 20100; ++key)
        Send(key, {MakeBlock(1, 0, 1), MakeBlock(2, 1, 1)});
    recorder.Close(20100);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].nStartKey, s + 16383);
    EXPECT_EQ(written[1].nEndKey, 20100u);
    EXPECT_EQ(written[1].nFirstIndex, written[0].nLastIndex + 1);
    EXPECT_EQ(written[1].nLastIndex, 101 * 64 - 1);
    EXPECT_FALSE(recorder.IsOpen());
    recorder.Close(20101);
    EXPECT_EQ(written.size(), 2u);
}

TEST_F(OscRecorderTest, SegmentIndexesAtTheRingsEnd) {
    struct {
        uint32_t start;
        uint32_t end;
        int32_t first;
        int32_t last;
    } const cases[] = {
        {0, 0, 0, 63},
        {19999, 19999, kOscRingSamples - 64, kOscRingSamples - 1},
        {20000, 20001, 0, 127},
        {19990, 36372, 19990 * 64, (36373 * 64) % kOscRingSamples - 1},
    };
    for (const auto& c : cases) {
        const tagOscSegment segment = COscRecorder::MakeSegment(c.start, c.end);
        EXPECT_EQ(segment.nFirstIndex, c.first) << c.start;
        EXPECT_EQ(segment.nLastIndex, c.last) << c.start;
    }
    // Switched off: no segment is opened, an open one is dropped.
    Take(0);
    Send(1, {MakeBlock(1, 0, 1)});
    EXPECT_TRUE(recorder.IsOpen());
    recorder.SetAuto(false);
    EXPECT_FALSE(recorder.IsOpen());
    Send(2, {MakeBlock(1, 0, 1)});
    EXPECT_FALSE(recorder.IsOpen());
}

} // namespace
