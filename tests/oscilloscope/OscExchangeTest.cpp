/*
 * Tests that COscExchange walks each fake drive through its start and stop commands, one register
 * at a time, as OnTaskDone reports each completion. SetUp hands four fakes to the exchange and
 * takes four signals into the shared data store, so only three drives have channels. The tests
 * call Start, Stop, Abandon or RequestOwnSetup, feed completions by 1-based drive number and
 * register, and then check the registers each fake recorded. They also check the intake's running
 * state, the two hook counters and the segments the recorder closed.
 */
#include "OscFixture.h"

#include "OscExchange.h"
#include "OscRecorder.h"
#include "TrendState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A drive that records what it was asked to do.
class CFakeDrive : public IOscDrive {
public:
    // The table pointer is only returned by Signals, so every fake shares the fixture's signal
    // table.
    CFakeDrive(std::string model, bool ethernet, const tagSignalTable* table)
        : m_model(std::move(model)), m_ethernet(ethernet), m_table(table) {}

    bool IsEthernet() const override { return m_ethernet; }
    bool IsBusy() const override { return busy; }
    std::string Model() const override { return m_model; }
    const tagSignalTable* Signals() const override { return m_table; }
    // Word and block writes go into the same list, so the order of the whole command sequence can
    // be checked. Every single-word command must carry the value 1. Setting accept to false makes
    // the write report failure.
    bool WriteWord(uint32_t reg, uint16_t value) override {
        writes.push_back(reg);
        EXPECT_EQ(value, 1);
        return accept;
    }
    bool WriteBlock(uint32_t reg, const std::vector<uint16_t>& words) override {
        writes.push_back(reg);
        block = words;
        return accept;
    }
    // Fails the test unless the cyclic read uses a 1000 ms period and a count of 10.
    bool ReadCyclic(uint32_t reg, uint32_t periodMs, uint32_t count) override {
        EXPECT_EQ(periodMs, 1000u);
        EXPECT_EQ(count, 10u);
        cyclic.push_back(reg);
        return true;
    }
    bool StartPolling(const std::vector<uint32_t>& registers) override {
        polled = registers;
        return accept;
    }
    void StopPolling() override { polled.clear(); }

    // Tests set these public fields to make the fake refuse to start or reject writes, and read
    // the rest back.
    bool busy = false;
    bool accept = true;
    std::vector<uint32_t> writes;
    std::vector<uint16_t> block;
    std::vector<uint32_t> cyclic;
    std::vector<uint32_t> polled;

private:
    std::string m_model;
    bool m_ethernet;
    const tagSignalTable* m_table;
};

class OscExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drives are numbered from 1 in this order: vx410 is 1, serial is 2, vx7100 is 3 and idle
        // is 4.
        exchange.SetDrives({&vx410, &serial, &vx7100, &idle});
        // TakeSignal returns the new channel index, 0 to 3. The first two signals use drive
        // position 0 (vx410), then position 1 on the serial link, then position 2 (vx7100). Idle
        // gets no channel.
        ASSERT_EQ(data.TakeSignal(table, 0, MakeDrive(0)), 0);
        ASSERT_EQ(data.TakeSignal(table, 4, MakeDrive(0)), 1);
        ASSERT_EQ(data.TakeSignal(table, 2, MakeDrive(1, kOscLinkSerial)), 2);
        ASSERT_EQ(data.TakeSignal(table, 1, MakeDrive(2)), 3);
        // With automatic recording on, the intake opens a segment on the first stored block, which
        // Stop later closes.
        recorder.SetAuto(true);
        intake.SetRecorder(&recorder);
    }
    using Writes = std::vector<uint32_t>;

    tagSignalTable table = MakeSignalTable();
    COscData data;
    CTrendState trend;
    COscIntake intake{data, trend};
    std::vector<tagOscSegment> segments;
    COscRecorder recorder{[this](const tagOscSegment& s) { segments.push_back(s); }};
    int runningHooks = 0;
    int stoppedHooks = 0;
    // The first hook counts reports that a drive is running, the second counts the end of
    // acquisition.
    COscExchange exchange{
        data, intake, &recorder, {[this] { ++runningHooks; }, [this] { ++stoppedHooks; }}};
    CFakeDrive vx410{"VX410", true, &table};
    CFakeDrive serial{"VX310", false, &table};
    CFakeDrive vx7100{"VX7100", true, &table};
    CFakeDrive idle{"VX410", true, &table}; // no channels
};

TEST_F(OscExchangeTest, StartRunsTheExchangeUpToTheStartedCommand) {
    // Three drives start because idle has no channels.
    EXPECT_EQ(exchange.Start(), 3);
    EXPECT_EQ(vx410.writes, Writes{0x3200});
    EXPECT_EQ(vx7100.writes, Writes{0x3202});
    EXPECT_EQ(serial.polled, Writes{0x5013});
    EXPECT_TRUE(exchange.Running(2)); // polled drives run at once
    EXPECT_TRUE(intake.Running());
    EXPECT_TRUE(idle.writes.empty());

    // Each successful completion makes the exchange write that drive's next command.
    exchange.OnTaskDone(1, 0x3200, true);
    exchange.OnTaskDone(1, 0x3212, true);
    EXPECT_EQ(vx410.writes, (Writes{0x3200, 0x3212, 0x3400}));
    EXPECT_EQ(vx410.block, (std::vector<uint16_t>{1, 0, 0, 0, 2}));
    exchange.OnTaskDone(1, 0x3400, true);
    EXPECT_EQ(vx410.writes.back(), 0x3220u);
    exchange.OnTaskDone(1, 0x3220, true);
    EXPECT_TRUE(exchange.Running(1));
    EXPECT_EQ(runningHooks, 2);
    // Only vx7100 gets a cyclic read once it runs (see the end of this test).
    EXPECT_TRUE(vx410.cyclic.empty());

    // VX7100: its own registers, and its cyclic read once started.
    for (uint32_t reg : {0x3202, 0x3200, 0x3400, 0x4100})
        exchange.OnTaskDone(3, reg, true);
    EXPECT_EQ(vx7100.writes, (Writes{0x3202, 0x3200, 0x3400, 0x4100}));
    EXPECT_EQ(vx7100.block, (std::vector<uint16_t>{0, 4, 0, 0, 0}));
    EXPECT_EQ(vx7100.cyclic, Writes{2900});
}

TEST_F(OscExchangeTest, FailedCommandsAreWrittenAgainUnlessTheDriveIsBusy) {
    exchange.Start();
    // A failed completion writes the same register again.
    exchange.OnTaskDone(1, 0x3200, false);
    EXPECT_EQ(vx410.writes, (Writes{0x3200, 0x3200}));
    exchange.OnTaskDone(1, 0x3200, true);
    exchange.OnTaskDone(1, 0x3212, true);
    vx410.block.clear();
    exchange.OnTaskDone(1, 0x3400, false); // the block is built and written again
    EXPECT_EQ(vx410.writes.back(), 0x3400u);
    EXPECT_EQ(vx410.block.size(), 5u);
    vx410.busy = true;
    const size_t before = vx410.writes.size();
    // While the drive reports busy, a failure is not retried.
    exchange.OnTaskDone(1, 0x3400, false);
    EXPECT_EQ(vx410.writes.size(), before);
    // A busy drive is not started.
    vx7100.busy = true;
    vx7100.writes.clear();
    // vx410 and vx7100 are both busy now, so only the serial drive starts.
    EXPECT_EQ(exchange.Start(), 1);
    EXPECT_TRUE(vx7100.writes.empty());
}

TEST_F(OscExchangeTest, StoppingTheLastDriveEndsAcquisition) {
    // Completions of a drive that was not started move nothing.
    exchange.OnTaskDone(1, 0x3200, true);
    EXPECT_TRUE(vx410.writes.empty());
    exchange.Start();
    for (uint32_t reg : {0x3200, 0x3212, 0x3400, 0x3220})
        exchange.OnTaskDone(1, reg, true);
    for (uint32_t reg : {0x3202, 0x3200, 0x3400, 0x4100})
        exchange.OnTaskDone(3, reg, true);
    ASSERT_TRUE(exchange.Running(1));
    ASSERT_TRUE(exchange.Running(3));
    tagOscStreamDrive source{MakeDrive(0), &table};
    // Wire channels 1 and 2 with tags 0 and 4 match the rows taken into channels 0 and 1.
    const tagEthernetOscilloBody blocks[2] = {MakeBlock(1, 0, 5), MakeBlock(2, 4, 5)};
    for (uint32_t key = 1; key <= 3; ++key)
        intake.OnStreamPacket(source, 2, key, blocks);
    EXPECT_TRUE(data.Channel(0).bHasData);

    // Stop clears polling at once but only writes a stop command to each streaming drive.
    // Acquisition ends when the last of those commands completes.
    exchange.Stop();
    EXPECT_TRUE(serial.polled.empty());
    EXPECT_FALSE(exchange.Running(2));
    EXPECT_EQ(vx410.writes.back(), 0x3213u);
    EXPECT_EQ(vx7100.writes.back(), 0x3201u);
    exchange.OnTaskDone(1, 0x3213, true);
    EXPECT_TRUE(intake.Running());
    EXPECT_EQ(stoppedHooks, 0);
    exchange.OnTaskDone(3, 0x3201, true);
    EXPECT_FALSE(intake.Running());
    EXPECT_EQ(stoppedHooks, 1);
    // Ending acquisition clears the stored channel data.
    EXPECT_FALSE(data.Channel(0).bHasData);
    ASSERT_EQ(segments.size(), 1u); // the open recording segment, up to the last block
    EXPECT_EQ(segments[0].nStartKey, 1u);
    EXPECT_EQ(segments[0].nEndKey, 3u);
}

TEST_F(OscExchangeTest, AbandonedDrivesStopWithoutTheirAnswer) {
    exchange.Start();
    for (uint32_t reg : {0x3200, 0x3212, 0x3400, 0x3220})
        exchange.OnTaskDone(1, reg, true);
    exchange.Stop(); // the streaming drive never answers its stop
    ASSERT_TRUE(exchange.AnyRunning());
    // Abandon ends every running drive without waiting for its stop completion, and fires the
    // stopped hook once.
    exchange.Abandon();
    EXPECT_FALSE(exchange.AnyRunning());
    EXPECT_FALSE(intake.Running());
    EXPECT_EQ(stoppedHooks, 1);
    exchange.Abandon(); // nothing runs: no second end
    EXPECT_EQ(stoppedHooks, 1);
}

TEST_F(OscExchangeTest, ADrivesOwnSetupIsRequestedByModel) {
    // The command pair depends on the model. VX7100 and VX410 get two writes and switch the intake
    // to device-driven, while RTA180 gets a single write. A rejected write returns false and
    // clears device-driven, and a drive number beyond the list returns false.
    EXPECT_TRUE(exchange.RequestOwnSetup(3));
    EXPECT_EQ(vx7100.writes, (Writes{0x3202, 0x2004}));
    EXPECT_TRUE(intake.DeviceDriven());
    // 0x3202 is also VX7100's first command: its completion starts nothing here.
    exchange.OnTaskDone(3, 0x3202, true);
    EXPECT_EQ(vx7100.writes.size(), 2u);
    exchange.OnTaskDone(3, 0x2004, true);
    EXPECT_TRUE(intake.DeviceDriven());

    CFakeDrive rta180{"RTA180", true, &table};
    exchange.SetDrives({&vx410, &rta180});
    EXPECT_TRUE(exchange.RequestOwnSetup(2));
    EXPECT_EQ(rta180.writes, Writes{0x3214});
    EXPECT_TRUE(exchange.RequestOwnSetup(1));
    EXPECT_EQ(vx410.writes, (Writes{0x3202, 0x2004}));
    vx410.accept = false;
    EXPECT_FALSE(exchange.RequestOwnSetup(1));
    EXPECT_FALSE(intake.DeviceDriven());
    EXPECT_FALSE(exchange.RequestOwnSetup(5));
}

} // namespace
