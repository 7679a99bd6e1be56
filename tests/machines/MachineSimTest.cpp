// Machine objects end to end: the process-wide manager registry, real UDP sockets on
// loopback and a pseudo-terminal, and the drive simulator behind them.
#include "CommuAction.h"
#include "ConverterFile.h"
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "LocalClock.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineTestSupport.h"
#include "ModelRegistry.h"
#include "ParameterFile.h"
#include "SettingStore.h"
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

using machinetest::CMessageLog;
using machinetest::kPatience;

constexpr const char* kVx410 = "127.0.0.2";
constexpr const char* kRta180 = "127.0.0.3";
constexpr int kComPort = 41;

struct tagDrive {
    CConverterFile file;
    std::unique_ptr<CMachine> machine;
};

class MachineSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        machinetest::LoadModels({"VX410", "RTA180"});
        // The links bind to 127.0.0.1, the simulated drives answer on 127.0.0.2 and .3.
        ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", m_links.Path());
        m_port = linktest::FreeUdpPort();
        m_serialLink = (m_settings.Folder() / "drives.pty").string();
        m_links.MapPort(kComPort, m_serialLink);
    }
    void TearDown() override {
        m_drives.clear();
        m_sim.Stop();
    }

    bool StartSim(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--program", ZOR_PROGRAM_FOLDER, "--port",
                                         std::to_string(m_port)};
        args.insert(args.end(), extra.begin(), extra.end());
        const bool started = m_sim.Start(args);
        EXPECT_TRUE(started) << m_sim.Output();
        return started;
    }

    // A drive of the project with its own folder; linkType 1 Ethernet, 3 serial.
    tagDrive& Add(const std::string& model, int linkType, uint32_t address) {
        auto drive = std::make_unique<tagDrive>();
        tagConverterInfo info;
        info.strMachineType = model;
        info.strKey = "drive" + std::to_string(m_drives.size() + 1);
        info.nLinkType = linkType;
        info.nEthernetAddress = static_cast<int32_t>(address);
        info.nSerialAddress = static_cast<int32_t>(address);
        EXPECT_EQ(drive->file.Open(m_settings.Folder().string(), &info), FILE_SUCCESS);
        drive->machine =
            std::make_unique<CMachine>(info, &drive->file, tagMachineSetup{&m_log, nullptr, true});
        m_drives.push_back(std::move(drive));
        return *m_drives.back();
    }
    static uint32_t Ip(const char* dotted) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        std::sscanf(dotted, "%u.%u.%u.%u", &a, &b, &c, &d);
        return (a << 24) | (b << 16) | (c << 8) | d;
    }
    bool ConnectUdp(CMachine& machine) {
        return machine.ConnectEthernet(m_port, static_cast<uint16_t>(m_port + 1));
    }
    // Messages of one machine object.
    size_t Count(const CMachine& machine, uint32_t message,
                 std::optional<intptr_t> argument = std::nullopt) const {
        size_t n = 0;
        for (const tagPostedMessage& m : m_log.All())
            if (m.wParam == reinterpret_cast<uintptr_t>(&machine) && m.nMessage == message &&
                (!argument || m.lParam == *argument))
                ++n;
        return n;
    }
    // The parameters the 0x507 messages of one machine object report as handled.
    intptr_t Handled(const CMachine& machine) const {
        intptr_t sum = 0;
        for (const tagPostedMessage& m : m_log.All())
            if (m.wParam == reinterpret_cast<uintptr_t>(&machine) &&
                m.nMessage == WM_MACHINE_UPLOAD_BLOCK)
                sum += m.lParam;
        return sum;
    }
    template <typename Condition> static bool Eventually(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    bool WaitState(const CMachine& machine, int32_t state) {
        return Eventually([&] { return machine.GetConnectState() == state; });
    }

    machinetest::CTestSettings m_settings;
    linktest::CScratchSettings m_links;
    CSimProcess m_sim;
    CMessageLog m_log;
    uint16_t m_port = 0;
    std::string m_serialLink;
    std::vector<std::unique_ptr<tagDrive>> m_drives;
};

TEST_F(MachineSimTest, UdpDriveReadsWritesUploadsAndKeepsItsLinkOnAReconnect) {
    ASSERT_TRUE(StartSim({"--udp", std::string(kVx410) + ":VX410"}));
    tagDrive& drive = Add("VX410", 1, Ip(kVx410));
    CMachine& machine = *drive.machine;
    ASSERT_TRUE(ConnectUdp(machine));
    ASSERT_TRUE(WaitState(machine, kMachineConnected));
    EXPECT_TRUE(Eventually([&] { return Count(machine, WM_MACHINE_NOTICE, kNoticeLinkUp) > 0; }));

    // P00.03, maximum output frequency: 10.00 to 600.00 Hz.
    const intptr_t p0003 = (1 << 16) + 3;
    // The start-up reads may have stored P00.03 already: wait for this read's own message.
    const size_t stored = m_log.Count(WM_MACHINE_POLL_STORED, p0003);
    ASSERT_TRUE(machine.WriteParameter(3, 4000));
    ASSERT_TRUE(machine.ReadRegisters(3, 0, 1));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_POLL_STORED, p0003, kPatience, stored + 1));
    EXPECT_EQ(machine.Data().ParameterValue(0, 3), 4000);
    EXPECT_EQ(machine.ParameterText(0, 3, 4000), "40.00");

    ASSERT_TRUE(machine.WriteParameter(3, 999)); // below the minimum
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_NOTICE, (3 << 16) + 3));
    EXPECT_EQ(machine.Data().ParameterValue(0, 3), 4000);

    const size_t blocks = machine.ReadBlocks().size();
    ASSERT_TRUE(machine.ReadAllParameters());
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_UPLOAD_BLOCK, std::nullopt, kPatience, blocks));
    EXPECT_EQ(machine.PendingCount(), 0u);
    EXPECT_EQ(Count(machine, WM_MACHINE_UPLOAD_STOPPED), 0u);
    EXPECT_TRUE(machine.Data().IsRead(0, 3));
    EXPECT_TRUE(m_log.WaitFor(WM_MACHINE_CONFIG_SAVED));

    // A download joins consecutive codes of a group into one write on Ethernet.
    // Limits are those before the write: P00.04 stays below the old P00.03.
    ASSERT_TRUE(machine.WriteParameterList({{0, 3, 6000}, {0, 4, 3500}, {0, 5, 100}}));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_UPLOAD_BLOCK, std::nullopt, kPatience, blocks + 1));
    const size_t storedThree = m_log.Count(WM_MACHINE_POLL_STORED, (3 << 16) + 3);
    ASSERT_TRUE(machine.ReadRegisters(3, 0, 3));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_POLL_STORED, (3 << 16) + 3, kPatience, storedThree + 1));
    EXPECT_EQ(machine.Data().ParameterValue(0, 3), 6000);
    EXPECT_EQ(machine.Data().ParameterValue(0, 4), 3500);
    EXPECT_EQ(machine.Data().ParameterValue(0, 5), 100);
    EXPECT_EQ(Count(machine, WM_MACHINE_NOTICE), 2u); // link up and the refused write

    CCommuManage* manager = machine.Manager();
    const size_t stateChanges = Count(machine, WM_MACHINE_LINK_STATE);
    ASSERT_TRUE(ConnectUdp(machine));
    EXPECT_EQ(machine.Manager(), manager);
    EXPECT_EQ(g_CommuAction.GetManagerInfo(manager)->nRefCount, 1);
    EXPECT_EQ(Count(machine, WM_MACHINE_NOTICE, kNoticeReleased), 0u);
    EXPECT_EQ(Count(machine, WM_MACHINE_LINK_STATE), stateChanges);

    // The drive file holds the last values (read once the object's threads have ended).
    drive.machine.reset();
    EXPECT_EQ(drive.file.GetConfig(0, 3), 6000);
    EXPECT_EQ(drive.file.GetConfig(0, 4), 3500);
}

TEST_F(MachineSimTest, LostUdpDriveIsProbedAloneAndComesBack) {
    ASSERT_TRUE(StartSim({"--udp", std::string(kVx410) + ":VX410"}));
    CMachine& machine = *Add("VX410", 1, Ip(kVx410)).machine;
    ASSERT_TRUE(ConnectUdp(machine));
    ASSERT_TRUE(WaitState(machine, kMachineConnected));

    m_sim.Send(std::string("silent ") + kVx410 + " on");
    ASSERT_TRUE(m_sim.WaitFor("not answering"));
    ASSERT_TRUE(machine.ReadAllParameters());
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_UPLOAD_STOPPED));
    EXPECT_EQ(machine.GetConnectState(), kMachineLost);
    EXPECT_EQ(machine.PendingCount(), 0u);
    const auto polling = [&](enTaskState state) {
        return machine.Manager()->UserGetTaskNum(TASK_TYPE_CYCLE_SORTED, machine.DeviceAddress(),
                                                 state);
    };
    const int polled =
        machine.Manager()->UserGetTaskNum(TASK_TYPE_CYCLE_SORTED, machine.DeviceAddress());
    ASSERT_GT(polled, 0);
    EXPECT_EQ(polling(TASK_STATE_SUSPENDED), polled);
    ASSERT_TRUE(Eventually([&] { return machine.ReconnectAttempts() >= 3; }));

    const size_t polls = Count(machine, WM_MACHINE_POLL_STORED);
    m_sim.Send(std::string("silent ") + kVx410 + " off");
    ASSERT_TRUE(WaitState(machine, kMachineConnected));
    EXPECT_EQ(polling(TASK_STATE_SUSPENDED), 0);
    EXPECT_TRUE(Eventually([&] { return Count(machine, WM_MACHINE_POLL_STORED) > polls; }));
}

TEST_F(MachineSimTest, SharedLinkProbesALostDriveOnlyEveryRetryTime) {
    CSettingStore::Instance().SetRetryTime(600000);
    CSettingStore::Instance().SetRetryConnect(false);
    ASSERT_TRUE(StartSim(
        {"--udp", std::string(kVx410) + ":VX410", "--udp", std::string(kRta180) + ":RTA180"}));
    CMachine& lost = *Add("VX410", 1, Ip(kVx410)).machine;
    CMachine& working = *Add("RTA180", 1, Ip(kRta180)).machine;
    ASSERT_TRUE(ConnectUdp(lost));
    ASSERT_TRUE(ConnectUdp(working));
    ASSERT_EQ(lost.Manager(), working.Manager());
    ASSERT_TRUE(WaitState(lost, kMachineConnected));
    ASSERT_TRUE(WaitState(working, kMachineConnected));
    // A connecting drive is probed too when its reconnect pass runs before its first
    // answer, and on a shared link the next probe then waits the retry time: reconnecting
    // is switched on only once both answer, so the loss below makes the first probe.
    ASSERT_EQ(lost.ReconnectAttempts(), 0);
    CSettingStore::Instance().SetRetryConnect(true);

    m_sim.Send(std::string("silent ") + kVx410 + " on");
    // Else the few blocks of the upload may all be answered before the drive falls silent.
    ASSERT_TRUE(m_sim.WaitFor("not answering"));
    ASSERT_TRUE(lost.ReadAllParameters());
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_UPLOAD_STOPPED));
    ASSERT_TRUE(WaitState(lost, kMachineLost));
    // The first probe comes at once; counted in passes of the reconnect thread, not in
    // time, so a slow machine cannot end the wait before it.
    ASSERT_TRUE(Eventually([&] { return lost.ReconnectAttempts() >= 1; }));
    const int checks = lost.ReconnectChecks();
    // The other drive keeps being polled while the lost one is not probed again, over
    // passes that would each have probed a drive alone on its link.
    const size_t polls = Count(working, WM_MACHINE_POLL_STORED);
    EXPECT_TRUE(Eventually([&] {
        return Count(working, WM_MACHINE_POLL_STORED) >= polls + 10 &&
               lost.ReconnectChecks() >= checks + 10;
    }));
    EXPECT_EQ(lost.ReconnectAttempts(), 1);
    EXPECT_EQ(working.GetConnectState(), kMachineConnected);
}

TEST_F(MachineSimTest, PollingAndFaultWatchComeBackAfterALinkLostDuringAnUpload) {
    // Without probes only the drive's own answers can bring it back.
    CSettingStore::Instance().SetRetryConnect(false);
    ASSERT_TRUE(StartSim({"--udp", std::string(kVx410) + ":VX410"}));
    CMachine& machine = *Add("VX410", 1, Ip(kVx410)).machine;
    ASSERT_TRUE(ConnectUdp(machine));
    ASSERT_TRUE(WaitState(machine, kMachineConnected));

    m_sim.Send(std::string("silent ") + kVx410 + " on");
    ASSERT_TRUE(m_sim.WaitFor("not answering"));
    ASSERT_TRUE(machine.ReadAllParameters());
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_UPLOAD_STOPPED));
    ASSERT_EQ(machine.GetConnectState(), kMachineLost);
    const size_t answered = Count(machine, WM_MACHINE_UPLOAD_BLOCK);

    // The upload asked for again while the drive is away occupies the link (one-shot
    // reads go before the cyclic keep-alive), so its block is the first answer the
    // drive gives when it is back.
    ASSERT_TRUE(machine.ReadAllParameters());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    m_sim.Send(std::string("silent ") + kVx410 + " off");
    const size_t blocks = machine.ReadBlocks().size();
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_UPLOAD_BLOCK, std::nullopt, kPatience, answered + blocks));
    ASSERT_TRUE(WaitState(machine, kMachineConnected));
    const size_t polls = Count(machine, WM_MACHINE_POLL_STORED);
    EXPECT_TRUE(Eventually([&] { return Count(machine, WM_MACHINE_POLL_STORED) > polls + 3; }));
    m_sim.Send(std::string("fault ") + kVx410 + " 2");
    EXPECT_TRUE(m_log.WaitFor(WM_MACHINE_NOTICE, (2 << 16) + kNoticeFaultLow));
}

TEST_F(MachineSimTest, SilencedDriveIsShownLostWithinSecondsAndBackAtOnce) {
    ASSERT_TRUE(StartSim({"--udp", std::string(kVx410) + ":VX410"}));
    CMachine& machine = *Add("VX410", 1, Ip(kVx410)).machine;
    ASSERT_TRUE(ConnectUdp(machine));
    ASSERT_TRUE(WaitState(machine, kMachineConnected));
    // The keep-alive write comes every 120 s; the polling must show the loss long before.
    // The bounds are generous for a loaded machine: a few time-outs of 2 x 500 ms each,
    // and a probe every 200 ms.
    m_sim.Send(std::string("silent ") + kVx410 + " on");
    const auto within = [&](int32_t state, std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (machine.GetConnectState() != state) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    EXPECT_TRUE(within(kMachineLost, std::chrono::seconds(10)));
    // The state changes before its message reaches the window: wait for the message.
    EXPECT_TRUE(
        Eventually([&] { return Count(machine, WM_MACHINE_LINK_STATE, kMachineLost) > 0; }));
    m_sim.Send(std::string("silent ") + kVx410 + " off");
    EXPECT_TRUE(within(kMachineConnected, std::chrono::seconds(5)));
    const size_t polls = Count(machine, WM_MACHINE_POLL_STORED);
    EXPECT_TRUE(Eventually([&] { return Count(machine, WM_MACHINE_POLL_STORED) > polls; }));
    EXPECT_EQ(Count(machine, WM_MACHINE_LINK_STATE, kMachineLost), 1u);
}

TEST_F(MachineSimTest, DriveOfAnotherModelIsReportedAndStaysInUse) {
    // The right drive's software version is the other model's code: the check must not
    // take it for an identification word.
    ASSERT_TRUE(StartSim({"--udp", std::string(kRta180) + ":RTA180", "--serial", m_serialLink,
                          "--drive", "1:VX410", "--drive", "2:RTA180", "--version", "1:6"}));
    CMachine& udp = *Add("VX410", 1, Ip(kRta180)).machine;
    CMachine& serial = *Add("VX410", 3, 2).machine;
    CMachine& right = *Add("VX410", 3, 1).machine;
    ASSERT_TRUE(ConnectUdp(udp));
    const tagSerialInfo com{kComPort, 19200, 8, 1, 'n'};
    ASSERT_TRUE(serial.ConnectSerial(com));
    ASSERT_TRUE(right.ConnectSerial(com));
    for (CMachine* machine : {&udp, &serial}) {
        // Each drive's own notice: the two report in either order.
        ASSERT_TRUE(Eventually([&] {
            return Count(*machine, WM_MACHINE_NOTICE, (6 << 16) + kNoticeModelMismatchLow) == 1;
        }));
        const std::optional<tagModelMismatch> mismatch = machine->ModelMismatch();
        ASSERT_TRUE(mismatch.has_value());
        EXPECT_EQ(mismatch->wExpected, 266);
        EXPECT_EQ(mismatch->wReceived, 6);
        EXPECT_TRUE(WaitState(*machine, kMachineConnected));
    }
    // The drive of the right model has read its identification by now (one line).
    ASSERT_TRUE(right.ReadRegisters(3, 0, 1));
    ASSERT_TRUE(Eventually([&] { return right.Data().IsRead(0, 3); }));
    EXPECT_EQ(right.Data().ParameterValue(7, 7), 6); // P07.07, read at connect
    EXPECT_FALSE(right.ModelMismatch().has_value());
    EXPECT_EQ(Count(right, WM_MACHINE_NOTICE, (6 << 16) + kNoticeModelMismatchLow), 0u);
}

TEST_F(MachineSimTest, NoProbesWhenReconnectingIsOff) {
    CSettingStore::Instance().SetRetryConnect(false);
    ASSERT_TRUE(StartSim({"--udp", std::string(kVx410) + ":VX410"}));
    CMachine& machine = *Add("VX410", 1, Ip(kVx410)).machine;
    ASSERT_TRUE(ConnectUdp(machine));
    ASSERT_TRUE(WaitState(machine, kMachineConnected));
    m_sim.Send(std::string("silent ") + kVx410 + " on");
    ASSERT_TRUE(m_sim.WaitFor("not answering"));
    ASSERT_TRUE(machine.ReadAllParameters());
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_UPLOAD_STOPPED));
    EXPECT_EQ(machine.GetConnectState(), kMachineLost);   // alone on its link
    std::this_thread::sleep_for(std::chrono::seconds(1)); // five reconnect passes
    EXPECT_EQ(machine.ReconnectAttempts(), 0);
}

TEST_F(MachineSimTest, InjectedFaultIsReportedAndRecordedInTodaysFaultFile) {
    ASSERT_TRUE(StartSim({"--udp", std::string(kVx410) + ":VX410"}));
    tagDrive& drive = Add("VX410", 1, Ip(kVx410));
    ASSERT_TRUE(ConnectUdp(*drive.machine));
    ASSERT_TRUE(WaitState(*drive.machine, kMachineConnected));
    m_sim.Send(std::string("fault ") + kVx410 + " 1");
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_NOTICE, (1 << 16) + kNoticeFaultLow));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_FAULT_RECORD, 0));
    EXPECT_EQ(drive.machine->PendingFault(), 1);
    drive.machine.reset(); // the file is read once the object's threads have ended
    ASSERT_EQ(drive.file.GetFaultCount(), 1);
    EXPECT_EQ(drive.file.GetFault(0)->nValue[1], 1);
    EXPECT_EQ(drive.file.GetFault(0)->nValueNum, 2 + 7); // code and 7 fault parameters
}

TEST_F(MachineSimTest, InjectedFaultWordsShowInTheReadingsAndTodaysRecords) {
    machinetest::LoadModels({"VX7100"});
    ASSERT_TRUE(StartSim({"--udp", std::string(kRta180) + ":VX7100"}));
    CMachine& machine = *Add("VX7100", 1, Ip(kRta180)).machine;
    ASSERT_TRUE(ConnectUdp(machine));
    ASSERT_TRUE(WaitState(machine, kMachineConnected));
    m_sim.Send(std::string("fault ") + kRta180 + " 94"); // fault word 5, bit 14
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_NOTICE, (94 << 16) + kNoticeFaultLow));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_FAULT_RECORD, 0));
    const tagMachineReadings readings = machine.Readings();
    ASSERT_EQ(readings.faultWords.size(), 6u);
    EXPECT_EQ(readings.faultWords[5], 1u << 14);
    EXPECT_EQ(readings.nPendingFault, 94);
    EXPECT_EQ(readings.nConnectState, kMachineConnected);
    // Read while the object's threads run; masks of 32 entries, entry 94 in the third.
    const tagLocalTime today = CLocalClock::Now();
    std::vector<tagValueInfo> records;
    ASSERT_TRUE(machine.RecordsOfDay(CConverterFile::DAY_FAULT, today.nMonth, today.nDay, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nValue[3], 1 << 30);
    EXPECT_EQ(machine.RecordCountOfDay(CConverterFile::DAY_FAULT, today.nMonth, today.nDay), 1);
}

TEST_F(MachineSimTest, StateRecordsFollowTheRecordInterval) {
    CSettingStore::Instance().SetSaveTime(1);
    ASSERT_TRUE(StartSim({"--udp", std::string(kVx410) + ":VX410"}));
    tagDrive& drive = Add("VX410", 1, Ip(kVx410));
    ASSERT_TRUE(ConnectUdp(*drive.machine));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_STATE_RECORD, 0, kPatience, 3));
    drive.machine.reset();
    ASSERT_GE(drive.file.GetStateCount(), 3);
    for (int i = 1; i < drive.file.GetStateCount(); ++i)
        EXPECT_GE(drive.file.GetState(i)->nValue[0] - drive.file.GetState(i - 1)->nValue[0], 1000);
}

TEST_F(MachineSimTest, SerialDriveOnAPseudoTerminal) {
    ASSERT_TRUE(StartSim({"--serial", m_serialLink, "--drive", "1:VX410", "--drive", "2:RTA180"}));
    CMachine& machine = *Add("VX410", 3, 1).machine;
    const tagSerialInfo com{kComPort, 19200, 8, 1, 'n'};
    ASSERT_TRUE(machine.ConnectSerial(com));
    ASSERT_TRUE(WaitState(machine, kMachineConnected));
    ASSERT_TRUE(machine.ReadRegisters(3, 0, 1));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_POLL_STORED, (1 << 16) + 3));
    EXPECT_EQ(machine.ParameterText(0, 3, machine.Data().ParameterValue(0, 3)), "50.00");
    // One write per parameter on a serial link.
    ASSERT_TRUE(machine.WriteParameterList({{0, 3, 6000}, {0, 4, 5500}}));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_UPLOAD_BLOCK, std::nullopt, kPatience, 2));
    EXPECT_EQ(Count(machine, WM_MACHINE_UPLOAD_STOPPED), 0u);
    ASSERT_TRUE(machine.ReadRegisters(3, 0, 2));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_POLL_STORED, (2 << 16) + 3));
    EXPECT_EQ(machine.Data().ParameterValue(0, 4), 5500);

    CCommuManage* manager = machine.Manager();
    ASSERT_TRUE(machine.ConnectSerial(com));
    EXPECT_EQ(machine.Manager(), manager);
    EXPECT_EQ(Count(machine, WM_MACHINE_NOTICE, kNoticeReleased), 0u);

    CMachine& second = *Add("RTA180", 3, 2).machine;
    ASSERT_TRUE(second.ConnectSerial(com));
    EXPECT_EQ(second.Manager(), manager);
    ASSERT_TRUE(WaitState(second, kMachineConnected));
}

TEST_F(MachineSimTest, GridReadsAndWritesByCodeAndTransfersListTheirResults) {
    ASSERT_TRUE(StartSim({"--udp", std::string(kVx410) + ":VX410"}));
    tagDrive& drive = Add("VX410", 1, Ip(kVx410));
    CMachine& machine = *drive.machine;
    ASSERT_TRUE(ConnectUdp(machine));
    ASSERT_TRUE(WaitState(machine, kMachineConnected));

    // A grid's edit and refresh: P00.03 written by its code, group 0 read back.
    ASSERT_TRUE(machine.WriteCode(0, 3, 4000));
    const std::vector<uint32_t> group0 =
        CPollPlan::GroupBlocks(*CModelRegistry::Instance().Find("VX410", ""), kLinkEthernet, 0);
    ASSERT_FALSE(group0.empty());
    // 0x500 names the answered range as (count << 16) + first register.
    const intptr_t range = ((group0[0] & 0xFFFF) << 16) + (group0[0] >> 16);
    const size_t stored = Count(machine, WM_MACHINE_POLL_STORED, range);
    ASSERT_TRUE(machine.ReadGroup(0));
    ASSERT_TRUE(Eventually([&] { return Count(machine, WM_MACHINE_POLL_STORED, range) > stored; }));
    EXPECT_EQ(machine.Data().ParameterValue(0, 3), 4000);

    // The whole upload: every parameter listed as transferred, as many as the total.
    const intptr_t total = machine.ParameterCount();
    ASSERT_TRUE(machine.ReadAllParameters());
    ASSERT_TRUE(Eventually([&] { return Handled(machine) == total; }));
    EXPECT_EQ(machine.TransferResults().size(), static_cast<size_t>(total));
    EXPECT_EQ(machine.TransferFailures(), 0u);
    const std::string path = (m_settings.Folder() / "vx410.dat").string();
    ASSERT_EQ(machine.SaveParameterFile(path), FILE_SUCCESS);
    std::string model;
    std::vector<tagParameterRecord> records;
    ASSERT_EQ(CParameterFile::Read(path, model, records), CParameterFile::READ_OK);
    EXPECT_EQ(model, "VX410");
    const auto p0003 = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.nGroup == 0 && r.nPosition == 3;
    });
    ASSERT_NE(p0003, records.end());
    EXPECT_EQ(p0003->wValue, 4000);
    machine.ClearTransfer();

    // A download the drive refuses (P00.03 below its minimum, joined with P00.04 into
    // one write on Ethernet) lists both as refused while writing.
    ASSERT_TRUE(machine.WriteParameterList({{0, 3, 999}, {0, 4, 3000}}));
    ASSERT_TRUE(Eventually([&] { return machine.TransferResults().size() == 2; }));
    for (const tagTransferResult& result : machine.TransferResults()) {
        EXPECT_EQ(result.nStatus, 0);
        EXPECT_EQ(std::string(result.ReasonKey()), "IDS_DlgUpDownResult_str10");
        EXPECT_EQ(std::string(result.DirectionKey()), "IDS_DlgUpDownResult_str12");
    }
    EXPECT_EQ(machine.TransferResults()[0].strText, "9.99");
    machine.ClearTransfer();

    // A silent drive: every parameter of the upload is listed as not answered.
    m_sim.Send(std::string("silent ") + kVx410 + " on");
    ASSERT_TRUE(m_sim.WaitFor("not answering"));
    ASSERT_TRUE(machine.ReadAllParameters());
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_UPLOAD_STOPPED));
    const std::vector<tagTransferResult> results = machine.TransferResults();
    EXPECT_EQ(results.size(), static_cast<size_t>(total));
    EXPECT_EQ(machine.TransferFailures(), results.size());
    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](const tagTransferResult& r) {
        return r.byResult == RESULT_NO_ANSWER &&
               std::string(r.ReasonKey()) ==
                   (r.bSpecial ? "IDS_DlgUpDownResult_str8" : "IDS_DlgUpDownResult_str9");
    }));
}

TEST_F(MachineSimTest, OscilloscopeBlockPollingAndKeepAliveOnBothLinks) {
    ASSERT_TRUE(StartSim(
        {"--udp", std::string(kVx410) + ":VX410", "--serial", m_serialLink, "--drive", "1:VX410"}));
    CMachine& udp = *Add("VX410", 1, Ip(kVx410)).machine;
    CMachine& serial = *Add("VX410", 3, 1).machine;
    ASSERT_TRUE(ConnectUdp(udp));
    ASSERT_TRUE(serial.ConnectSerial({kComPort, 19200, 8, 1, 'n'}));
    // The configuration block: 128 words, channel numbers up to 20.
    std::vector<uint16_t> block(128);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint16_t>(i % 21);
    const intptr_t written = intptr_t{0x3400} << 16;
    for (CMachine* machine : {&udp, &serial}) {
        const uint8_t func = machine == &udp ? FUNC_WRITE_SEVERAL_UDP : FUNC_WRITE_REGISTERS;
        ASSERT_TRUE(WaitState(*machine, kMachineConnected));
        ASSERT_TRUE(machine->WriteRegisters(0x3400, 128, block.data(), func));
        ASSERT_TRUE(Eventually([&] { return Count(*machine, WM_MACHINE_WRITE_DONE) == 1; }));
        EXPECT_EQ(Count(*machine, WM_MACHINE_WRITE_DONE, written), 1u);

        // The block's end, read back by the polling, arrives on the sink's own thread.
        std::mutex mutex;
        std::vector<uint16_t> words;
        int answers = 0;
        ASSERT_TRUE(machine->StartOscilloPolling(
            {0x3470, 0x347F}, [&](uint32_t reg, uint32_t count, const uint16_t* data) {
                std::lock_guard lock(mutex);
                if (reg == 0x3470)
                    words.assign(data, data + count);
                ++answers;
            }));
        ASSERT_TRUE(Eventually([&] {
            std::lock_guard lock(mutex);
            return answers >= 3;
        }));
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(words, std::vector<uint16_t>(block.begin() + 0x70, block.end()));
        }
        ASSERT_TRUE(machine->StopOscilloPolling());
        const int after = [&] {
            std::lock_guard lock(mutex);
            return answers;
        }();
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // five periods
        std::lock_guard lock(mutex);
        EXPECT_EQ(answers, after);
    }

    // A word the drive refuses in the second part: reported once, refused.
    block[120] = 21;
    ASSERT_TRUE(udp.WriteRegisters(0x3400, 128, block.data(), FUNC_WRITE_SEVERAL_UDP));
    ASSERT_TRUE(m_log.WaitFor(WM_MACHINE_WRITE_DONE, written + 3));
    EXPECT_EQ(Count(udp, WM_MACHINE_WRITE_DONE), 2u);

    // The stream's keep-alive goes and comes back on request.
    const auto keepAlives = [&] {
        return udp.Manager()->UserGetTaskNum(TASK_TYPE_CYCLE, udp.DeviceAddress());
    };
    ASSERT_TRUE(udp.KeepOscilloAlive());
    EXPECT_EQ(keepAlives(), 2);
    ASSERT_TRUE(udp.StopOscilloAlive());
    EXPECT_TRUE(Eventually([&] { return keepAlives() == 1; }));
    EXPECT_EQ(udp.GetConnectState(), kMachineConnected);
}

} // namespace
