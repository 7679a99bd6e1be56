// The link health counters and the frame capture of a manager, over fake links that
// let each test script what the drive answers.
#include "FakeLink.h"
#include "LinkCounters.h"
#include "TaskLog.h"

#include <gtest/gtest.h>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

// The slave address that every serial read in the capture test asks, and that the faked Modbus
// answers carry back.
constexpr uint8_t kSlave = 1;
// A second loopback sender, used for datagrams that must be charged to no task of kDrive and that
// get their own counters and capture entries.
constexpr uint32_t kOtherDrive = Loopback(9);

// Waits for the next request and answers it with what make gives for it.
template <typename Make> Bytes AnswerNext(CFakeManager& m, Make make, uint32_t sender = kDrive) {
    // An empty frame fails the expectation and is not answered, so make only ever sees a real
    // request; the frame is returned so a test can compare it with what the capture recorded.
    const Bytes frame = m.Link().NextFrame();
    EXPECT_FALSE(frame.empty());
    if (!frame.empty())
        m.Link().Answer(make(frame), sender);
    return frame;
}

Bytes OscilloPacket(uint32_t key) {
    tagEthernetOscilloBody block{1, 0, {}};
    Bytes packet{0, 0, 0x0A, 2};
    // The key goes in least significant byte first, so key 13 becomes 0D 00 00 00.
    for (int i = 0; i < 4; ++i)
        packet.push_back(static_cast<uint8_t>(key >> (8 * i)));
    packet.insert(packet.end(), {0, 0, 0, 0, 4 + 132, 0, 0, 0, 1, 0, 0, 0});
    // The body is appended as its in-memory bytes, so the packet follows the struct's layout on
    // this platform; dropping its last byte (as the gap test does) makes the packet one byte
    // short.
    const auto* raw = reinterpret_cast<const uint8_t*>(&block);
    packet.insert(packet.end(), raw, raw + sizeof block);
    return packet;
}

// Expected totals: task 1 sends 3 and task 2 sends 1 (the exception ends it at once); task 3 sends
// 2, and both time out. That makes 6 sent and 2 + 1 = 3 retries. Only the accepted answer and the
// exception give round-trip samples, so there are 2.
TEST(LinkHealthTest, EachOutcomeMovesItsOwnCounter) {
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserConnect());
    CDoneLog log;
    const auto counters = m->UserGetCounters(kDrive);

    // Three attempts: a broken checksum, a wrong word count, then a good answer; a
    // datagram from another drive in between is no answer and counts for nobody.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 1, 0, 2000, 3)));
    AnswerNext(m, [](const Bytes& f) {
        Bytes a = UdpAnswer(f, 0, {7});
        a[0] ^= 0xFF;
        return a;
    });
    AnswerNext(m, [](const Bytes& f) { return UdpAnswer(f, 0, {7, 8}); });
    // The third request is taken by hand so that two answers can be sent to it, the stranger's
    // first; only the one from kDrive completes the task.
    const Bytes third = m.Link().NextFrame();
    m.Link().Answer(UdpAnswer(third, 0, {7}), kOtherDrive);
    m.Link().Answer(UdpAnswer(third, 0, {7}), kDrive);
    ASSERT_TRUE(log.Wait(1));
    // A status byte of the drive, then silence until both attempts time out.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 2, 0, 2000, 3)));
    AnswerNext(m, [](const Bytes& f) { return UdpAnswer(f, 3, {0}); });
    // A 30 ms time-out with 2 attempts and no answer is what makes the two time-outs; result 100
    // is what the log is expected to show for it.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 3, 0, 30, 2)));
    ASSERT_TRUE(log.Wait(3));
    EXPECT_EQ(log.Done()[0].result, 0);
    EXPECT_EQ(log.Done()[1].result, 3);
    EXPECT_EQ(log.Done()[2].result, 100);
    // Both unanswered requests of task 3 are drained here; otherwise the AnswerNext for task 4
    // would get a stale task-3 frame.
    m.Link().NextFrame();
    m.Link().NextFrame();

    const tagLinkFigures f = counters->Snapshot();
    EXPECT_EQ(f.nSent, 6u);
    EXPECT_EQ(f.nRetries, 3u);
    EXPECT_EQ(f.nCrcErrors, 1u);
    EXPECT_EQ(f.nMismatches, 1u);
    EXPECT_EQ(f.nAccepted, 1u);
    EXPECT_EQ(f.nExceptions, 1u);
    EXPECT_EQ(f.nExceptionsByCode[3], 1u);
    EXPECT_EQ(f.nTimeouts, 2u);
    EXPECT_EQ(f.nRttSamples, 2u);
    EXPECT_GT(f.nRttP99Us, 0u);
    // Nothing was ever sent to the other drive, so its sent count stays 0 even though it sent a
    // datagram; the device list holds both addresses, kDrive first.
    EXPECT_EQ(m->UserGetCounters(kOtherDrive)->Snapshot().nSent, 0u);
    EXPECT_EQ(m->UserGetCountedDevices(), (std::vector<uint32_t>{kDrive, kOtherDrive}));

    // Reset clears the round-trip figures as well, and the same counters object keeps counting
    // afterwards.
    counters->Reset();
    const tagLinkFigures zero = counters->Snapshot();
    EXPECT_EQ(zero.nSent + zero.nAccepted + zero.nTimeouts + zero.nExceptions, 0u);
    EXPECT_EQ(zero.nRttSamples + zero.nRttLastUs + zero.nRttMeanUs + zero.nRttP50Us, 0u);
    // Counting goes on from the reset.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 4, 0, 2000, 1)));
    AnswerNext(m, [](const Bytes& f) { return UdpAnswer(f, 0, {1}); });
    ASSERT_TRUE(log.Wait(4));
    EXPECT_EQ(counters->Snapshot().nSent, 1u);
    EXPECT_EQ(counters->Snapshot().nAccepted, 1u);
    EXPECT_EQ(log.Done()[3].result, 0);
}

TEST(LinkHealthTest, CountingOffLeavesTheCountersStill) {
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserConnect());
    // With counting off, neither a completed task nor a stream packet may move any counter of
    // kDrive.
    m->UserSetCounting(false);
    CDoneLog log;
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 1, 0, 2000, 1)));
    AnswerNext(m, [](const Bytes& f) { return UdpAnswer(f, 0, {1}); });
    ASSERT_TRUE(log.Wait(1));
    m.Link().Oscillo(OscilloPacket(1), kDrive);
    const tagLinkFigures f = m->UserGetCounters(kDrive)->Snapshot();
    EXPECT_EQ(f.nSent + f.nAccepted + f.nStreamPackets, 0u);
}

TEST(LinkHealthTest, StreamGapsCountThePacketsDropped) {
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserConnect());
    // The set-up packet (key 0), then 1 to 12 with 3, 4 and 8 dropped on the way; a
    // cut packet is no stream packet; a new stream starting over at 0 loses nothing.
    for (uint32_t key : {0u, 1u, 2u, 5u, 6u, 7u, 9u, 10u, 11u, 12u})
        m.Link().Oscillo(OscilloPacket(key), kDrive);
    Bytes cut = OscilloPacket(13);
    cut.pop_back();
    m.Link().Oscillo(cut, kDrive);
    m.Link().Oscillo(OscilloPacket(0), kDrive);
    m.Link().Oscillo(OscilloPacket(1), kDrive);
    m.Link().Oscillo(OscilloPacket(40), kOtherDrive);
    m.Link().Oscillo(OscilloPacket(42), kOtherDrive);

    const tagLinkFigures f = m->UserGetCounters(kDrive)->Snapshot();
    EXPECT_EQ(f.nStreamPackets, 12u);
    EXPECT_EQ(f.nStreamLost, 3u);
    const tagLinkFigures other = m->UserGetCounters(kOtherDrive)->Snapshot();
    EXPECT_EQ(other.nStreamPackets, 2u);
    EXPECT_EQ(other.nStreamLost, 1u);
}

TEST(LinkHealthTest, RoundTripPercentilesComeFromTheirBuckets) {
    // The step us/7 + 1 grows the value by about a seventh each time, so a few hundred values
    // between 1 µs and 50 s are checked to lie within [floor of their bucket, floor of the next).
    for (uint64_t us = 1; us < 50'000'000; us += us / 7 + 1) {
        const int b = CLinkCounters::BucketOf(us);
        ASSERT_LE(CLinkCounters::BucketFloorUs(b), us) << us;
        ASSERT_GT(CLinkCounters::BucketFloorUs(b + 1), us) << us;
    }
    CLinkCounters c;
    for (int i = 0; i < 90; ++i)
        c.CountAnswer(0, 1000);
    for (int i = 0; i < 9; ++i)
        c.CountAnswer(0, 10'000);
    c.CountAnswer(2, 100'000);
    const tagLinkFigures f = c.Snapshot();
    EXPECT_EQ(f.nRttSamples, 100u);
    EXPECT_EQ(f.nRttLastUs, 100'000u);
    // The mean is (90·1000 + 9·10 000 + 100 000) / 100 = 280 000 / 100 = 2800 µs.
    EXPECT_EQ(f.nRttMeanUs, 2800u);
    EXPECT_EQ(f.nAccepted, 99u);
    EXPECT_EQ(f.nExceptionsByCode[2], 1u);
    // Each percentile is the upper edge of the quarter-octave bucket it falls in.
    EXPECT_GT(f.nRttP50Us, 1000u);
    EXPECT_LE(f.nRttP50Us, 1250u);
    EXPECT_GT(f.nRttP95Us, 10'000u);
    EXPECT_LE(f.nRttP95Us, 12'500u);
    EXPECT_EQ(f.nRttP99Us, f.nRttP95Us);
}

TEST(LinkHealthTest, CaptureKeepsTheLastFramesOnlyWhileOpen) {
    CFakeManager m(COMMU_TYPE_SERIAL);
    ASSERT_TRUE(m->UserConnect());
    CFrameCapture& capture = *m->UserGetFrameCapture();
    CDoneLog log;
    auto read = [&](uint32_t key, uint16_t timeout = 2000) {
        return Task(log, TASK_TYPE_ONCE, key, 0, timeout, 1, 3, 1, kSlave);
    };

    ASSERT_TRUE(m->UserAddTask(read(1)));
    AnswerNext(m, [](const Bytes&) { return ModbusReadAnswer(kSlave, {5}); });
    ASSERT_TRUE(log.Wait(1));
    // Before Open the capture records nothing, so the first read leaves it empty.
    EXPECT_TRUE(capture.Since(0).empty());

    // As the counts below bear out, the capture keeps four frames: the request, the received
    // bytes, task 3's request and its time-out.
    capture.Open(4);
    // A stray byte of another slave ahead of the answer is part of what was received.
    ASSERT_TRUE(m->UserAddTask(read(2)));
    Bytes answer = ModbusReadAnswer(kSlave, {0x1234});
    const Bytes request = AnswerNext(m, [&](const Bytes&) {
        return Bytes{0x07, 0x07};
    }); // dropped bytes
    m.Link().Answer(answer);
    ASSERT_TRUE(log.Wait(2));
    ASSERT_TRUE(m->UserAddTask(read(3, 30)));
    // Task 3's request is drained and never answered, so it times out after 30 ms and the capture
    // gets a time-out entry with no bytes.
    m.Link().NextFrame();
    ASSERT_TRUE(log.Wait(3));

    const std::vector<tagCapturedFrame> frames = capture.Since(0);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(frames[0].bSent);
    EXPECT_EQ(frames[0].bytes, request);
    EXPECT_EQ(frames[0].enVerdict, enFrameVerdict::Request);
    EXPECT_EQ(frames[0].nDevAddr, kSlave);
    Bytes received{0x07, 0x07};
    received.insert(received.end(), answer.begin(), answer.end());
    EXPECT_FALSE(frames[1].bSent);
    EXPECT_EQ(frames[1].bytes, received);
    EXPECT_EQ(frames[1].enVerdict, enFrameVerdict::Accepted);
    EXPECT_TRUE(frames[2].bSent);
    EXPECT_EQ(frames[3].enVerdict, enFrameVerdict::Timeout);
    EXPECT_TRUE(frames[3].bytes.empty());
    EXPECT_LE(frames[0].nTimeUs, frames[3].nTimeUs);

    // Full, the oldest go; a reader asks for what came after what it has.
    ASSERT_TRUE(m->UserAddTask(read(4)));
    AnswerNext(m, [](const Bytes&) { return ModbusException(kSlave, 3, 2); });
    ASSERT_TRUE(log.Wait(4));
    // Task 4 adds its request and an exception with code 2. Asked for frames after the last one
    // seen, the capture returns only those two, while the oldest two have been dropped to stay at
    // four.
    const std::vector<tagCapturedFrame> later = capture.Since(frames.back().nSeq);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1].enVerdict, enFrameVerdict::Exception);
    EXPECT_EQ(later[1].byResult, 2);
    const std::vector<tagCapturedFrame> kept = capture.Since(0);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.front().nSeq, frames[2].nSeq);

    // Closing discards what was kept as well as stopping capture.
    capture.Close();
    EXPECT_TRUE(capture.Since(0).empty());
}

TEST(LinkHealthTest, UdpCaptureShowsDatagramsThatAnswerNothing) {
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserConnect());
    CFrameCapture& capture = *m->UserGetFrameCapture();
    capture.Open();
    CDoneLog log;
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 1, 0, 2000, 1)));
    const Bytes request = m.Link().NextFrame();
    const Bytes stranger = UdpAnswer(request, 0, {1});
    // The stranger's datagram answers the request's bytes but comes from another drive, so it is
    // captured as Ignored with that sender's address; the broken copy from kDrive is captured as a
    // checksum error.
    m.Link().Answer(stranger, kOtherDrive);
    Bytes broken = UdpAnswer(request, 0, {1});
    broken[0] ^= 0x55;
    m.Link().Answer(broken, kDrive);
    ASSERT_TRUE(log.Wait(1));

    const std::vector<tagCapturedFrame> frames = capture.Since(0);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].nDevAddr, kOtherDrive);
    EXPECT_EQ(frames[1].enVerdict, enFrameVerdict::Ignored);
    EXPECT_EQ(frames[1].bytes, stranger);
    EXPECT_EQ(frames[2].enVerdict, enFrameVerdict::CrcError);
    EXPECT_EQ(frames[2].bytes, broken);
}

} // namespace
