// What the parameter, transfer, monitoring and oscilloscope views ask of a machine object,
// against managers over fake links; answers are handed to the callbacks by hand, as the
// manager's worker would.
#include "CommuManage.h"
#include "ConverterFile.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ManualClock.h"
#include "ModelRegistry.h"
#include "OscilloRelay.h"
#include "ParameterFile.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <numeric>
#include <thread>

namespace {

using machinetest::CFakeProvider;
using machinetest::CMessageLog;

// Starting time of the manual clock, so whatever the machine object stamps falls on the one day
// that the day-record test queries.
constexpr tagLocalTime kMorning{2026, 3, 10, 10, 0, 0, 0, 2};
// Port 1 is the key under which the fake provider shares the serial manager.
constexpr tagSerialInfo kCom1{1, 9600, 8, 1, 'n'};
constexpr uint8_t kRefused = 3; // the drive's exception: value outside the limits

// Drives one machine object at a time against the fake provider and hands answers to its static
// callbacks on the test thread. Members are destroyed in reverse order, so the machine goes before
// the file, log, provider, settings and clock it was given.
class MachineViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the first call sets up the loader; later tests only check that both models are
        // registered.
        machinetest::LoadModels({"VX410", "VX7100"});
        CLocalClock::SetSource(&m_clock);
        CMachine::SetManagerProvider(&m_provider);
    }
    void TearDown() override {
        // The machine is dropped first, while the file, provider and clock it uses are still
        // installed.
        m_machine.reset();
        m_file.Close();
        CMachine::SetManagerProvider(nullptr);
        CLocalClock::SetSource(nullptr);
        // Extended mode is static on CMachine, so it is reset here in case a test turned it on.
        CMachine::SetExtendedMode(false);
    }

    // Link type 1 is Ethernet and 3 is serial. Each call gives the same key and folder, so each
    // Make reopens the same drive file; the selection test relies on that.
    tagConverterInfo Info(const std::string& model, int linkType) const {
        tagConverterInfo info;
        info.strMachineType = model;
        info.strSecondName = "XK410";
        info.strKey = "drive1";
        info.nLinkType = linkType;
        info.nSerialAddress = 1;
        info.nEthernetAddress = static_cast<int32_t>(linktest::Loopback(2));
        return info;
    }
    // Replaces any earlier machine, so a reference returned by an earlier Make or Connected no
    // longer refers to a live object.
    CMachine& Make(const std::string& model, int linkType = 3) {
        m_machine.reset();
        m_file.Close();
        const tagConverterInfo info = Info(model, linkType);
        EXPECT_EQ(m_file.Open(m_settings.Folder().string(), &info), FILE_SUCCESS);
        m_machine =
            std::make_unique<CMachine>(info, &m_file, tagMachineSetup{&m_log, nullptr, false});
        return *m_machine;
    }
    // Link type 1 connects over UDP ports 6000 and 6001, anything else over serial port 1.
    CMachine& Connected(const std::string& model, int linkType = 3) {
        CMachine& machine = Make(model, linkType);
        EXPECT_TRUE(linkType == 1 ? machine.ConnectEthernet(6000, 6001)
                                  : machine.ConnectSerial(kCom1));
        return machine;
    }
    // Calls a static callback the way the manager's worker would: the fixture's machine as
    // context, its own device address, and a serial, connected link whatever the real link is.
    void Answer(PFN_TASK_CALLBACK callback, uint32_t key, uint8_t func, uint32_t reg,
                std::vector<uint16_t> words, uint8_t result = RESULT_ACCEPTED, uint32_t extra = 0) {
        callback(m_machine.get(), key, m_machine->DeviceAddress(), func, reg,
                 static_cast<uint32_t>(words.size()), words.data(), extra, COMMU_TYPE_SERIAL,
                 COMMU_STATE_CONNECTED, result);
    }
    void Read(uint32_t key, uint32_t reg, std::vector<uint16_t> words, uint8_t result = 0) {
        Answer(&CMachine::SFunCallback_Answer, key, FUNC_READ_REGISTERS, reg, std::move(words),
               result);
    }
    // Answers transfer block i of the upload with every word set to value.
    void AnswerBlock(uint32_t block, uint16_t value, uint8_t result) {
        // A block packs the first register in its high 16 bits and the count in its low 16;
        // 0x00030005 is five registers from register 3.
        const uint32_t reg = block >> 16;
        const uint32_t count = block & 0xFFFF;
        Answer(&CMachine::SFunCallback_Upload, TransferKey(count, reg), FUNC_READ_REGISTERS, reg,
               std::vector<uint16_t>(count, value), result);
    }
    // Counts the tasks of one queue for this machine's device address, optionally only those in
    // one state.
    int Tasks(int queue, std::optional<enTaskState> state = std::nullopt) const {
        CCommuManage* manager = m_machine->Manager();
        return state ? manager->UserGetTaskNum(queue, m_machine->DeviceAddress(), *state)
                     : manager->UserGetTaskNum(queue, m_machine->DeviceAddress());
    }
    // The sum of the 0x507 arguments: parameters the transfer handled.
    intptr_t BlockSum() const {
        // Adds up the lParam of every upload-block message in the log.
        intptr_t sum = 0;
        for (const tagPostedMessage& m : m_log.All())
            if (m.nMessage == WM_MACHINE_UPLOAD_BLOCK)
                sum += m.lParam;
        return sum;
    }

    CManualClock m_clock{kMorning};
    machinetest::CTestSettings m_settings;
    CFakeProvider m_provider;
    CMessageLog m_log;
    CConverterFile m_file;
    std::unique_ptr<CMachine> m_machine;
};

// ---- parameter grids ----------------------------------------------------------------

TEST_F(MachineViewsTest, GroupReadAndWritesByCodeGoToTheCodesAddresses) {
    CMachine& machine = Connected("VX410");
    // Tasks already queued by connecting are the baseline, so the assertion below counts only the
    // group's reads.
    const int once = Tasks(TASK_TYPE_ONCE);
    ASSERT_TRUE(machine.ReadGroup(0));
    // One queued read task is expected per block of group 0 in the serial poll plan.
    const std::vector<uint32_t> blocks =
        CPollPlan::GroupBlocks(*CModelRegistry::Instance().Find("VX410", ""), kLinkSerial, 0);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(Tasks(TASK_TYPE_ONCE), once + static_cast<int>(blocks.size()));
    EXPECT_FALSE(machine.ReadGroup(30)); // no such group
    // The group's answer is stored and announced with its range.
    const uint32_t reg = blocks[0] >> 16;
    const uint32_t count = blocks[0] & 0xFFFF;
    // Answers the first block with every word 7, using the key that group read carries.
    Read(MachineTaskKey(1, count, reg), reg, std::vector<uint16_t>(count, 7));
    // The announced range is (count << 16) + reg: 10 registers from register 0 would give 655360.
    EXPECT_EQ(m_log.Count(WM_MACHINE_POLL_STORED, static_cast<intptr_t>((count << 16) + reg)), 1u);
    EXPECT_EQ(machine.Data().ParameterValue(0, 0), 7);
    EXPECT_EQ(machine.GroupsOfRange(reg, count), 1u);
    // Bit n marks group n; registers 820 to 900 touch groups 8 and 9, giving 0x300.
    EXPECT_EQ(machine.GroupsOfRange(820, 81), (1u << 8) | (1u << 9)); // P08.20 to P09.00
    EXPECT_EQ(machine.GroupsOfRange(821, 79), 0u);                    // no code between

    EXPECT_EQ(machine.CodeRegister(0, 3), 3);
    // For this model a code's register is group * 100 + number, so P09.00 is 900.
    EXPECT_EQ(machine.CodeRegister(9, 0), 900);
    EXPECT_EQ(machine.CodeRegister(0, 99), -1); // P00.99 does not exist
    ASSERT_TRUE(machine.WriteCode(0, 3, 4000));
    // The written value is shown before any answer arrives.
    EXPECT_EQ(machine.Data().ParameterValue(0, 3), 4000); // shown at once
    EXPECT_FALSE(machine.WriteCode(0, 99, 1));
    // The write is the one a refusal undoes.
    Answer(&CMachine::SFunCallback_Answer, MachineTaskKey(0, 1, 3), FUNC_WRITE_REGISTER, 3, {4000},
           kRefused);
    // The refusal restores the 7 stored by the group answer above, so P00.03 must lie in the first
    // block.
    EXPECT_EQ(machine.Data().ParameterValue(0, 3), 7);
    // The notice carries (register << 16) + exception code.
    EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, (3 << 16) + kRefused), 1u);

    // Made but not connected: with no manager, both the read and the write are refused.
    Make("VX410");
    EXPECT_FALSE(m_machine->ReadGroup(0)); // no link
    EXPECT_FALSE(m_machine->WriteCode(0, 3, 1));
}

TEST_F(MachineViewsTest, HiddenGroupPasswordCodeAndSecondName) {
    struct tagCase {
        const char* model;
        int hidden;
        int password;
    };
    // Each model's hidden group and password code come from its tables.
    for (const tagCase& c : {tagCase{"VX410", 28, 0x0700}, tagCase{"VX7100", 28, 0x1D00}}) {
        CMachine& machine = Make(c.model);
        EXPECT_EQ(machine.HiddenGroup(), c.hidden) << c.model;
        EXPECT_EQ(machine.PasswordCode(), c.password) << c.model;
        EXPECT_EQ(machine.SecondName(), "XK410") << c.model;
        CMachine::SetExtendedMode(true);
        // In extended mode no group is hidden.
        EXPECT_EQ(machine.HiddenGroup(), -1) << c.model;
        CMachine::SetExtendedMode(false);
        // The upload never reads the hidden group.
        for (uint32_t block : machine.ReadBlocks())
            EXPECT_NE(machine.Data().SlotOfRegister(block >> 16) / 100, c.hidden) << c.model;
    }
}

TEST_F(MachineViewsTest, SelectionIsKeptAsMarksOfTheDriveFile) {
    CMachine& machine = Make("VX410");
    // SetSelected returns true only when the mark actually changes, and refuses a group or number
    // outside the model.
    EXPECT_TRUE(machine.SetSelected(1, 5, true));
    EXPECT_FALSE(machine.SetSelected(1, 5, true)); // once only
    EXPECT_TRUE(machine.SetSelected(12, 3, true));
    EXPECT_TRUE(machine.SetSelected(0, 2, true));
    EXPECT_TRUE(machine.SetSelected(1, 5, false));
    EXPECT_FALSE(machine.SetSelected(1, 5, false));
    EXPECT_FALSE(machine.SetSelected(30, 0, true));
    EXPECT_FALSE(machine.SetSelected(0, 100, true));
    // Two marks remain, P12.03 and P00.02, stored as group * 65536 + number in the order they were
    // set.
    ASSERT_EQ(m_file.GetMarkCount(), 2);
    EXPECT_EQ(m_file.GetMark(0)->nValue[0], 12 * 65536 + 3);
    EXPECT_EQ(m_file.GetMark(1)->nValue[0], 2);

    // The next object of the drive starts from the stored marks.
    Make("VX410");
    EXPECT_TRUE(m_machine->IsSelected(12, 3));
    EXPECT_FALSE(m_machine->IsSelected(1, 5));
    // SelectedCodes comes back in ascending order, unlike the marks in the file.
    EXPECT_EQ(m_machine->SelectedCodes(), (std::vector<int32_t>{2, 12 * 65536 + 3}));
}

TEST_F(MachineViewsTest, ModificationHistoryKeepsTheNewestHundred) {
    CMachine& machine = Make("VX410");
    const int before = m_file.GetModifyCount(); // a record file of an earlier test
    // Adds exactly enough records to reach kMaxModifyRecords + 1. With a limit of 100 and none
    // before, 101 are added, the oldest is dropped and the newest holds 100.
    for (int i = 0; i < CMachine::kMaxModifyRecords + 1 - before; ++i) {
        tagValueInfo record;
        record.nStrNum = 1;
        record.strValue[0] = "P00.03";
        record.nValueNum = 1;
        record.nValue[0] = i;
        ASSERT_TRUE(machine.AddModifyRecord(record));
    }
    const std::vector<tagValueInfo> records = machine.ModifyRecords();
    ASSERT_EQ(records.size(), 100u);
    EXPECT_EQ(records.back().nValue[0], CMachine::kMaxModifyRecords - before);
    EXPECT_EQ(m_file.GetModifyCount(), 100);
}

// ---- upload and download ------------------------------------------------------------

TEST_F(MachineViewsTest, UploadResultsListEveryParameterWithItsReason) {
    CMachine& machine = Connected("VX410");
    // The upload queues every read block; TransferTotal is the sum of their counts.
    ASSERT_TRUE(machine.ReadAllParameters());
    const std::vector<uint32_t> blocks = machine.ReadBlocks();
    ASSERT_GT(blocks.size(), 3u);
    const uint32_t total = machine.ParameterCount();
    EXPECT_EQ(machine.TransferTotal(), total);
    EXPECT_EQ(total, std::accumulate(blocks.begin(), blocks.end(), 0u,
                                     [](uint32_t n, uint32_t b) { return n + (b & 0xFFFF); }));

    AnswerBlock(blocks[0], 1, RESULT_ACCEPTED);
    // A refused block still posts its upload-block message.
    AnswerBlock(blocks[1], 1, kRefused);
    // 0x507 carries the parameters of its block.
    EXPECT_EQ(m_log.Count(WM_MACHINE_UPLOAD_BLOCK, static_cast<intptr_t>(blocks[0] & 0xFFFF)),
              (blocks[0] & 0xFFFF) == (blocks[1] & 0xFFFF) ? 2u : 1u);
    // An unanswered block ends the upload; the blocks after it are abandoned.
    AnswerBlock(blocks[2], 1, RESULT_NO_ANSWER); // ends the upload
    EXPECT_EQ(m_log.Count(WM_MACHINE_UPLOAD_STOPPED), 1u);

    const std::vector<tagTransferResult> results = machine.TransferResults();
    // Every parameter gets a result, including those of abandoned blocks.
    ASSERT_EQ(results.size(), total); // the abandoned blocks too
    const tagTransferResult& read = results[0];
    EXPECT_EQ(read.nStatus, 1);
    EXPECT_EQ(read.nGroup, 0);
    EXPECT_EQ(read.nNumber, machine.Data().SlotOfRegister(blocks[0] >> 16) % 100);
    EXPECT_EQ(read.strText, machine.ParameterText(read.nGroup, read.nNumber, 1));
    EXPECT_EQ(read.wValue, 1);
    EXPECT_FALSE(read.bWrite);
    // The first parameter of the refused block sits at index count-of-block-0.
    const tagTransferResult& refused = results[blocks[0] & 0xFFFF];
    EXPECT_EQ(refused.nStatus, 0);
    EXPECT_EQ(std::string(refused.ReasonKey()), "IDS_DlgUpDownResult_str10");
    EXPECT_EQ(std::string(refused.DirectionKey()), "IDS_DlgUpDownResult_str11");
    EXPECT_EQ(refused.strText, ""); // nothing known of it
    EXPECT_EQ(refused.wValue, CMachineDecoder::kUnknown);
    const tagTransferResult& unanswered = results.back();
    EXPECT_EQ(unanswered.nStatus, 0);
    EXPECT_EQ(std::string(unanswered.ReasonKey()), "IDS_DlgUpDownResult_str9");
    const size_t answered = (blocks[0] & 0xFFFF);
    // Only block 0 was read, so every other parameter counts as a failure.
    EXPECT_EQ(machine.TransferFailures(), results.size() - answered);
    // Even the unanswered block posted its count before the upload stopped.
    EXPECT_EQ(BlockSum(), static_cast<intptr_t>((blocks[0] & 0xFFFF) + (blocks[1] & 0xFFFF) +
                                                (blocks[2] & 0xFFFF)));

    machine.ClearTransfer();
    EXPECT_TRUE(machine.TransferResults().empty());
    EXPECT_EQ(machine.TransferTotal(), 0u);
    EXPECT_EQ(machine.PendingCount(), 0u);
}

TEST_F(MachineViewsTest, DownloadResultsCarryTheWrittenTextsAndClearingDropsTheRest) {
    CMachine& machine = Connected("VX410");
    // Entries are group, number and value.
    ASSERT_TRUE(machine.WriteParameterList({{0, 3, 6000}, {0, 4, 3500}, {1, 0, 2}}));
    EXPECT_EQ(machine.TransferTotal(), 3u); // one write per parameter on a serial line
    // TransferKey(count, register): one register at register 3, which is P00.03.
    Answer(&CMachine::SFunCallback_Upload, TransferKey(1, 3), FUNC_WRITE_REGISTER, 3, {6000});
    Answer(&CMachine::SFunCallback_Upload, TransferKey(1, 4), FUNC_WRITE_REGISTER, 4, {3500},
           kRefused);
    const std::vector<tagTransferResult> results = machine.TransferResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].nStatus, 1);
    // The texts are those of the written values, 6000 and 3500, not of values read back.
    EXPECT_EQ(results[0].strText, "60.00");
    EXPECT_TRUE(results[0].bWrite);
    EXPECT_EQ(results[1].nStatus, 0);
    EXPECT_EQ(results[1].strText, "35.00");
    EXPECT_EQ(results[1].wValue, 3500);
    EXPECT_EQ(std::string(results[1].DirectionKey()), "IDS_DlgUpDownResult_str12");
    // The write to P01.00 has not been answered yet.
    EXPECT_EQ(machine.PendingCount(), 1u);

    // The last write is still queued; clearing removes it, and its late answer counts
    // for nothing.
    ASSERT_GT(Tasks(TASK_TYPE_ONCE_FIRST, TASK_STATE_READY), 0);
    machine.ClearTransfer();
    EXPECT_EQ(Tasks(TASK_TYPE_ONCE_FIRST, TASK_STATE_READY), 0);
    const size_t blocksPosted = m_log.Count(WM_MACHINE_UPLOAD_BLOCK);
    // Register 100 is P01.00, the write cleared above; its answer adds no message and no result.
    Answer(&CMachine::SFunCallback_Upload, TransferKey(1, 100), FUNC_WRITE_REGISTER, 100, {2});
    EXPECT_EQ(m_log.Count(WM_MACHINE_UPLOAD_BLOCK), blocksPosted);
    EXPECT_TRUE(machine.TransferResults().empty());
}

TEST_F(MachineViewsTest, ADisconnectDuringATransferListsWhatWasNotAnswered) {
    CMachine& machine = Connected("VX410");
    ASSERT_TRUE(machine.WriteParameterList({{0, 3, 6000}, {0, 4, 3500}}));
    // Both writes are still pending, so both become unanswered failures and the transfer stop is
    // posted once.
    machine.Disconnect();
    const std::vector<tagTransferResult> results = machine.TransferResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].nStatus, 0);
    EXPECT_EQ(std::string(results[0].ReasonKey()), "IDS_DlgUpDownResult_str9");
    EXPECT_EQ(machine.PendingCount(), 0u);
    EXPECT_EQ(m_log.Count(WM_MACHINE_UPLOAD_STOPPED), 1u);
    machine.Disconnect(); // nothing under way: nothing to stop
    EXPECT_EQ(m_log.Count(WM_MACHINE_UPLOAD_STOPPED), 1u);
}

TEST_F(MachineViewsTest, ATransferAskedForWhileLostWaitsForTheDrive) {
    CMachine& machine = Connected("VX410");
    // A link check with no answer marks the drive lost.
    const auto linkCheckTimesOut = [&] {
        Answer(&CMachine::SFunCallback_LinkCheck, kLinkCheckKey, FUNC_READ_REGISTERS, 0, {0},
               RESULT_NO_ANSWER);
    };
    linkCheckTimesOut();
    ASSERT_EQ(machine.GetConnectState(), kMachineLost);
    // The upload is accepted while the drive is lost and stays queued instead of failing.
    ASSERT_TRUE(machine.ReadAllParameters());
    // Probes and keep-alives of the lost drive go on failing; the upload stays queued.
    linkCheckTimesOut();
    EXPECT_EQ(machine.PendingCount(), machine.ReadBlocks().size());
    EXPECT_EQ(m_log.Count(WM_MACHINE_UPLOAD_STOPPED), 0u);
    // The drive back: the blocks are answered as they come.
    const uint32_t first = machine.ReadBlocks()[0];
    // Any answered block brings the machine back to connected.
    AnswerBlock(first, 5, RESULT_ACCEPTED);
    EXPECT_EQ(machine.GetConnectState(), kMachineConnected);
    EXPECT_EQ(m_log.Count(WM_MACHINE_UPLOAD_BLOCK, static_cast<intptr_t>(first & 0xFFFF)), 1u);
}

TEST_F(MachineViewsTest, ParameterFileHoldsTheValuesOfTheModel) {
    CMachine& machine = Connected("VX410");
    // Stores P00.03 to P00.05, so P00.04 holds 4000.
    Read(MachineTaskKey(1, 3, 3), 3, {5000, 4000, 1});
    const std::string path = (m_settings.Folder() / "set.dat").string();
    ASSERT_EQ(machine.SaveParameterFile(path), FILE_SUCCESS);
    std::string model;
    std::vector<tagParameterRecord> records;
    ASSERT_EQ(CParameterFile::Read(path, model, records), CParameterFile::READ_OK);
    EXPECT_EQ(model, "VX410");
    const auto p0004 = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.nGroup == 0 && r.nPosition == 4;
    });
    ASSERT_NE(p0004, records.end());
    EXPECT_EQ(p0004->wValue, 4000);
    for (const tagParameterRecord& record : records)
        EXPECT_NE(record.nGroup, 28); // the hidden group is not in it
    // Saving into a folder that does not exist fails.
    EXPECT_NE(machine.SaveParameterFile((m_settings.Folder() / "no" / "set.dat").string()),
              FILE_SUCCESS);
}

// ---- oscilloscope -------------------------------------------------------------------

TEST_F(MachineViewsTest, OscilloscopeKeepAliveAndPollingStop) {
    // Link type 1 is Ethernet.
    CMachine& machine = Connected("VX410", 1);
    ASSERT_TRUE(machine.KeepOscilloAlive());
    // Two cyclic tasks: the link's own keep-alive and the oscilloscope's.
    ASSERT_EQ(Tasks(TASK_TYPE_CYCLE), 2);
    ASSERT_TRUE(machine.StopOscilloAlive());
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE, TASK_STATE_REMOVE), 1); // the link's keep-alive stays
    // Asked for again before removal, the oscilloscope keep-alive leaves the remove state.
    ASSERT_TRUE(machine.KeepOscilloAlive());                 // asked for again: back in use
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE, TASK_STATE_REMOVE), 0);

    std::atomic<int> calls{0};
    const int polled = Tasks(TASK_TYPE_CYCLE_SORTED);
    // One sorted cyclic read per register, two here.
    ASSERT_TRUE(machine.StartOscilloPolling({0x5000, 0x5020},
                                            [&](uint32_t, uint32_t, const uint16_t*) { ++calls; }));
    ASSERT_EQ(Tasks(TASK_TYPE_CYCLE_SORTED), polled + 2);
    ASSERT_TRUE(machine.StopOscilloPolling());
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE_SORTED, TASK_STATE_REMOVE), 2);
    // An answer that arrives after polling stopped; the pause gives any sink call time to run, so
    // zero calls means it was dropped.
    Read(kOscilloPollKeyBase, 0x5000, {1}); // an answer already on its way
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 0);

    // On a serial line there is no keep-alive, and the link check keeps its key.
    CMachine& serial = Connected("VX410");
    EXPECT_FALSE(serial.KeepOscilloAlive());
    EXPECT_FALSE(serial.StopOscilloAlive());
    EXPECT_EQ(Tasks(TASK_TYPE_CYCLE, TASK_STATE_REMOVE), 0);
}

TEST_F(MachineViewsTest, PollingSinkRunsOutsideTheCallback) {
    CMachine& machine = Connected("VX410");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::vector<uint32_t>> answered;
    std::atomic<bool> blockedTheCallback{false};
    // The sink waits up to 5 s for release. If Read ran the sink itself, Read would not return
    // until that wait timed out, release would come too late and the flag would be set.
    ASSERT_TRUE(machine.StartOscilloPolling(
        {0x5000}, [&](uint32_t reg, uint32_t count, const uint16_t* words) {
            // Inside the callback the caller (the manager, holding its lock) would wait.
            if (released.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
                blockedTheCallback = true;
            answered.set_value({reg, count, words[0]});
        }));
    Read(kOscilloPollKeyBase, 0x5000, {77}); // returns while the sink waits
    release.set_value();
    std::future<std::vector<uint32_t>> result = answered.get_future();
    ASSERT_EQ(result.wait_for(machinetest::kPatience), std::future_status::ready);
    // The sink receives the register, the count and the first word.
    EXPECT_EQ(result.get(), (std::vector<uint32_t>{0x5000, 1, 77}));
    EXPECT_FALSE(blockedTheCallback);
}

TEST(OscilloRelayTest, KeepsTheNewestAnswersForASlowConsumerInOrder) {
    COscilloRelay relay;
    // A null sink is refused, and so is a push before Start.
    EXPECT_FALSE(relay.Start(nullptr));
    EXPECT_FALSE(relay.Push(0x5000, 1, std::vector<uint16_t>{1}.data())); // not started
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    std::vector<uint16_t> seen;
    // The sink holds the test mutex while blocked on the first value, so the poll loop below
    // cannot read seen until release.
    ASSERT_TRUE(relay.Start([&](uint32_t, uint32_t, const uint16_t* words) {
        std::lock_guard lock(mutex);
        seen.push_back(words[0]);
        if (seen.size() == 1) {
            entered.set_value();
            released.wait(); // a consumer busy painting
        }
    }));
    EXPECT_TRUE(relay.IsRunning());
    const auto push = [&](uint16_t word) { return relay.Push(0x5000, 1, &word); };
    ASSERT_TRUE(push(0));
    // Waiting until the consumer is inside the first value makes every later push queue up.
    entered.get_future().wait();
    // With kMaxQueued as N, values 1 to N + 44 are pushed; the oldest 44 (1 to 44) are dropped and
    // 45 to N + 44 are kept, so N + 1 values are seen in all.
    const size_t more = COscilloRelay::kMaxQueued + 44;
    for (size_t i = 1; i <= more; ++i)
        ASSERT_TRUE(push(static_cast<uint16_t>(i)));
    EXPECT_EQ(relay.Dropped(), 44u);
    release.set_value();
    const auto deadline = std::chrono::steady_clock::now() + machinetest::kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        std::lock_guard lock(mutex);
        if (seen.size() == COscilloRelay::kMaxQueued + 1)
            break;
    }
    // After Stop the relay is no longer running and refuses pushes.
    relay.Stop();
    EXPECT_FALSE(relay.IsRunning());
    EXPECT_FALSE(push(1));
    std::vector<uint16_t> expected{0};
    for (size_t i = 45; i <= more; ++i)
        expected.push_back(static_cast<uint16_t>(i));
    EXPECT_EQ(seen, expected); // the oldest waiting ones went first
}

TEST_F(MachineViewsTest, LongWritesAreSplitPerLinkAndCompletedOnce) {
    struct tagCase {
        int linkType;
        uint8_t func;
        std::vector<std::pair<uint32_t, uint32_t>> parts; // register, count
    };
    // Over UDP the 128 registers go as 100 + 28 (0x3464 = 0x3400 + 100); over serial as eight
    // writes of 16.
    const tagCase cases[] = {
        {1, FUNC_WRITE_SEVERAL_UDP, {{0x3400, 100}, {0x3464, 28}}},
        {3,
         FUNC_WRITE_REGISTERS,
         {{0x3400, 16},
          {0x3410, 16},
          {0x3420, 16},
          {0x3430, 16},
          {0x3440, 16},
          {0x3450, 16},
          {0x3460, 16},
          {0x3470, 16}}},
    };
    std::vector<uint16_t> block(128);
    std::iota(block.begin(), block.end(), uint16_t{1});
    // Completion is reported as (start register << 16) + result.
    const intptr_t done = (0x3400 << 16) + RESULT_ACCEPTED;
    for (const tagCase& c : cases) {
        CMachine& machine = Connected("VX410", c.linkType);
        // The log is cleared so counts from the previous case do not carry over.
        m_log.Clear();
        const int before = Tasks(TASK_TYPE_ONCE_FIRST);
        // A one-register write to the block's address stays a task of its own.
        const uint16_t one = 1;
        ASSERT_TRUE(machine.WriteRegisters(0x3400, 1, &one, FUNC_WRITE_REGISTER));
        ASSERT_TRUE(machine.WriteRegisters(0x3400, 128, block.data(), c.func));
        // The single write plus one task per part.
        EXPECT_EQ(Tasks(TASK_TYPE_ONCE_FIRST), before + 1 + static_cast<int>(c.parts.size()));
        const auto answer = [&](const std::pair<uint32_t, uint32_t>& part, uint8_t result) {
            // extra carries kSplitWriteFlag with the start register, marking each answer as a part
            // of the write at 0x3400.
            Answer(&CMachine::SFunCallback_WriteDone, MachineTaskKey(0, part.second, part.first),
                   c.func, part.first, {}, result, kSplitWriteFlag | 0x3400);
        };
        for (const auto& part : c.parts) {
            // Completion is held back until the last part is answered.
            EXPECT_EQ(m_log.Count(WM_MACHINE_WRITE_DONE), 0u);
            answer(part, RESULT_ACCEPTED);
        }
        EXPECT_EQ(m_log.Count(WM_MACHINE_WRITE_DONE), 1u);
        EXPECT_EQ(m_log.Count(WM_MACHINE_WRITE_DONE, done), 1u);

        // A refused part ends the write: the rest is not sent, the refusal reported once.
        ASSERT_TRUE(machine.WriteRegisters(0x3400, 128, block.data(), c.func));
        answer(c.parts[0], kRefused);
        EXPECT_EQ(m_log.Count(WM_MACHINE_WRITE_DONE, (0x3400 << 16) + kRefused), 1u);
        EXPECT_EQ(m_log.Count(WM_MACHINE_NOTICE, (0x3400 << 16) + kRefused), 1u);
        // Every part after the refused first one is marked for removal.
        EXPECT_EQ(Tasks(TASK_TYPE_ONCE_FIRST, TASK_STATE_REMOVE),
                  static_cast<int>(c.parts.size()) - 1);
        answer(c.parts[1], RESULT_ACCEPTED);
        // Two completions in all: the finished write and the refusal; the late accepted answer of
        // a removed part adds none.
        EXPECT_EQ(m_log.Count(WM_MACHINE_WRITE_DONE), 2u);
    }
    // The write would end at 0x1003F, beyond 16-bit register addresses, and is refused.
    EXPECT_FALSE(m_machine->WriteRegisters(0xFFC0, 128, block.data(), FUNC_WRITE_REGISTERS));
}

TEST_F(MachineViewsTest, ParameterWordFollowsTheValueAtAFixedAddress) {
    CMachine& machine = Connected("VX410");
    // P02.01 is register 201, read through an atomic word that stays at one address.
    const std::atomic<uint16_t>* rated = machine.Data().ParameterWord(2, 1);
    ASSERT_NE(rated, nullptr);
    // Until an answer arrives the word holds the decoder's unknown value.
    EXPECT_EQ(rated->load(), CMachineDecoder::kUnknown);
    Read(MachineTaskKey(1, 1, 201), 201, {380});
    EXPECT_EQ(rated->load(), 380);
    ASSERT_TRUE(machine.WriteCode(2, 1, 400));
    // A write changes the value in place; the address does not move.
    EXPECT_EQ(machine.Data().ParameterWord(2, 1), rated);
    EXPECT_EQ(rated->load(), 400);
    EXPECT_EQ(machine.Data().ParameterWord(30, 0), nullptr);
    EXPECT_EQ(machine.Data().ParameterWord(0, 100), nullptr);

    // A channel follows the word while the worker stores answers (no copy, no lock).
    std::thread answers([&] {
        // Values 401 to 1400 are stored in rising order, so any decrease seen by the reader counts
        // as going backwards.
        for (uint16_t v = 401; v <= 1400; ++v)
            Read(MachineTaskKey(1, 1, 201), 201, {v});
    });
    uint16_t last = 400;
    int backwards = 0;
    const auto deadline = std::chrono::steady_clock::now() + machinetest::kPatience;
    // Stops when 1400 is seen or the patience runs out.
    while (last < 1400 && std::chrono::steady_clock::now() < deadline) {
        const uint16_t now = rated->load();
        backwards += now < last;
        last = now;
    }
    answers.join();
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(last, 1400);
}

// ---- readings and records across threads (run under ThreadSanitizer) -----------------

TEST_F(MachineViewsTest, ReadingsAreOneConsistentSetWhileAnswersArrive) {
    CMachine& machine = Connected("VX7100");
    const uint32_t faultReg = 2600;
    const uint32_t watchKey = MachineTaskKey(3, 6, faultReg);
    std::vector<uint16_t> fault(6, 0);
    // Fault 94 is bit 94 % 16 = 14 of word 94 / 16 = 5, the bit tested below.
    fault[94 / 16] = static_cast<uint16_t>(1u << (94 % 16)); // a fault, not an alarm
    const std::vector<uint16_t> clear(6, 0);
    std::atomic<bool> stop{false};
    std::thread answers([&] {
        for (int i = 0; i < 2000; ++i)
            Read(watchKey, faultReg, i % 2 ? clear : fault);
        stop = true;
    });
    int inconsistent = 0;
    int seenFault = 0;
    while (!stop) {
        const tagMachineReadings r = machine.Readings();
        const bool bit = r.faultWords.size() == 6 && (r.faultWords[5] & (1u << 14)) != 0;
        // Within one Readings result the bit must be set exactly when the pending fault is 94.
        inconsistent += bit != (r.nPendingFault == 94);
        seenFault += bit;
    }
    answers.join();
    EXPECT_EQ(inconsistent, 0);
    EXPECT_EQ(machine.Readings().nConnectState, kMachineConnected);
    (void)seenFault; // how often the reader came between the answers varies
}

TEST_F(MachineViewsTest, DayRecordsAreReadWhileFaultsAreAdded) {
    CMachine& machine = Connected("VX410");
    const uint32_t watchKey = MachineTaskKey(3, 1, 900);
    // A negative count would mean an invalid day; records already in the file are the baseline.
    const int before = machine.RecordCountOfDay(CConverterFile::DAY_FAULT, 3, 10);
    ASSERT_GE(before, 0);
    constexpr int kFaults = 200;
    std::thread faults([&] {
        for (int i = 0; i < kFaults; ++i) {
            // Raising fault 12, reading its record at 903, then clearing it makes one new fault
            // record per round.
            Read(watchKey, 900, {12});
            // Records alike are stored once: the clock stands still, the parameters differ.
            Read(kFaultRecordKeyBase, 903, {static_cast<uint16_t>(i), 2, 3, 4, 5, 6, 7});
            Read(watchKey, 900, {0});
        }
    });
    size_t seen = 0;
    int wrong = 0;
    std::vector<tagValueInfo> records;
    const auto deadline = std::chrono::steady_clock::now() + machinetest::kPatience;
    // Reads until every new record is visible or the patience runs out.
    while (seen < static_cast<size_t>(before + kFaults) &&
           std::chrono::steady_clock::now() < deadline) {
        if (!machine.RecordsOfDay(CConverterFile::DAY_FAULT, 3, 10, records)) {
            ++wrong;
            break;
        }
        // The record count must never drop between reads.
        wrong += records.size() < seen; // records lost
        seen = records.size();
        for (size_t i = static_cast<size_t>(before); i < records.size(); ++i)
            wrong += records[i].nValue[1] != 12 || records[i].nValueNum != 9;
        wrong +=
            machine.RecordCountOfDay(CConverterFile::DAY_FAULT, 3, 10) < static_cast<int>(seen);
    }
    faults.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(seen, static_cast<size_t>(before + kFaults));
    ASSERT_TRUE(
        machine.RecordsOfDay(CConverterFile::DAY_FAULT, 3, 10, records, before + kFaults - 1));
    EXPECT_EQ(records.size(), 1u);
    // Month 13 is not a valid day, so the count is -1.
    EXPECT_EQ(machine.RecordCountOfDay(CConverterFile::DAY_FAULT, 13, 1), -1);
}

} // namespace
