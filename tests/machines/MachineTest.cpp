// The machine object's rules against managers over fake links: tasks it queues, the
// answer, link-check and upload handlers, reconnect and record decisions. The clock
// stands still, so the managers never time a task out on their own; answers are
// handed to the callbacks as the manager's worker would.
#include "Machine.h"
#include "CommuManage.h"
#include "ConverterFile.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ManualClock.h"
#include "ModelRegistry.h"
#include "PollPlan.h"
#include "SettingStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <future>
#include <iterator>

namespace {

using machinetest::CFakeProvider;
using machinetest::CMessageLog;

// The fixed time the manual clock starts at. Its 10:00:00 shows in the state texts, and records
// count milliseconds since midnight from it: 10 h × 3,600,000 = 36,000,000, as the fault record
// below holds.
constexpr tagLocalTime kMorning{2026, 3, 10, 10, 0, 0, 0, 2};
// Serial address of the drive under test. On a serial link it is also the device address under
// which the manager counts the drive's tasks, so task queries may pass kSlave in place of
// DeviceAddress().
constexpr uint32_t kSlave = 1;
// Port 1 at 9600 baud, 8 data bits, 1 stop bit and no parity, in the order the reconnect cases
// copy into nSerialPort, nBaudRate, nDataBits, nStopBits and cParity. Connecting again with other
// values makes the machine give back its manager and ask for a new one.
constexpr tagSerialInfo kCom1{1, 9600, 8, 1, 'n'};

// Drives one CMachine at a time without sockets. The fake provider hands out managers, answers are
// pushed straight into the static callbacks, and the manual clock decides every time-based pass,
// so each check gives the same result on every run.
class MachineTest : public ::testing::Test {
protected:
    // The models, the clock source and the manager provider are all in place before any Make,
    // because the machine object uses them when it is built and when it connects.
    void SetUp() override {
        machinetest::LoadModels({"VX410", "VX7100", "RTA180", "eVARG", "VX620DCDC"});
        CLocalClock::SetSource(&m_clock);
        CMachine::SetManagerProvider(&m_provider);
    }
    // The machine goes first so that it gives its manager back and stops writing the file while
    // both hooks still exist. The file is closed only once its writer is gone, and the
    // process-wide hooks are cleared last so the next case starts from none.
    void TearDown() override {
        m_machine.reset();
        m_file.Close();
        CMachine::SetManagerProvider(nullptr);
        CLocalClock::SetSource(nullptr);
    }

    // Every call opens the drive file under the same key "drive1", so all machines made in one
    // case share a folder and its day files. Callers must reset m_machine and close m_file first,
    // as the loops do. linkType 3 is serial and 1 is Ethernet.
    CMachine& Make(const std::string& model, int linkType = 3) {
        tagConverterInfo info;
        info.strMachineType = model;
        info.strKey = "drive1";
        info.nLinkType = linkType;
        info.nSerialAddress = kSlave;
        // Loopback(2) becomes the Ethernet device address; it only counts when the machine
        // connects over Ethernet.
        info.nEthernetAddress = static_cast<int32_t>(linktest::Loopback(2));
        EXPECT_EQ(m_file.Open(m_settings.Folder().string(), &info), FILE_SUCCESS);
        // The setup passes the message log, so every message the object posts lands in m_log for
        // the counts below.
        m_machine =
            std::make_unique<CMachine>(info, &m_file, tagMachineSetup{&m_log, nullptr, false});
        return *m_machine;
    }

    // Hands an answer to a callback as the manager's worker does.
    void Answer(PFN_TASK_CALLBACK callback, uint32_t key, uint8_t func, uint32_t reg,
                std::vector<uint16_t> words, uint8_t result = RESULT_ACCEPTED) {
        // The machine pointer is the callback's context, the same value the manager's worker
        // passes. The count comes from words.size(), so an empty vector stands for an answer with
        // no data. The link type is always given as serial, even for machines on Ethernet.
        callback(m_machine.get(), key, m_machine->DeviceAddress(), func, reg,
                 static_cast<uint32_t>(words.size()), words.data(), 0, COMMU_TYPE_SERIAL,
                 COMMU_STATE_CONNECTED, result);
    }
    // The result defaults to 0 here but to RESULT_ACCEPTED in Answer. Polling runs, one-shot reads
    // and the fault watch all reach SFunCallback_Answer through this helper.
    void Read(uint32_t key, uint32_t reg, std::vector<uint16_t> words, uint8_t result = 0) {
        Answer(&CMachine::SFunCallback_Answer, key, FUNC_READ_REGISTERS, reg, std::move(words),
               result);
    }
    // Counts the tasks of one queue type under this machine's device address on its current
    // manager. Manager() is dereferenced, so call this only after a successful connect.
    int Tasks(int queue) const {
        return m_machine->Manager()->UserGetTaskNum(queue, m_machine->DeviceAddress());
    }
    // The Find result is dereferenced without a check, so only models loaded in SetUp may be
    // named.
    const tagStatusTable& Status(const std::string& model) const {
        return *CModelRegistry::Instance().Find(model, "")->status;
    }

    // Time moves only through Set and AdvanceMs, so limits such as the one-second save gap can be
    // stepped to the exact millisecond.
    CManualClock m_clock{kMorning};
    machinetest::CTestSettings m_settings;
    // Counts the managers it creates and destroys, and can refuse the next request through
    // refuseNext.
    CFakeProvider m_provider;
    CMessageLog m_log;
    // Declared before m_machine, so even without TearDown the machine is destroyed before the file
    // it writes.
    CConverterFile m_file;
    std::unique_ptr<CMachine> m_machine;
};

TEST_F(MachineTest, ConnectQueuesLinkCheckPollingFaultWatchAndStartUpRead) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    // Each run with a positive period becomes one sorted cyclic task and runs with period 0 add
    // none. The expected total is that number plus one for the fault watch.
    size_t polled = 0;
    for (const tagPollRun& run : CPollPlan::RunParameterRuns(Status("VX410"), kLinkSerial))
        polled += run.nPeriod > 0;
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE), 1);                                   // link check
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE_SORTED), static_cast<int>(polled) + 1); // + fault watch
    EXPECT_EQ(Tasks(TASK_TYPE_ONCE), 3); // start-up register, two identification registers
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE), 0u);

    // Other settings: the old manager is given back before the new one is asked for.
    ASSERT_TRUE(machine.ConnectSerial({2, 19200, 8, 1, 'e'}));
    // Port 2 with other settings: the first manager is destroyed before the second is created.
    // After two creations one destruction is counted, and port 1 has no link left in the provider.
    EXPECT_EQ(m_provider.Destroyed(), 1);
    EXPECT_EQ(m_provider.Created(), 2);
    EXPECT_EQ(m_provider.Link(1), nullptr);
}

TEST_F(MachineTest, LinkHealthIsTheDrivesEntryOnItsLinkAndOutlivesTheLink) {
    CMachine& machine = Make("VX410");
    // No link has been opened yet, so there are no counters to hand out.
    EXPECT_EQ(machine.LinkCounters(), nullptr);
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    CCommuManage* manager = machine.Manager();
    const auto counters = machine.LinkCounters();
    // The counters are the manager's entry for the drive's own address. Address kSlave + 1 on the
    // same link has a different entry.
    EXPECT_EQ(counters, manager->UserGetCounters(kSlave));
    EXPECT_NE(counters, manager->UserGetCounters(kSlave + 1));
    EXPECT_EQ(machine.LinkCapture(), manager->UserGetFrameCapture());

    machine.Disconnect();
    // Disconnect leaves the same counters in place, so a view of the link's health keeps its last
    // numbers after the link is gone.
    EXPECT_EQ(machine.LinkCounters(), counters);
    ASSERT_TRUE(machine.ConnectSerial({2, 19200, 8, 1, 'e'}));
    // Port 2 brings a new manager, and the machine moves to that manager's entry for kSlave.
    EXPECT_NE(machine.LinkCounters(), counters);
    EXPECT_EQ(machine.LinkCounters(), machine.Manager()->UserGetCounters(kSlave));
}

TEST_F(MachineTest, FailedConnectLosesTheDriveAndQueuesNothing) {
    CMachine& machine = Make("VX410");
    // The provider refuses the next manager, so ConnectSerial fails before any task can be queued.
    m_provider.refuseNext = true;
    EXPECT_FALSE(machine.ConnectSerial(kCom1));
    EXPECT_EQ(machine.GetConnectState(), kMachineLost);
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, kNoticeOpenFailed), 1u);
    EXPECT_EQ(m_log.Count(WM_MACHINE_LINK_STATE, kMachineLost), 1u);
    // With no link, every request that needs the link is refused.
    EXPECT_FALSE(machine.ReadRegisters(3, 0, 1));
    EXPECT_FALSE(machine.WriteParameter(3, 1));
    EXPECT_FALSE(machine.ReadAllParameters());
    // A count of 0 succeeds because nothing has to be queued, so the missing link does not matter.
    EXPECT_TRUE(machine.ReadRegisters(3, 0, 0)); // count 0 asks for nothing
}

TEST_F(MachineTest, PollingAnswerConnectsAndStoresMonitoredValues) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    // The first run of the serial polling plan. Its key and register are what the manager would
    // hand back with the answer.
    const tagPollRun run = CPollPlan::RunParameterRuns(Status("VX410"), kLinkSerial).front();
    std::vector<uint16_t> words(run.nCount, 0);
    words[0] = 5000;   // output frequency, scale 100
    words[6] = 0xFFF6; // output torque, scale -10
    Read(run.nKey, run.nRegister, words);
    // The first polling answer moves the drive from opened to connected. That posts one link-state
    // change and one link-up notice.
    EXPECT_EQ(machine.GetConnectState(), kMachineConnected);
    EXPECT_EQ(m_log.Count(WM_MACHINE_LINK_STATE, kMachineConnected), 1u);
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, kNoticeLinkUp), 1u);
    // The stored message names the answered range as (count << 16) + first register; for example,
    // 8 words from register 100 give 524,388.
    EXPECT_EQ(m_log.Count(WM_MACHINE_POLL_STORED,
                          static_cast<intptr_t>((run.nCount << 16) + run.nRegister)),
              1u);
    // 5000 at scale 100 shows as 50.00. 0xFFF6 read as a signed 16-bit word is −10, which shows as
    // −1.0 under its scale −10.
    EXPECT_EQ(machine.StatusText(0), "50.00");
    EXPECT_EQ(machine.StatusText(6), "-1.0");
    // The time comes from the manual clock, which has not moved since the start.
    EXPECT_EQ(machine.GetStateText(), "Connected at 10:00:00");
    // The same state again posts nothing.
    Read(run.nKey, run.nRegister, words);
    EXPECT_EQ(m_log.Count(WM_MACHINE_LINK_STATE, kMachineConnected), 1u);
    EXPECT_EQ(m_log.Count(WM_MACHINE_LINK_STATE), 2u); // opened, then connected
}

TEST_F(MachineTest, RefusedWriteRestoresTheValueAndIsReported) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    // Reads one register at 3, so P00.03 holds 50 before the write.
    Read(MachineTaskKey(1, 1, 3), 3, {50});
    ASSERT_EQ(machine.Data().ParameterValue(0, 3), 50);
    ASSERT_TRUE(machine.WriteParameter(3, 70));
    // The new value shows at once, before the drive has answered.
    EXPECT_EQ(machine.Data().ParameterValue(0, 3), 70);
    // Refusal code 3 on the write puts back the 50 last read and posts one notice. Register 3 and
    // code 3 are both 3, which gives (3 << 16) + 3.
    Answer(&CMachine::SFunCallback_Answer, MachineTaskKey(0, 1, 3), FUNC_WRITE_REGISTER, 3, {70},
           3);
    EXPECT_EQ(machine.Data().ParameterValue(0, 3), 50);
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, (3 << 16) + 3), 1u);

    ASSERT_TRUE(machine.WriteParameter(3, 60));
    // An accepted write keeps the written value 60.
    Answer(&CMachine::SFunCallback_Answer, MachineTaskKey(0, 1, 3), FUNC_WRITE_REGISTER, 3, {60});
    EXPECT_EQ(machine.Data().ParameterValue(0, 3), 60);
}

TEST_F(MachineTest, GenericWriteCompletionIsPosted) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    const uint16_t values[2] = {1, 2};
    EXPECT_TRUE(machine.WriteRegisters(0x1000, 2, values, FUNC_WRITE_REGISTERS));
    // A count of 0 or a missing value array is refused before anything is queued.
    EXPECT_FALSE(machine.WriteRegisters(0x1000, 0, values, FUNC_WRITE_REGISTERS));
    EXPECT_FALSE(machine.WriteRegisters(0x1000, 2, nullptr, FUNC_WRITE_REGISTERS));
    // Result 0 posts only the completion. Result 2 also posts a notice. Both carry (0x1000 << 16)
    // + result, which gives 0x10000000 and 0x10000002.
    Answer(&CMachine::SFunCallback_WriteDone, 0x00011000, FUNC_WRITE_REGISTERS, 0x1000, {}, 0);
    Answer(&CMachine::SFunCallback_WriteDone, 0x00011000, FUNC_WRITE_REGISTERS, 0x1000, {}, 2);
    EXPECT_EQ(m_log.Count(WM_MACHINE_WRITE_DONE, 0x10000000), 1u);
    EXPECT_EQ(m_log.Count(WM_MACHINE_WRITE_DONE, 0x10000002), 1u);
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, 0x10000002), 1u);
}

TEST_F(MachineTest, FaultCodeIsReportedOnceAndRecordedWithItsParameters) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    const uint32_t faultReg = 900; // P09.00
    // The fault watch reads the single register 900, P09.00; the 3 in the key routes the answer to
    // the fault handling.
    const uint32_t watchKey = MachineTaskKey(3, 1, faultReg);
    // 0 means no fault. Reading 12 twice is still one fault, so only its first reading posts a
    // notice.
    Read(watchKey, faultReg, {0});
    Read(watchKey, faultReg, {12});
    Read(watchKey, faultReg, {12});
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, (12 << 16) + kNoticeFaultLow), 1u);
    EXPECT_EQ(machine.PendingFault(), 12);
    // The new fault queues one more one-shot read, for its fault parameters, next to the three
    // queued at connect.
    EXPECT_EQ(Tasks(TASK_TYPE_ONCE), 4); // start-up, identification, fault-record parameters

    // The fault parameters come back from 903. The record holds the time of day in ms (10 h =
    // 36,000,000), then code 12, then the seven words in nValue[2] to nValue[8]: nine values in
    // all.
    Read(kFaultRecordKeyBase, 903, {1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(m_file.GetFaultCount(), 1);
    const tagValueInfo* record = m_file.GetFault(0);
    EXPECT_EQ(record->nValue[0], 36'000'000);
    EXPECT_EQ(record->nValue[1], 12);
    EXPECT_EQ(record->nValue[2], 1);
    EXPECT_EQ(record->nValue[8], 7);
    EXPECT_EQ(record->nValueNum, 9);
    EXPECT_EQ(m_log.Count(WM_MACHINE_FAULT_RECORD, 0), 1u);

    // A reading of 0 clears the pending fault, so the same code afterwards counts as new and posts
    // a second notice.
    Read(watchKey, faultReg, {0}); // reset: the next fault is new again
    Read(watchKey, faultReg, {12});
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, (12 << 16) + kNoticeFaultLow), 2u);
}

TEST_F(MachineTest, AccessRefusedOnTheFaultRegisterIsRecordedAsUnknown) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    Read(MachineTaskKey(1, 1, 3), 3, {50});
    ASSERT_TRUE(machine.Data().IsRead(0, 3));
    // A refusal with code 7 on a parameter read marks P00.03, read just before, as not read again,
    // and makes no fault record.
    Read(MachineTaskKey(1, 1, 4), 4, {}, 7); // VX410 refuses with 7
    EXPECT_FALSE(machine.Data().IsRead(0, 3));
    EXPECT_EQ(m_file.GetFaultCount(), 0);
    Read(MachineTaskKey(3, 1, 900), 900, {}, 7);
    ASSERT_EQ(m_file.GetFaultCount(), 1);
    EXPECT_EQ(m_file.GetFault(0)->strValue[0], "????");
    EXPECT_EQ(m_log.Count(WM_MACHINE_FAULT_RECORD, 1), 1u);
}

TEST_F(MachineTest, UploadStoresBlocksAndStopsOnATimeOut) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    ASSERT_TRUE(machine.ReadAllParameters());
    // Each block packs its first register in the high 16 bits and its word count in the low 16
    // bits; for example, 0x00030005 is five words from register 3. TransferKey takes the count
    // first, then the register.
    const std::vector<uint32_t> blocks = machine.ReadBlocks();
    ASSERT_GT(blocks.size(), 2u);
    // Every block counts as pending until it is answered or the upload stops.
    EXPECT_EQ(machine.PendingCount(), blocks.size());

    const uint32_t first = blocks[0] >> 16;
    const uint32_t count = blocks[0] & 0xFFFF;
    std::vector<uint16_t> words(count, 42);
    Answer(&CMachine::SFunCallback_Upload, TransferKey(count, first), FUNC_READ_REGISTERS, first,
           words);
    EXPECT_EQ(m_log.Count(WM_MACHINE_UPLOAD_BLOCK), 1u);
    EXPECT_EQ(machine.PendingCount(), blocks.size() - 1);
    // The record thread writes the answered groups into the drive file when the
    // upload ends, here on a time-out.
    EXPECT_FALSE(machine.SaveConfigPass());
    // While blocks are still outstanding nothing is written, so no save message has been posted
    // yet.
    EXPECT_EQ(m_log.Count(WM_MACHINE_CONFIG_SAVED), 0u);

    const uint32_t second = blocks[1] >> 16;
    // RESULT_NO_ANSWER on the second block ends the upload. The remaining blocks are dropped, one
    // stop message is posted, and the drive, with no other user on its link, is lost.
    Answer(&CMachine::SFunCallback_Upload, TransferKey(blocks[1] & 0xFFFF, second),
           FUNC_READ_REGISTERS, second, std::vector<uint16_t>(blocks[1] & 0xFFFF),
           RESULT_NO_ANSWER);
    EXPECT_EQ(m_log.Count(WM_MACHINE_UPLOAD_STOPPED), 1u);
    EXPECT_EQ(machine.PendingCount(), 0u);
    EXPECT_EQ(machine.GetConnectState(), kMachineLost); // alone on its link
    // After the stop, the next save pass writes the answered first block exactly once. The 42
    // shows in P00.00 because that block covers it.
    EXPECT_TRUE(machine.SaveConfigPass());
    EXPECT_FALSE(machine.SaveConfigPass());
    EXPECT_EQ(m_log.Count(WM_MACHINE_CONFIG_SAVED), 1u);
    EXPECT_EQ(m_file.GetConfig(0, 0), 42);
}

TEST_F(MachineTest, LinkCheckLosesAndRestoresTheDrive) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    tagConverterInfo other;
    other.strMachineType = "VX410";
    other.nSerialAddress = 2;
    // A second drive at address 2 on the same port, with no file and no log. It shares the line so
    // the loss below can be checked drive by drive.
    CMachine neighbour(other, nullptr, tagMachineSetup{nullptr, nullptr, false});
    ASSERT_TRUE(neighbour.ConnectSerial(kCom1));
    const auto suspended = [&](const CMachine& m) {
        return m.Manager()->UserGetTaskNum(TASK_TYPE_CYCLE_SORTED, m.DeviceAddress(),
                                           TASK_STATE_SUSPENDED);
    };
    // Result 100 on the link check loses the drive. Result 101 below keeps it lost.
    Answer(&CMachine::SFunCallback_LinkCheck, kLinkCheckKey, FUNC_READ_REGISTERS, 0, {0}, 100);
    EXPECT_EQ(machine.GetConnectState(), kMachineLost);
    // Only the lost drive's polling stops; its neighbour on the line goes on.
    EXPECT_EQ(suspended(machine), Tasks(TASK_TYPE_CYCLE_SORTED));
    EXPECT_EQ(suspended(neighbour), 0);
    // The clock has not moved, so the loss carries the start time.
    EXPECT_EQ(machine.GetStateText(), "Disconnected at 10:00:00");
    Answer(&CMachine::SFunCallback_LinkCheck, kLinkCheckKey, FUNC_READ_REGISTERS, 0, {0}, 101);
    EXPECT_EQ(machine.GetConnectState(), kMachineLost);
    m_clock.AdvanceMs(5000);
    // An answer, here with code 2, brings the drive back. Its polling resumes and the text shows
    // the clock 5,000 ms on: 10:00:05.
    Answer(&CMachine::SFunCallback_LinkCheck, kLinkCheckKey, FUNC_READ_REGISTERS, 0, {0}, 2);
    EXPECT_EQ(machine.GetConnectState(), kMachineConnected);
    EXPECT_EQ(suspended(machine), 0);
    EXPECT_EQ(machine.GetStateText(), "Connected at 10:00:05");
    // The drive had never been connected before, so this first return posts the one link-up
    // notice.
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, kNoticeLinkUp), 1u);
}

TEST_F(MachineTest, EveryWayBackFromALossResumesThePolling) {
    // A lost drive comes back through the link check, a read or write answer, or an
    // answered block of an upload; each must resume what the loss suspended.
    struct tagWay {
        const char* name;
        PFN_TASK_CALLBACK callback;
        uint32_t key;
        uint8_t func;
        uint32_t reg;
    };
    const tagWay ways[] = {
        {"link check", &CMachine::SFunCallback_LinkCheck, kLinkCheckKey, FUNC_READ_REGISTERS, 0},
        {"read", &CMachine::SFunCallback_Answer, MachineTaskKey(1, 1, 3), FUNC_READ_REGISTERS, 3},
        {"upload block", &CMachine::SFunCallback_Upload, TransferKey(1, 3), FUNC_READ_REGISTERS, 3},
        {"download write", &CMachine::SFunCallback_Upload, TransferKey(1, 3), FUNC_WRITE_REGISTER,
         3},
    };
    // Each way starts from a fresh machine, so one way's return cannot stand in for the next.
    for (const tagWay& way : ways) {
        m_machine.reset();
        m_file.Close();
        CMachine& machine = Make("VX410");
        ASSERT_TRUE(machine.ConnectSerial(kCom1));
        const int polled = Tasks(TASK_TYPE_CYCLE_SORTED);
        // RESULT_NO_ANSWER on the link check suspends every sorted cyclic task of the drive, as
        // the count check requires.
        Answer(&CMachine::SFunCallback_LinkCheck, kLinkCheckKey, FUNC_READ_REGISTERS, 0, {0},
               RESULT_NO_ANSWER);
        ASSERT_EQ(machine.GetConnectState(), kMachineLost);
        ASSERT_EQ(
            machine.Manager()->UserGetTaskNum(TASK_TYPE_CYCLE_SORTED, kSlave, TASK_STATE_SUSPENDED),
            polled);
        // A plain answer with the default accepted result, sent through the way's own handler and
        // key.
        Answer(way.callback, way.key, way.func, way.reg, {50});
        EXPECT_EQ(machine.GetConnectState(), kMachineConnected) << way.name;
        EXPECT_EQ(
            machine.Manager()->UserGetTaskNum(TASK_TYPE_CYCLE_SORTED, kSlave, TASK_STATE_SUSPENDED),
            0)
            << way.name;
    }
}

TEST_F(MachineTest, ReconnectToAnotherDriveKeepsTheFirstAnswer) {
    CMachine& machine = Make("VX410");
    tagConverterInfo info;
    info.strMachineType = "VX410";
    info.nLinkType = 3;
    info.nSerialPort = kCom1.nPort;
    info.nSerialAddress = kSlave;
    info.nBaudRate = kCom1.nBaudRate;
    info.nDataBits = kCom1.nDataBits;
    info.nStopBits = kCom1.nStopBits;
    info.cParity = kCom1.cParity;
    // Reconnect before any connect opens the link from the info. The drive stays reopened until
    // its first answer.
    ASSERT_TRUE(machine.Reconnect(info));
    EXPECT_EQ(machine.GetConnectState(), kMachineReopened);
    Read(MachineTaskKey(1, 1, 3), 3, {50});
    ASSERT_EQ(machine.GetConnectState(), kMachineConnected);

    // P07.07, the register the machine object reads first on a new link.
    const int32_t startUp = CModelRegistry::Instance().MachineListRecord("VX410")->values[1];
    // First another slave, 7, on the same line, then Ethernet. Address 0 on the Ethernet pass
    // leaves the serial address at kSlave.
    for (const auto& [linkType, address] : {std::pair{3, 7}, std::pair{1, 0}}) {
        info.nSerialAddress = address ? address : kSlave;
        info.nLinkType = linkType;
        info.nEthernetAddress = static_cast<int32_t>(linktest::Loopback(3));
        info.nEthernetPort1 = 6000;
        info.nEthernetPort2 = 6001;
        ASSERT_TRUE(machine.Reconnect(info));
        EXPECT_EQ(machine.GetConnectState(), kMachineReopened) << linkType;
        // On Ethernet the first read goes to the register in values[0], on serial to the one in
        // values[1]. Either answer lands in P07.07.
        const uint32_t reg = static_cast<uint32_t>(
            linkType == 1 ? CModelRegistry::Instance().MachineListRecord("VX410")->values[0]
                          : startUp);
        // Each reconnect forgets P07.07, so the value read afterwards belongs to the new drive.
        EXPECT_FALSE(machine.Data().IsRead(7, 7));
        Read(MachineTaskKey(1, 1, reg), reg, {0x0123});
        EXPECT_EQ(machine.GetConnectState(), kMachineConnected) << linkType;
        EXPECT_TRUE(machine.Data().IsRead(7, 7)) << linkType;
        EXPECT_EQ(machine.Data().ParameterValue(7, 7), 0x0123) << linkType;
    }
}

TEST_F(MachineTest, ReconnectProbesFollowTheLinkUsersAndTheSettings) {
    CMachine& machine = Make("VX410");
    // No link yet, so a pass has nothing to probe.
    EXPECT_FALSE(machine.ReconnectPass()); // no link
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    Answer(&CMachine::SFunCallback_LinkCheck, kLinkCheckKey, FUNC_READ_REGISTERS, 0, {0}, 100);
    // Lost and alone on its link, the drive is probed on the first pass and again 200 ms later.
    EXPECT_TRUE(machine.ReconnectPass());
    m_clock.AdvanceMs(200);
    EXPECT_TRUE(machine.ReconnectPass()); // alone: every pass

    tagConverterInfo other;
    other.strMachineType = "VX410";
    other.nSerialAddress = 2;
    CMachine neighbour(other, nullptr, tagMachineSetup{nullptr, nullptr, false});
    ASSERT_TRUE(neighbour.ConnectSerial(kCom1));
    // The retry time is 10,000 ms. With a second drive on the line, 200 ms after the last probe is
    // too early, while 200 + 9,800 = 10,000 ms reaches it.
    CSettingStore::Instance().SetRetryTime(10000);
    m_clock.AdvanceMs(200);
    EXPECT_FALSE(machine.ReconnectPass()); // shared: only every retry time
    m_clock.AdvanceMs(9800);
    EXPECT_TRUE(machine.ReconnectPass());

    // With reconnecting off there are no more probes, however long the wait. The three probes made
    // so far are the ones counted.
    CSettingStore::Instance().SetRetryConnect(false);
    m_clock.AdvanceMs(20000);
    EXPECT_FALSE(machine.ReconnectPass());
    EXPECT_EQ(machine.ReconnectAttempts(), 3);
}

TEST_F(MachineTest, StateRecordsAfterTwoReadingsAtTheIntervalAndAtMidnight) {
    // A save time of 120 s, that is a 120,000 ms record interval.
    CSettingStore::Instance().SetSaveTime(120);
    // 23:57:00, three minutes before midnight.
    m_clock.Set({2026, 3, 10, 23, 57, 0, 0, 2});
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    const tagPollRun run = CPollPlan::RunParameterRuns(Status("VX410"), kLinkSerial).front();
    std::vector<uint16_t> words(run.nCount, 0);
    words[0] = 0x1111;
    words[1] = 0x2222;
    words[2] = 0x3333;
    Read(run.nKey, run.nRegister, words);
    // A state record needs two polling readings; one is not enough.
    EXPECT_FALSE(machine.StateRecordPass()); // one reading only
    Read(run.nKey, run.nRegister, words);
    ASSERT_TRUE(machine.StateRecordPass());
    EXPECT_FALSE(machine.StateRecordPass());
    ASSERT_EQ(m_file.GetStateCount(), 1);
    const tagValueInfo* record = m_file.GetState(0);
    // 23 h 57 min is (23 × 60 + 57) × 60,000 = 86,220,000 ms after midnight.
    EXPECT_EQ(record->nValue[0], 86'220'000);
    // Recorded words are packed two per value, the first in the high half. Words 0 and 1 give
    // 0x11112222, and word 2 fills the high half of nValue[2].
    EXPECT_EQ(static_cast<uint32_t>(record->nValue[1]), 0x11112222u);
    EXPECT_EQ(record->nValue[2] >> 16, 0x3333);

    // 119,999 ms is one short of the interval. The next millisecond reaches it, at 23:59:00.
    m_clock.AdvanceMs(119'999);
    EXPECT_FALSE(machine.StateRecordPass());
    m_clock.AdvanceMs(1); // 23:59:00
    EXPECT_TRUE(machine.StateRecordPass());
    // 23:59:30 is only 30 s after the last record.
    m_clock.AdvanceMs(30'000);
    EXPECT_FALSE(machine.StateRecordPass());
    m_clock.AdvanceMs(40'000); // 00:00:10, before the interval but on the next day
    EXPECT_TRUE(machine.StateRecordPass());
    EXPECT_EQ(m_log.Count(WM_MACHINE_STATE_RECORD, 0), 3u);
    EXPECT_EQ(m_file.GetStateCount(), 1); // the new day's file

    // Result 100 on the link check loses the drive before the next pass.
    Answer(&CMachine::SFunCallback_LinkCheck, kLinkCheckKey, FUNC_READ_REGISTERS, 0, {0}, 100);
    m_clock.AdvanceMs(60'000);
    EXPECT_FALSE(machine.StateRecordPass()); // nothing is recorded of a lost drive
}

TEST_F(MachineTest, CallbackAfterDeletionDoesNothing) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    // Kept only as an address to hand to the callbacks after the object is gone.
    void* stale = &machine;
    m_machine.reset();
    // Destroying the machine gives its manager back and posts a released notice.
    EXPECT_EQ(m_provider.Destroyed(), 1);
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, kNoticeReleased), 1u);
    const size_t posted = m_log.All().size();
    uint16_t word = 5;
    // Each handler gets the deleted object's address as its context. None of them posts anything,
    // so the log keeps its size.
    CMachine::SFunCallback_Answer(stale, 1100, kSlave, 3, 12544, 1, &word, 0, COMMU_TYPE_SERIAL,
                                  COMMU_STATE_CONNECTED, 0);
    CMachine::SFunCallback_LinkCheck(stale, kLinkCheckKey, kSlave, 3, 0, 1, &word, 0,
                                     COMMU_TYPE_SERIAL, COMMU_STATE_CONNECTED, 100);
    CMachine::SFunCallback_Upload(stale, 0xF0010003, kSlave, 3, 3, 1, &word, 0, COMMU_TYPE_SERIAL,
                                  COMMU_STATE_CONNECTED, 100);
    EXPECT_EQ(m_log.All().size(), posted);
}

TEST_F(MachineTest, Vx7100ReadsItsUnitsAndMapsFaultWordsToAlarmEntries) {
    CMachine& machine = Make("VX7100");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    // 13 unit blocks of 16, the presence words, register 1, the start-up register and the
    // two identification registers.
    EXPECT_EQ(Tasks(TASK_TYPE_ONCE), 18);
    // Sixteen words from 0x1009, the last unit block; its word 15 lands as unit word 15.
    Read(MachineTaskKey(1, 16, 0x1009), 0x1009, std::vector<uint16_t>(16, 3));
    EXPECT_EQ(machine.Data().UnitWords()[15], 3);
    const uint32_t faultReg = 2600;
    // Six fault words from 2600. 0x0004 in word 2 is bit 2, which is entry 16 × 2 + 2 = 34.
    Read(MachineTaskKey(3, 6, faultReg), faultReg, {0, 0, 0x0004, 0, 0, 0});
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, (34 << 16) + kNoticeFaultLow), 1u);
    // The record holds 32-entry masks from nValue[1]. Entry 34 is bit 2 of nValue[2], which covers
    // entries 32 to 63, and the fault parameters follow from nValue[4].
    Read(kFaultRecordKeyBase, 2700, std::vector<uint16_t>(10, 9));
    ASSERT_EQ(m_file.GetFaultCount(), 1);
    EXPECT_EQ(m_file.GetFault(0)->nValue[2], 0x0004); // entries 32..63
    EXPECT_EQ(m_file.GetFault(0)->nValue[4], 9);      // first fault parameter
    // This parameter shows in hexadecimal with four digits.
    EXPECT_EQ(machine.ParameterText(10, 31, 0x1F), "0x001F");
}

TEST_F(MachineTest, EvargRecordsChangedAlarmWordsAsAlarmHandling) {
    CMachine& machine = Make("eVARG");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    const uint32_t faultReg = 2600;
    const uint32_t key = MachineTaskKey(3, 6, faultReg);
    // A first reading of all zero, so the next reading is measured against no alarms.
    Read(key, faultReg, {0, 0, 0, 0, 0, 0});
    Read(key, faultReg, {0, 0, 0, 0x0001, 0, 0}); // alarm entry 48: a warning, no fault
    // Unchanged words make no new record.
    Read(key, faultReg, {0, 0, 0, 0x0001, 0, 0});
    EXPECT_EQ(machine.PendingFault(), -1);
    Read(key, faultReg, {0, 0, 0x8000, 0x0001, 0, 0}); // and fault entry 47
    EXPECT_EQ(machine.PendingFault(), 47);
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, (47 << 16) + kNoticeFaultLow), 1u);
    // Two records: one for the change that set entry 48, one for the change that added entry 47.
    ASSERT_EQ(m_file.GetAlarmHandleCount(), 2);
    const tagValueInfo* first = m_file.GetAlarmHandle(0);
    EXPECT_EQ(first->nValue[1], 1);
    // Word 3, holding entry 48, shows in nValue[5]. In the second record, word 2 with entry 47
    // shows in nValue[4].
    EXPECT_EQ(first->nValue[5], 1);
    EXPECT_EQ(m_file.GetAlarmHandle(1)->nValue[4], 0x8000);
}

TEST_F(MachineTest, Vx7100RecordsItsSystemAlarmsAsAlarmHandlingFromSourceZero) {
    CMachine& machine = Make("VX7100");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    const uint32_t faultReg = 2600;
    const uint32_t key = MachineTaskKey(3, 6, faultReg);
    // Entries 78 and 80: bit 14 of word 4 and bit 0 of word 5.
    Read(key, faultReg, {0, 0, 0, 0, 0x4000, 0x0001});
    EXPECT_EQ(machine.PendingFault(), -1);
    ASSERT_EQ(m_file.GetAlarmHandleCount(), 1);
    const tagValueInfo* record = m_file.GetAlarmHandle(0);
    EXPECT_EQ(record->nValue[1], 1); // valid
    EXPECT_EQ(record->nValue[2], 0); // source: the system
    // The system range starts at entry 78, so entry 78 is bit 0 and entry 80 is bit 2: 0b101.
    EXPECT_EQ(record->nValue[3], 0b101);
    EXPECT_EQ(record->nValueNum, 5);
    Read(key, faultReg, {0, 0, 0, 0, 0x4000, 0x0001}); // unchanged: no new record
    // 0x0002 in word 0 is entry 1, a fault. The alarm range has not changed, so no new record is
    // made.
    Read(key, faultReg, {0x0002, 0, 0, 0, 0x4000, 0x0001});
    EXPECT_EQ(m_file.GetAlarmHandleCount(), 1);
    EXPECT_EQ(machine.PendingFault(), 1);
}

TEST_F(MachineTest, StateWordGivesTheDriveStateAndZeroIsReported) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    // Empty until a polling answer has carried the state word.
    EXPECT_EQ(machine.DriveStateText(), "");
    const tagPollRun run = CPollPlan::RunParameterRuns(Status("VX410"), kLinkSerial).front();
    const size_t stateWord = 8; // d0.08
    struct tagCase {
        uint16_t word;
        const char* text;
    };
    for (const tagCase& c : {tagCase{0x0801, "Running"}, tagCase{0x0800, "Stopped"},
                             tagCase{0x0809, "Fault"}, tagCase{0x0000, "Stopped"}}) {
        std::vector<uint16_t> words(run.nCount, 0);
        words[stateWord] = c.word;
        Read(run.nKey, run.nRegister, words);
        EXPECT_EQ(machine.DriveStateText(), c.text) << c.word;
    }
    // Only the zero word posts this message, with parameter 1, and only once over the four
    // readings.
    EXPECT_EQ(m_log.Count(WM_MACHINE_STATUS_ZERO, 1), 1u);
}

TEST_F(MachineTest, StateWordOfEachModelFamilyGivesStateTextAndStateRecord) {
    struct tagCase {
        const char* model;
        size_t entry; // the state word: d0.08, d0.09 on VX7100, d0.04 on VX620DCDC
        uint16_t word;
        const char* text;
    };
    const tagCase cases[] = {
        {"VX410", 8, 0x0801, "Running"},     {"VX410", 8, 0x0808, "Fault"},
        {"VX7100", 9, 0x0801, "Running"},    {"VX7100", 9, 0x0800, "Stopped"},
        {"VX7100", 9, 0x0809, "Fault"},      {"VX620DCDC", 4, 0x0801, "Running"},
        {"VX620DCDC", 4, 0x0800, "Stopped"}, {"VX620DCDC", 4, 0x0808, "Fault"},
    };
    for (const tagCase& c : cases) {
        for (int linkType : {3, 1}) {
            m_machine.reset();
            m_file.Close();
            CMachine& machine = Make(c.model, linkType);
            const int link = linkType == 1 ? kLinkEthernet : kLinkSerial;
            ASSERT_TRUE(linkType == 1 ? machine.ConnectEthernet(6000, 6001)
                                      : machine.ConnectSerial(kCom1));
            const tagStatusTable& status = Status(c.model);
            const std::vector<tagPollRun> runs = CPollPlan::RunParameterRuns(status, link);
            const auto run = std::find_if(runs.begin(), runs.end(), [&](const tagPollRun& r) {
                // Finds the run whose entries include the state word; the word's place in the
                // answer is entry − nFirstEntry.
                return static_cast<size_t>(r.nFirstEntry) <= c.entry &&
                       c.entry < static_cast<size_t>(r.nFirstEntry) + r.nCount;
            });
            ASSERT_NE(run, runs.end()) << c.model;
            // Every other word of the run carries the bits the state word must not take
            // from its neighbours.
            std::vector<uint16_t> words(run->nCount, c.word ^ 0x0009);
            words[c.entry - static_cast<size_t>(run->nFirstEntry)] = c.word;
            // Two readings, as a state record needs; after only one, the pass below would have
            // nothing to write.
            Read(run->nKey, run->nRegister, words);
            Read(run->nKey, run->nRegister, words);
            EXPECT_EQ(machine.DriveStateText(), c.text) << c.model << " link " << linkType;

            // The state record carries the word at the entry's place among the recorded.
            ASSERT_EQ(status.entries[c.entry].wRecord, 1) << c.model;
            // Recorded entries of the run that lie before the state word.
            size_t place = 0;
            for (size_t i = 0; i < c.entry; ++i)
                place +=
                    status.entries[i].wRecord == 1 && i >= static_cast<size_t>(run->nFirstEntry);
            // Recorded entries that lie before the run.
            size_t before = 0;
            for (size_t i = 0; i < static_cast<size_t>(run->nFirstEntry); ++i)
                before += status.entries[i].wRecord == 1;
            ASSERT_TRUE(machine.StateRecordPass());
            const tagValueInfo* record = m_file.GetState(m_file.GetStateCount() - 1);
            // index counts every recorded entry ahead of the state word. Two entries share each
            // value, even ones in the high half, so index 4 is nValue[3] >> 16 and index 5 is its
            // low half.
            const size_t index = before + place;
            const auto slot = static_cast<uint32_t>(record->nValue[1 + index / 2]);
            EXPECT_EQ(index % 2 == 0 ? slot >> 16 : slot & 0xFFFF, c.word)
                << c.model << " link " << linkType;
        }
    }
}

TEST_F(MachineTest, PollingRunsTakeOnlyTheirOwnEntries) {
    for (const char* model : {"VX410", "VX7100", "RTA180", "eVARG", "VX620DCDC"}) {
        for (int linkType : {3, 1}) {
            m_machine.reset();
            m_file.Close();
            CMachine& machine = Make(model, linkType);
            const int link = linkType == 1 ? kLinkEthernet : kLinkSerial;
            ASSERT_TRUE(linkType == 1 ? machine.ConnectEthernet(6000, 6001)
                                      : machine.ConnectSerial(kCom1));
            const tagStatusTable& status = Status(model);
            const std::vector<tagPollRun> runs = CPollPlan::RunParameterRuns(status, link);
            // Each run gets a marker one higher than the last (0x1001, 0x1002, …), so an entry
            // showing another run's marker is caught.
            uint16_t marker = 0x1000;
            for (const tagPollRun& run : runs) {
                const std::vector<uint16_t> old = machine.Data().MonitoredValues();
                Read(run.nKey, run.nRegister, std::vector<uint16_t>(run.nCount, ++marker));
                const std::vector<uint16_t> now = machine.Data().MonitoredValues();
                for (size_t i = 0; i < status.entries.size(); ++i) {
                    const tagStatusEntry& e = status.entries[i];
                    // The entry's register on this link decides whether the run covers it; a run
                    // of 8 words at register 100 covers 100 to 107.
                    const int32_t reg = link == kLinkEthernet ? e.nEthernetAddr : e.nSerialAddr;
                    const bool inRun = reg >= static_cast<int32_t>(run.nRegister) &&
                                       reg < static_cast<int32_t>(run.nRegister + run.nCount);
                    // Entries outside the run must keep what they held before it.
                    EXPECT_EQ(now[i], inRun ? marker : old[i])
                        << model << " link " << linkType << " run at " << run.nRegister << " entry "
                        << i;
                }
            }
        }
    }
}

TEST_F(MachineTest, SystemAlarmRangesEndWhereFaultsBegin) {
    // Fault words: bit n of word k is entry 16k + n. Entries inside the system-alarm
    // range (VX7100 78-93, eVARG 48-63) make alarm-handling records and no fault.
    struct tagCase {
        const char* model;
        int entry;
        bool fault;
        bool alarmHandling;
    };
    const tagCase cases[] = {
        {"VX7100", 77, true, false}, {"VX7100", 78, false, true}, {"VX7100", 93, false, true},
        {"VX7100", 94, true, false}, {"eVARG", 47, true, true},   {"eVARG", 48, false, true},
        {"eVARG", 63, false, true},  {"eVARG", 64, true, false},
    };
    const uint32_t faultReg = 2600;
    for (const tagCase& c : cases) {
        m_machine.reset();
        m_file.Close();
        // The log is cleared so that the notice count belongs to this case alone.
        m_log.Clear();
        CMachine& machine = Make(c.model);
        ASSERT_TRUE(machine.ConnectSerial(kCom1));
        std::vector<uint16_t> words(6, 0);
        // All-zero words first, so the next reading counts as a change from no entries.
        Read(MachineTaskKey(3, 6, faultReg), faultReg, words);
        // The day files of earlier cases are the same files.
        const int faults = m_file.GetFaultCount();
        const int alarms = m_file.GetAlarmHandleCount();
        // Entry 78, for example, sets bit 14 of word 4: 78 / 16 = 4 and 78 % 16 = 14.
        words[static_cast<size_t>(c.entry / 16)] = static_cast<uint16_t>(1u << (c.entry % 16));
        Read(MachineTaskKey(3, 6, faultReg), faultReg, words);
        const std::string name = std::string(c.model) + " entry " + std::to_string(c.entry);
        EXPECT_EQ(machine.PendingFault(), c.fault ? c.entry : -1) << name;
        EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE,
                              (static_cast<intptr_t>(c.entry) << 16) + kNoticeFaultLow),
                  c.fault ? 1u : 0u)
            << name;
        // Only a fault queues the parameter read. Answering it writes the fault record counted
        // below.
        if (c.fault)
            Read(kFaultRecordKeyBase, 2700, {1, 2, 3});
        EXPECT_EQ(m_file.GetFaultCount() - faults, c.fault ? 1 : 0) << name;
        EXPECT_EQ(m_file.GetAlarmHandleCount() - alarms, c.alarmHandling ? 1 : 0) << name;
    }
}

TEST_F(MachineTest, ChangedParameterValuesAreSavedOnceIntoTheDriveFile) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    // Three words from P00.03: 5000, 4000 and 1 for P00.03 to P00.05.
    Read(MachineTaskKey(1, 3, 3), 3, {5000, 4000, 1});
    ASSERT_TRUE(machine.SaveConfigPass());
    EXPECT_EQ(m_file.GetConfig(0, 4), 4000);
    Read(MachineTaskKey(1, 3, 3), 3, {5000, 4000, 1}); // the same values again
    EXPECT_FALSE(machine.SaveConfigPass());
    // An accepted write answer changes P00.04 to 3000, but the last save was only just made.
    Answer(&CMachine::SFunCallback_Answer, MachineTaskKey(0, 1, 4), FUNC_WRITE_REGISTER, 4, {3000});
    EXPECT_FALSE(machine.SaveConfigPass()); // at most once a second
    m_clock.AdvanceMs(999);
    EXPECT_FALSE(machine.SaveConfigPass());
    m_clock.AdvanceMs(1);
    // Exactly 1,000 ms after the last save, the change is written.
    EXPECT_TRUE(machine.SaveConfigPass());
    EXPECT_EQ(m_file.GetConfig(0, 4), 3000);
    EXPECT_EQ(m_log.Count(WM_MACHINE_CONFIG_SAVED), 2u);
}

TEST_F(MachineTest, CompletedUploadIsSavedInOneWriteWithTheBytesOfGroupWrites) {
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    // What the file held before: a group the upload does not read keeps its values.
    std::array<uint16_t, 100> kept;
    // Group 29 is given 0x0707 in the file before the upload, 100 words of it.
    kept.fill(0x0707);
    ASSERT_TRUE(m_file.SaveConfig(kept.data(), 29));
    ASSERT_TRUE(machine.ReadAllParameters());
    const std::vector<uint32_t> blocks = machine.ReadBlocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Until the last block is answered, every pass writes nothing.
        EXPECT_FALSE(machine.SaveConfigPass()) << "block " << i << " of " << blocks.size();
        const uint32_t reg = blocks[i] >> 16;
        const uint32_t count = blocks[i] & 0xFFFF;
        std::vector<uint16_t> words(count);
        for (uint32_t k = 0; k < count; ++k)
            words[k] = static_cast<uint16_t>(reg + k);
        Answer(&CMachine::SFunCallback_Upload, TransferKey(count, reg), FUNC_READ_REGISTERS, reg,
               words);
    }
    EXPECT_TRUE(machine.SaveConfigPass()); // at once, not a second later
    EXPECT_FALSE(machine.SaveConfigPass());
    EXPECT_EQ(m_log.Count(WM_MACHINE_CONFIG_SAVED), 1u);
    // The upload does not read group 29, so it keeps what the file held.
    EXPECT_EQ(m_file.GetConfig(29, 0), 0x0707);

    // The same values written group by group into another drive's file.
    tagConverterInfo info;
    info.strMachineType = "VX410";
    info.strKey = "drive2";
    CConverterFile reference;
    // A second file in the same folder, under key "drive2".
    ASSERT_EQ(reference.Open(m_settings.Folder().string(), &info), FILE_SUCCESS);
    ASSERT_TRUE(reference.SaveConfig(kept.data(), 29));
    const auto anyRead = [&](int group) {
        for (int number = 0; number < CMachineDecoder::kSlotsPerGroup; ++number)
            if (machine.Data().IsRead(group, number))
                return true;
        return false;
    };
    // Only groups with at least one read parameter are written, the same groups the upload filled.
    for (int group = 0; group < CMachineDecoder::kGroups; ++group) {
        if (anyRead(group)) {
            ASSERT_TRUE(reference.SaveConfig(machine.Data().GroupValues(group).data(), group));
        }
    }
    // Reads a drive's whole config.db. It is called only after both files are closed.
    const auto bytes = [&](const char* key) {
        std::ifstream in(m_settings.Folder() / key / "config.db", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    m_machine.reset();
    m_file.Close();
    reference.Close();
    EXPECT_FALSE(bytes("drive1").empty());
    EXPECT_EQ(bytes("drive1"), bytes("drive2"));
}

TEST_F(MachineTest, ReconnectResumesOrMovesToTheNewLink) {
    CMachine& machine = Make("VX410");
    tagConverterInfo info;
    info.strMachineType = "VX410";
    info.nLinkType = 3;
    info.nSerialPort = kCom1.nPort;
    info.nSerialAddress = kSlave;
    info.nBaudRate = kCom1.nBaudRate;
    info.nDataBits = kCom1.nDataBits;
    info.nStopBits = kCom1.nStopBits;
    info.cParity = kCom1.cParity;
    ASSERT_TRUE(machine.Reconnect(info));
    tagConverterInfo neighbourInfo = info;
    neighbourInfo.nSerialAddress = 2;
    CMachine neighbour(neighbourInfo, nullptr, tagMachineSetup{nullptr, nullptr, false});
    ASSERT_TRUE(neighbour.Reconnect(neighbourInfo));
    // Both drives on COM1 share one manager.
    ASSERT_EQ(neighbour.Manager(), machine.Manager());

    info.nSerialAddress = 7; // another slave on the same line
    ASSERT_TRUE(machine.Reconnect(info));
    EXPECT_EQ(machine.DeviceAddress(), 7u);
    EXPECT_EQ(machine.Manager(), neighbour.Manager()); // the line stays open
    // The link check has moved from kSlave to 7: none is ready under the old address and one under
    // the new.
    EXPECT_EQ(machine.Manager()->UserGetTaskNum(TASK_TYPE_CYCLE, kSlave, TASK_STATE_READY), 0);
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE), 1);
    // The neighbour still uses the line, so its manager is kept.
    EXPECT_EQ(m_provider.Destroyed(), 0);

    info.nLinkType = 1; // Ethernet, with the addresses of that link
    info.nEthernetAddress = static_cast<int32_t>(linktest::Loopback(3));
    info.nEthernetPort1 = 6000;
    info.nEthernetPort2 = 6001;
    ASSERT_TRUE(machine.Reconnect(info));
    EXPECT_EQ(machine.LinkKind(), kLinkEthernet);
    EXPECT_EQ(machine.DeviceAddress(), linktest::Loopback(3));
    EXPECT_EQ(machine.Manager()->UserGetCommuType(), COMMU_TYPE_UDP);
    // After the move to Ethernet, the serial manager also holds no ready link check under 7.
    EXPECT_EQ(neighbour.Manager()->UserGetTaskNum(TASK_TYPE_CYCLE, 7, TASK_STATE_READY), 0);
}

TEST_F(MachineTest, Rta180OnEthernetRefreshesUnreadCodesAndFollowsTwoCodes) {
    // A positive refresh time, with SetRefresh(true) before connecting, makes the connect queue
    // the refresh blocks.
    CSettingStore::Instance().SetFuncodeTime(5);
    CMachine& machine = Make("RTA180", 1);
    machine.SetRefresh(true);
    ASSERT_TRUE(machine.ConnectEthernet(6000, 6001));
    EXPECT_EQ(machine.ModelValue(), 122);
    size_t polled = 0;
    for (const tagPollRun& run : CPollPlan::RunParameterRuns(Status("RTA180"), kLinkEthernet))
        polled += run.nPeriod > 0;
    // Polling runs, the fault watch, P00.07 and P02.05, and every block not read yet.
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE_SORTED),
              static_cast<int>(polled + 1 + 2 + machine.ReadBlocks().size()));
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE), 1); // keep-alive write of 0x3202
}

TEST_F(MachineTest, ModelCheckAtConnectReportsADriveOfAnotherModel) {
    struct tagCase {
        const char* name;
        int linkType;
        std::vector<std::pair<uint32_t, std::vector<uint16_t>>> answers; // register, word
        std::optional<uint16_t> received;                                // of a mismatch
    };
    // Serial drives are named by 0x2103 and then 0x3016, Ethernet ones by 0x2103 and then 0x1002;
    // VX410 expects 266. A 0 does not name the drive, so the next word decides, and once a word
    // has named it a later word is ignored.
    const tagCase cases[] = {
        {"same model", 3, {{0x2103, {266}}, {0x3016, {266}}}, std::nullopt},
        {"another model", 3, {{0x2103, {6}}, {0x3016, {6}}}, uint16_t{6}},
        {"first naming word decides", 3, {{0x2103, {0}}, {0x3016, {200}}}, uint16_t{200}},
        {"later word does not rename", 3, {{0x2103, {266}}, {0x3016, {6}}}, std::nullopt},
        {"older Ethernet word", 1, {{0x2103, {0}}, {0x1002, {0x4514}}}, std::nullopt},
        {"older Ethernet word of another",
         1,
         {{0x2103, {0}}, {0x1002, {0x5613}}},
         uint16_t{0x5613}},
        {"no identification", 3, {{0x2103, {}}, {0x3016, {}}}, std::nullopt},
    };
    for (const tagCase& c : cases) {
        m_machine.reset();
        m_file.Close();
        m_log.Clear();
        CMachine& machine = Make("VX410", c.linkType);
        ASSERT_TRUE(c.linkType == 1 ? machine.ConnectEthernet(6000, 6001)
                                    : machine.ConnectSerial(kCom1));
        // Identification answers go through their own handler, keyed kIdentityKeyBase + register.
        // An empty answer is sent with result 2 instead of accepted.
        for (const auto& [reg, words] : c.answers)
            Answer(&CMachine::SFunCallback_Identity, kIdentityKeyBase + reg, FUNC_READ_REGISTERS,
                   reg, words, words.empty() ? 2 : RESULT_ACCEPTED);
        const std::optional<tagModelMismatch> mismatch = machine.ModelMismatch();
        ASSERT_EQ(mismatch.has_value(), c.received.has_value()) << c.name;
        if (!mismatch)
            continue;
        EXPECT_EQ(mismatch->wExpected, 266) << c.name;
        EXPECT_EQ(mismatch->wReceived, *c.received) << c.name;
        // The notice carries (received << 16) + kNoticeModelMismatchLow, for example 6 << 16 for
        // code 6.
        EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE,
                              (static_cast<intptr_t>(*c.received) << 16) + kNoticeModelMismatchLow),
                  1u)
            << c.name;
        // The drive stays in use: its answers are decoded as before.
        Read(MachineTaskKey(1, 1, 3), 3, {4000});
        EXPECT_EQ(machine.GetConnectState(), kMachineConnected);
        EXPECT_EQ(machine.Data().ParameterValue(0, 3), 4000);
    }

    // A model without a code of its own is not checked; a new connect checks again.
    m_machine.reset();
    m_file.Close();
    CMachine& unchecked = Make("VX410PRO");
    ASSERT_TRUE(unchecked.ConnectSerial(kCom1));
    EXPECT_EQ(Tasks(TASK_TYPE_ONCE), 1); // the start-up register only
}

TEST_F(MachineTest, SettingsReachARunningMachineObject) {
    CSettingStore& settings = CSettingStore::Instance();
    settings.SetSaveTime(120);
    CMachine& machine = Make("VX410");
    ASSERT_TRUE(machine.ConnectSerial(kCom1));
    // The save time in seconds becomes the interval in ms: 120 becomes 120,000.
    EXPECT_EQ(machine.RecordInterval(), 120'000u);
    const tagPollRun run = CPollPlan::RunParameterRuns(Status("VX410"), kLinkSerial).front();
    const std::vector<uint16_t> words(run.nCount, 1);
    Read(run.nKey, run.nRegister, words);
    Read(run.nKey, run.nRegister, words);
    ASSERT_TRUE(machine.StateRecordPass());
    // 2,000 ms is short of 120,000.
    m_clock.AdvanceMs(2000);
    EXPECT_FALSE(machine.StateRecordPass());
    settings.SetSaveTime(1);
    // Applied while connected, the new 1,000 ms interval is already covered by the 2,000 ms that
    // have passed.
    machine.ApplySettings();
    EXPECT_EQ(machine.RecordInterval(), 1000u);
    EXPECT_TRUE(machine.StateRecordPass());
    // An interval set on the object takes over from the settings, so 1,000 ms later is short of
    // 5,000.
    machine.SetRecordInterval(5000);
    m_clock.AdvanceMs(1000);
    EXPECT_FALSE(machine.StateRecordPass());
}

TEST_F(MachineTest, FunctionCodeRefreshFollowsTheSettingsWhileConnected) {
    CSettingStore& settings = CSettingStore::Instance();
    // A negative refresh time switches refreshing off, whatever the object asks for.
    settings.SetFuncodeTime(-5);
    CMachine& machine = Make("RTA180", 1);
    ASSERT_TRUE(machine.ConnectEthernet(6000, 6001));
    const int before = Tasks(TASK_TYPE_CYCLE_SORTED);
    const int blocks = static_cast<int>(machine.ReadBlocks().size());
    const auto inState = [&](enTaskState state) {
        return machine.Manager()->UserGetTaskNum(TASK_TYPE_CYCLE_SORTED, machine.DeviceAddress(),
                                                 state);
    };
    machine.SetRefresh(true); // on by the object, off by the settings
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE_SORTED), before);
    settings.SetFuncodeTime(30);
    machine.ApplySettings();
    // 30 s turns refreshing on and adds one sorted task per block.
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE_SORTED), before + blocks);
    settings.SetFuncodeTime(-30);
    machine.ApplySettings();
    // Going negative again marks every block task for removal.
    EXPECT_EQ(inState(TASK_STATE_REMOVE), blocks);
    settings.SetFuncodeTime(15);
    machine.ApplySettings();
    // A positive time brings back the same tasks, with none left marked.
    EXPECT_EQ(inState(TASK_STATE_REMOVE), 0);
    machine.SetRefresh(false);
    // Turning refresh off on the object marks them for removal again.
    EXPECT_EQ(inState(TASK_STATE_REMOVE), blocks);
}

TEST_F(MachineTest, OscilloscopeKeepAliveAndPollingBlocks) {
    CMachine& machine = Make("VX410", 1);
    // The sink fills this promise, so the first answer can be waited on.
    std::promise<std::vector<uint32_t>> answered;
    // Polling needs a link; without one the request fails.
    EXPECT_FALSE(machine.StartOscilloPolling({0x5000}, nullptr)); // no link yet
    ASSERT_TRUE(machine.ConnectEthernet(6000, 6001));
    ASSERT_TRUE(machine.KeepOscilloAlive());
    // The keep-alive adds a second cyclic task next to the link check.
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE), 2);
    const int before = Tasks(TASK_TYPE_CYCLE_SORTED);
    ASSERT_TRUE(
        machine.StartOscilloPolling({0x5020, 0x5000, 0x500F, 0x5000, 0x5010},
                                    [&](uint32_t reg, uint32_t count, const uint16_t* words) {
                                        // A promise can be set only once and a second call throws,
                                        // so exactly one answer is expected here.
                                        answered.set_value({reg, count, words[0]});
                                    }));
    // The registers are sorted and the repeated 0x5000 dropped. 0x5000 to 0x500F form one block
    // and 0x5010 and 0x5020 one each: three tasks.
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE_SORTED), before + 3); // 0x5000-0x500F, 0x5010, 0x5020
    // Offset 1 on the key is the second block, 0x5010, counting in ascending order.
    Read(kOscilloPollKeyBase + 1, 0x5010, {77});
    std::future<std::vector<uint32_t>> words = answered.get_future();
    ASSERT_EQ(words.wait_for(machinetest::kPatience), std::future_status::ready);
    EXPECT_EQ(words.get(), (std::vector<uint32_t>{0x5010, 1, 77}));
    machine.StopOscilloPolling(); // the sink's promise is gone with this scope
}

} // namespace
