// The link counters against the drive simulator's misbehaviour switches: one scripted
// transaction per case over a real pseudo-terminal or loopback UDP, and exactly the
// counters that case concerns move, by exactly the expected amount.
#include "CommuManage.h"
#include "Crc16.h"
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "SimProcess.h"
#include "TaskLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

constexpr int kComPort = 43;
// Device address for the UDP cases. The simulator serves its UDP drive at 127.0.0.2.
constexpr uint32_t kUdpDrive = Loopback(2);
constexpr uint32_t kP0006 = 6;          // VX410 P00.06 on the serial line, at most P00.03
constexpr uint32_t kModelCode = 0x2103; // read on either link

struct tagExpected {
    // Expected counters for the device under test. Mismatches are always expected to be 0 and are
    // checked separately.
    uint64_t sent, retries, accepted, timeouts, crc, exception3;
};

struct tagCase {
    const char* name;
    std::vector<std::string> switches; // for the drive under test
    bool udp;
    uint8_t function;
    uint32_t reg;
    uint16_t value; // written by function 6
    uint8_t attempts;
    uint16_t timeoutMs;
    // Compared with the logged result. In the table, 100 goes with the cases that count timeouts,
    // 101 with those that count CRC errors, and 3 with the exception case.
    uint8_t result;
    tagExpected expected;
};

class LinkHealthSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Written into the scratch settings before any manager is built.
        ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", m_settings.Path());
        // A unique pseudo-terminal path per run, passed to the simulator with --serial and mapped
        // to COM port 43 below.
        m_link = "/tmp/" + CSimProcess::Unique("zorsim-health-");
        m_settings.MapPort(kComPort, m_link);
        // The simulator listens on m_port, and Udp() builds the manager with m_port and m_port +
        // 1.
        m_port = FreeUdpPort();
    }
    void TearDown() override { m_sim.Stop(); }

    void StartSim(const std::vector<std::string>& switches) {
        std::vector<std::string> args = {
            "--program", ZOR_PROGRAM_FOLDER, "--serial", m_link,
            "--drive",   "1:VX410",          "--drive",  "2:RTA180",
            "--udp",     "127.0.0.2:VX410",  "--port",   std::to_string(m_port)};
        // The case's switches follow the fixed drive list, so they apply to that simulator run
        // only.
        args.insert(args.end(), switches.begin(), switches.end());
        ASSERT_TRUE(m_sim.Start(args)) << m_sim.Output();
    }
    std::unique_ptr<CCommuManage> Serial() {
        auto m = std::make_unique<CCommuManage>(tagSerialInfo{kComPort, 19200, 8, 1, 'n'});
        EXPECT_TRUE(m->UserConnect());
        return m;
    }
    std::unique_ptr<CCommuManage> Udp() {
        auto m = std::make_unique<CCommuManage>(m_port, static_cast<uint16_t>(m_port + 1));
        EXPECT_TRUE(m->UserConnect());
        return m;
    }

    CScratchSettings m_settings;
    CSimProcess m_sim;
    std::string m_link;
    uint16_t m_port = 0;
};

TEST_F(LinkHealthSimTest, EachMisbehaviourMovesItsCounterByExactlyItsAmount) {
    // With three attempts and bad CRCs, all three sends fail on CRC with two retries. Answers from
    // a wrong slave, address or key count as timeouts, not mismatches. The refused write is sent
    // once, and its exception code 3 brings no retry.
    const tagCase cases[] = {
        {"clean read", {}, false, 3, kP0006, 0, 3, 500, 0, {1, 0, 1, 0, 0, 0}},
        {"every answer with a bad CRC",
         {"--bad-crc", "1:1"},
         false,
         3,
         kP0006,
         0,
         3,
         500,
         101,
         {3, 2, 0, 0, 3, 0}},
        {"silent drive",
         {"--silent", "1:0-100000000"},
         false,
         3,
         kP0006,
         0,
         2,
         100,
         100,
         {2, 1, 0, 2, 0, 0}},
        {"answers from another slave",
         {"--wrong-address", "1:1"},
         false,
         3,
         kP0006,
         0,
         2,
         200,
         100,
         {2, 1, 0, 2, 0, 0}},
        {"late but in time",
         {"--late", "1:150"},
         false,
         3,
         kP0006,
         0,
         2,
         1000,
         0,
         {1, 0, 1, 0, 0, 0}},
        {"write beyond the limit", {}, false, 6, kP0006, 6000, 3, 500, 3, {1, 0, 0, 0, 0, 1}},
        {"UDP answers with a wrong key",
         {"--wrong-key", "127.0.0.2:1"},
         true,
         3,
         kModelCode,
         0,
         2,
         100,
         100,
         {2, 1, 0, 2, 0, 0}},
        {"UDP answers with a bad CRC",
         {"--bad-crc", "127.0.0.2:1"},
         true,
         3,
         kModelCode,
         0,
         2,
         300,
         101,
         {2, 1, 0, 0, 2, 0}},
        {"UDP answers from another address",
         {"--wrong-address", "127.0.0.2:1"},
         true,
         3,
         kModelCode,
         0,
         2,
         100,
         100,
         {2, 1, 0, 2, 0, 0}},
    };
    for (const tagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator is restarted for each case because the switches differ, and it is stopped
        // at the end of the loop.
        StartSim(c.switches);
        const std::unique_ptr<CCommuManage> m = c.udp ? Udp() : Serial();
        const uint32_t device = c.udp ? kUdpDrive : 1;
        CDoneLog log;
        // The capture is opened before the task is added, so every attempt and answer is recorded.
        m->UserGetFrameCapture()->Open();
        tagTaskItem task =
            Task(log, TASK_TYPE_ONCE, 1, 0, c.timeoutMs, c.attempts, c.function, 1, device);
        task.nRegAddr = c.reg;
        task.wData[0] = c.value;
        ASSERT_TRUE(m->UserAddTask(task));
        ASSERT_TRUE(log.Wait(1));
        EXPECT_EQ(log.Done()[0].result, c.result);
        // The capture holds each attempt and what came back, as the drive sent it.
        const std::vector<tagCapturedFrame> frames = m->UserGetFrameCapture()->Since(0);
        // Requires at least twice as many frames as sends, then counts the sent frames exactly.
        ASSERT_GE(frames.size(), 2u * (c.expected.sent));
        EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                                [](const tagCapturedFrame& f) { return f.bSent; }),
                  static_cast<long>(c.expected.sent));
        if (!c.udp && c.result == 0) {
            // In a clean serial read, the capture holds the request first and the answer second.
            const tagCapturedFrame& answer = frames[1];
            // Seven bytes: slave, function, byte count, two data bytes and two CRC bytes for one
            // register.
            ASSERT_EQ(answer.bytes.size(), 7u);
            EXPECT_EQ(Crc16Modbus(answer.bytes), 0); // a frame with its CRC checks to 0
            EXPECT_EQ(answer.bytes[0], 1);
            EXPECT_EQ(answer.bytes[1], 3);
            // The register value arrives high byte first and must equal the word logged for the
            // task.
            EXPECT_EQ(uint16_t(answer.bytes[3] << 8 | answer.bytes[4]), log.Done()[0].words.at(0));
        }
        // A neighbour on the same serial line answers as usual, on its own counters.
        if (!c.udp) {
            tagTaskItem other = Task(log, TASK_TYPE_ONCE, 2, 0, 500, 1, 3, 1, 2);
            other.nRegAddr = kModelCode;
            ASSERT_TRUE(m->UserAddTask(other));
            ASSERT_TRUE(log.Wait(2));
            // Slave 2 shows one send and one accept whatever switches slave 1 ran under, so
            // counters are kept per device.
            const tagLinkFigures n = m->UserGetCounters(2)->Snapshot();
            EXPECT_EQ(n.nSent, 1u);
            EXPECT_EQ(n.nAccepted, 1u);
        }

        const tagLinkFigures f = m->UserGetCounters(device)->Snapshot();
        const tagExpected& e = c.expected;
        EXPECT_EQ(f.nSent, e.sent);
        EXPECT_EQ(f.nRetries, e.retries);
        EXPECT_EQ(f.nAccepted, e.accepted);
        EXPECT_EQ(f.nTimeouts, e.timeouts);
        EXPECT_EQ(f.nCrcErrors, e.crc);
        EXPECT_EQ(f.nMismatches, 0u);
        EXPECT_EQ(f.nExceptionsByCode[3], e.exception3);
        EXPECT_EQ(f.nExceptions, e.exception3);
        // RTT samples are taken for accepted answers and exception answers, not for timeouts or
        // CRC failures.
        EXPECT_EQ(f.nRttSamples, e.accepted + e.exception3);
        // Only the late case checks timing: at least 150 000 µs, matching the 150 in its --late
        // switch.
        if (c.switches.size() == 2 && c.switches[0] == "--late") {
            EXPECT_GE(f.nRttLastUs, 150'000u);
            EXPECT_GE(f.nRttP50Us, 150'000u);
        }
        m->UserDisconnect();
        // The simulator must exit with status 0 before the next case starts it again.
        EXPECT_EQ(m_sim.Stop(), 0) << m_sim.Output();
    }
}

// Two drives polled on one line while another thread reads the counters and the
// capture, and the capture opens and closes: every send ends in exactly one outcome.
TEST_F(LinkHealthSimTest, CountersStayConsistentWhileTwoDrivesPoll) {
    StartSim({});
    const std::unique_ptr<CCommuManage> m = Serial();
    CDoneLog log;
    for (uint32_t slave : {1u, 2u}) {
        // Each slave gets its own cyclic read of the model code, with IDs 11 and 12.
        tagTaskItem poll = Task(log, TASK_TYPE_CYCLE, 10 + slave, 1, 500, 2, 3, 1, slave);
        poll.nRegAddr = kModelCode;
        ASSERT_TRUE(m->UserAddTask(poll));
    }
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> captured{0};
    std::thread reader([&] {
        // Indexed by slave number, so entry 0 is unused.
        uint64_t lastSent[3] = {0, 0, 0};
        while (!stop) {
            for (uint32_t slave : {1u, 2u}) {
                const uint64_t sent = m->UserGetCounters(slave)->Snapshot().nSent;
                // A slave's send count must never drop between snapshots.
                EXPECT_GE(sent, lastSent[slave]);
                lastSent[slave] = sent;
            }
            // Reads the capture whether it is open or closed at that moment. The only check is
            // that the total ends above zero.
            captured += m->UserGetFrameCapture()->Since(0).size();
            std::this_thread::sleep_for(1ms);
        }
    });
    // Ten rounds of opening the capture with 64 for 50 ms, then closing it for 20 ms, while both
    // slaves poll.
    for (int i = 0; i < 10; ++i) {
        m->UserGetFrameCapture()->Open(64);
        std::this_thread::sleep_for(50ms);
        m->UserGetFrameCapture()->Close();
        std::this_thread::sleep_for(20ms);
    }
    stop = true;
    reader.join();
    // Disconnects before the final snapshots, so no sends are added after they are read.
    m->UserDisconnect();

    EXPECT_GT(captured.load(), 0u);
    for (uint32_t slave : {1u, 2u}) {
        const tagLinkFigures f = m->UserGetCounters(slave)->Snapshot();
        const uint64_t outcomes =
            f.nAccepted + f.nTimeouts + f.nCrcErrors + f.nMismatches + f.nExceptions;
        EXPECT_GT(f.nAccepted, 10u) << slave;
        // The last request may still have been in flight at the disconnect.
        EXPECT_LE(outcomes, f.nSent) << slave;
        // Together with the check above, this allows at most one send without an outcome.
        EXPECT_GE(outcomes + 1, f.nSent) << slave;
        EXPECT_EQ(f.nRttSamples, f.nAccepted + f.nExceptions) << slave;
    }
}

} // namespace
