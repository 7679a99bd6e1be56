/*
 * Tests the global g_CommuAction registry, which hands out shared communication managers and
 * records which machine objects use them. Each test registers machines by address, checks
 * reference counts through GetManagerInfo and removes them again. The fixture's destructor clears
 * every list, so global state does not carry from one test into the next. Serial tests talk
 * through a pseudo-terminal mapped to COM port 21 in a scratch settings file.
 */
#include "CommuAction.h"
#include "CommuManage.h"
#include "IniProfile.h"
#include "TaskLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // The local Ethernet address and the port mapping go into the scratch settings before any
    // manager is requested.
    RegistryTest() {
        ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", settings.Path());
        settings.MapPort(kComPort, pty.SlavePath());
    }
    ~RegistryTest() override { g_CommuAction.ClearAllList(); }

    static constexpr int kComPort = 21;
    CScratchSettings settings;
    CPtyPair pty;
    // Only their addresses are used, as the machine pointers handed to the registry.
    int machineA = 0, machineB = 0, machineC = 0;
};

TEST_F(RegistryTest, UdpManagersAreSharedPerPortPairAndDestroyedWithTheLastUser) {
    const uint16_t port = FreeUdpPort();
    const uint16_t oscPort = FreeUdpPort();
    CCommuManage* shared = g_CommuAction.GetEthernetUDPManager(port, oscPort, &machineA);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(g_CommuAction.GetEthernetUDPManager(port, oscPort, &machineB), shared);
    ASSERT_NE(g_CommuAction.GetManagerInfo(shared), nullptr);
    // Both machines hold the one manager, so its count is 2.
    EXPECT_EQ(g_CommuAction.GetManagerInfo(shared)->nRefCount, 2);
    // The same normal port with another oscilloscope port is refused.
    EXPECT_EQ(g_CommuAction.GetEthernetUDPManager(port, FreeUdpPort(), &machineC), nullptr);
    EXPECT_EQ(g_CommuAction.GetManagerInfo(shared)->nRefCount, 2);

    g_CommuAction.RemoveManager(shared, &machineA);
    EXPECT_EQ(g_CommuAction.GetMachine(&machineA), nullptr);
    EXPECT_EQ(g_CommuAction.GetMachine(&machineB), &machineB);
    EXPECT_EQ(g_CommuAction.GetManagerInfo(shared)->nRefCount, 1);
    // A manager that still has a user stays connected after another user leaves.
    EXPECT_EQ(shared->UserGetCommuState(), COMMU_STATE_CONNECTED);

    g_CommuAction.RemoveManager(shared, &machineB);
    // Removing the last user drops the manager from the registry.
    EXPECT_EQ(g_CommuAction.GetManagerInfo(shared), nullptr);
    // The port is free again: a new request creates a new manager.
    CCommuManage* fresh = g_CommuAction.GetEthernetUDPManager(port, oscPort, &machineA);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(g_CommuAction.GetManagerInfo(fresh)->nRefCount, 1);
    EXPECT_EQ(fresh->UserGetCommuState(), COMMU_STATE_CONNECTED);
}

TEST_F(RegistryTest, SerialManagersAreSharedOnlyWithIdenticalSettings) {
    const tagSerialInfo com{kComPort, 19200, 8, 1, 'n'};
    CCommuManage* shared = g_CommuAction.GetSerialManager(com, &machineA);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(g_CommuAction.GetSerialManager(com, &machineB), shared);
    EXPECT_EQ(g_CommuAction.GetManagerInfo(shared)->nRefCount, 2);
    // A different baud rate on the same port is refused, and the refused machine is not
    // registered.
    EXPECT_EQ(g_CommuAction.GetSerialManager({kComPort, 9600, 8, 1, 'n'}, &machineC), nullptr);
    EXPECT_EQ(g_CommuAction.GetMachine(&machineC), nullptr); // refused: not registered

    // A port that cannot be opened gives no manager and leaves the machine unregistered.
    settings.MapPort(kComPort + 1, "/dev/no-such-port");
    EXPECT_EQ(g_CommuAction.GetSerialManager({kComPort + 1, 19200, 8, 1, 'n'}, &machineC), nullptr);
    EXPECT_EQ(g_CommuAction.GetMachine(&machineC), nullptr);

    // Settings pushed to every serial manager: a long time-out becomes a short one.
    CDoneLog log;
    ASSERT_TRUE(shared->UserAddTask(Task(log, TASK_TYPE_ONCE, 1, 0, 60000, 1, 3, 1, 1)));
    // The request must reach the pty before its time-out is changed, so the change hits a task
    // already sent.
    ASSERT_FALSE(pty.Read(8).empty());
    // Shortening the time-out to 50 ms on the task in flight makes it end with no answer long
    // before its original 60000 ms.
    g_CommuAction.ModifyTask(tagUserAction{2, 0, 2, 1, 0, 0}, 50, 1);
    ASSERT_TRUE(log.Wait(1));
    EXPECT_EQ(log.Done()[0].result, RESULT_NO_ANSWER);

    // ClearAllList both removes the managers and forgets their machines.
    g_CommuAction.ClearAllList();
    EXPECT_EQ(g_CommuAction.GetManagerInfo(shared), nullptr);
    EXPECT_EQ(g_CommuAction.GetMachine(&machineB), nullptr);
}

// What a machine object's callback does first: check that its machine still exists.
struct tagLateCallback {
    std::atomic<int> calls{0};
    std::atomic<int> acted{0};
    static void OnDone(void* user, uint32_t, uint32_t, uint8_t, uint32_t, uint32_t, uint16_t*,
                       uint32_t, enCommuType, enCommuState, uint8_t) {
        auto* self = static_cast<tagLateCallback*>(user);
        if (g_CommuAction.GetMachine(user) != nullptr)
            ++self->acted;
        ++self->calls;
    }
};

TEST_F(RegistryTest, ALateCallbackAfterRemoveManagerFindsNoMachine) {
    const uint16_t port = FreeUdpPort();
    const uint16_t oscPort = FreeUdpPort();
    tagLateCallback gone;
    CCommuManage* manager = g_CommuAction.GetEthernetUDPManager(port, oscPort, &gone);
    ASSERT_NE(manager, nullptr);
    // A second user keeps the manager alive, so removing the first leaves the task running to its
    // time-out.
    ASSERT_EQ(g_CommuAction.GetEthernetUDPManager(port, oscPort, &machineB), manager);

    tagTaskItem task{};
    task.enType = TASK_TYPE_ONCE;
    task.nKey = 1;
    task.wTimeOut = 100; // nobody answers
    task.byRetry = 1;
    task.pfnCallBack = tagLateCallback::OnDone;
    task.pUser = &gone;
    task.nDevAddr = kDrive;
    task.byFunCode = 3;
    task.nCount = 1;
    ASSERT_TRUE(manager->UserAddTask(task));
    // The machine is unregistered while its task is still pending. The callback still fires once
    // but finds no machine, so acted stays 0.
    g_CommuAction.RemoveManager(manager, &gone);
    // Polls up to 2000 times 10 ms, 20 s in all, for the time-out callback.
    for (int i = 0; i < 2000 && gone.calls == 0; ++i)
        usleep(10000);
    EXPECT_EQ(gone.calls.load(), 1);
    EXPECT_EQ(gone.acted.load(), 0);
}

} // namespace
