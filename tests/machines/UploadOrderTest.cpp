// What a listener that counts the answered blocks of a transfer (0x507) sees when a block
// is counted: its values stored, its refusal noticed, the end of the transfer posted.
// The answers are handed to the upload handler as the manager's worker does.
#include "CommuManage.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t kRefused = 3; // the drive's exception: value outside the limits

// On every 0x507: the first value of the answered block as the machine object holds
// it, and the refusals and stops posted so far.
class CBlockWatcher : public IMessageTarget {
public:
    struct tagSeen {
        uint16_t value;
        int notices;
        int stops;
    };
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t argument) override {
        if (message == WM_MACHINE_NOTICE && (argument & 0xFFFF) == kRefused)
            ++notices;
        else if (message == WM_MACHINE_UPLOAD_STOPPED)
            ++stops;
        else if (message == WM_MACHINE_UPLOAD_BLOCK)
            seen.push_back(
                {reinterpret_cast<CMachine*>(wParam)->Data().SlotValue(slot), notices, stops});
    }
    int slot = 0;
    int notices = 0;
    int stops = 0;
    std::vector<tagSeen> seen;
};

class UploadOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        machinetest::LoadModels({"VX410"});
        CLocalClock::SetSource(&m_clock);
        CMachine::SetManagerProvider(&m_provider);
        tagConverterInfo info;
        info.strMachineType = "VX410";
        info.strKey = "drive1";
        info.nSerialAddress = 1;
        m_machine =
            std::make_unique<CMachine>(info, nullptr, tagMachineSetup{&m_watcher, nullptr, false});
        ASSERT_TRUE(m_machine->ConnectSerial({1, 9600, 8, 1, 'n'}));
        ASSERT_TRUE(m_machine->ReadAllParameters());
        m_blocks = m_machine->ReadBlocks();
        ASSERT_GT(m_blocks.size(), 2u);
    }
    void TearDown() override {
        m_machine.reset();
        CMachine::SetManagerProvider(nullptr);
        CLocalClock::SetSource(nullptr);
    }
    // Answers block i with every word set to value.
    void Answer(size_t i, uint16_t value, uint8_t result) {
        const uint32_t reg = m_blocks[i] >> 16;
        const uint32_t count = m_blocks[i] & 0xFFFF;
        std::vector<uint16_t> words(count, value);
        m_watcher.slot = m_machine->Data().SlotOfRegister(reg);
        CMachine::SFunCallback_Upload(m_machine.get(), TransferKey(count, reg), 1,
                                      FUNC_READ_REGISTERS, reg, count, words.data(), 0,
                                      COMMU_TYPE_SERIAL, COMMU_STATE_CONNECTED, result);
    }

    CManualClock m_clock{tagLocalTime{2026, 3, 10, 10, 0, 0, 0, 2}};
    machinetest::CTestSettings m_settings;
    machinetest::CFakeProvider m_provider;
    CBlockWatcher m_watcher;
    std::unique_ptr<CMachine> m_machine;
    std::vector<uint32_t> m_blocks;
};

TEST_F(UploadOrderTest, ABlockIsCountedOnlyOnceItsOutcomeIsPosted) {
    Answer(0, 42, RESULT_ACCEPTED);
    Answer(1, 43, kRefused);
    Answer(2, 44, RESULT_NO_ANSWER);
    ASSERT_EQ(m_watcher.seen.size(), 3u);
    EXPECT_EQ(m_watcher.seen[0].value, 42);  // stored before it was counted
    EXPECT_EQ(m_watcher.seen[1].notices, 1); // its refusal came first
    EXPECT_EQ(m_watcher.seen[2].stops, 1);   // and the end of the transfer
}

} // namespace
