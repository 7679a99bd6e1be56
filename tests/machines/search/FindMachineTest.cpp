// The drive search against managers over fake links: the tasks it queues, how it ends,
// and the model code table.
#include "FindMachine.h"
#include "MachineTestSupport.h"
#include "RecordingView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

using linktest::Bytes;
using linktest::Loopback;

constexpr int kCom = 7;
constexpr uint16_t kUdpPort = 6000;

// The port number is only a key for the fake provider; m_provider.Link(kCom) returns the link
// opened for it.
tagSearchLink SerialLink() {
    tagSearchLink link;
    link.serial = tagSerialInfo{kCom, 9600, 8, 1, 'n'};
    return link;
}

// nLinkKind 1 selects UDP; the second port is kUdpPort + 1.
tagSearchLink UdpLink() {
    tagSearchLink link;
    link.nLinkKind = 1;
    link.nPort = kUdpPort;
    link.nOscilloPort = kUdpPort + 1;
    return link;
}

// A search running on a thread of its own, as the dialog's thread runs it.
class CSearchThread {
public:
    // The search starts as soon as the object is built. finder is captured by reference, so it
    // must outlive this object.
    CSearchThread(CFindMachine& finder, const tagSearchLink& link, uint32_t first, uint32_t count)
        : m_thread([&finder, link, first, count, this] {
              m_result = finder.Search(link, first, count);
          }) {}
    // Joining here keeps a test that leaves early through an ASSERT from destroying a joinable
    // std::thread, which would call std::terminate.
    ~CSearchThread() { Join(); }
    int Join() {
        if (m_thread.joinable())
            m_thread.join();
        return m_result;
    }

private:
    // Declared before m_thread, so it already holds -2 when the thread starts and writes to it. -2
    // lies outside what Search returns: -1, 0 or a count.
    int m_result = -2;
    std::thread m_thread;
};

class FindMachineTest : public ::testing::Test {
protected:
    // The project's own task on a device: a cyclic read, as a machine object polls.
    static tagTaskItem ProjectPoll(uint32_t devAddr) {
        tagTaskItem task{};
        task.enType = TASK_TYPE_CYCLE_SORTED;
        task.nKey = 0x03010003;
        task.nCycleTime = 600000;
        task.wTimeOut = 500;
        task.byRetry = 1;
        task.nDevAddr = devAddr;
        task.byFunCode = FUNC_READ_REGISTERS;
        task.nRegAddr = 3;
        task.nCount = 1;
        return task;
    }
    // Reads the register as a little-endian 32-bit value from bytes 16 to 19 of a UDP frame. A
    // frame shorter than 20 bytes yields 0, so the comparison fails instead of reading past the
    // end.
    static uint32_t Register(const Bytes& udpFrame) {
        return udpFrame.size() < 20
                   ? 0
                   : uint32_t(udpFrame[16]) | uint32_t(udpFrame[17]) << 8 |
                         uint32_t(udpFrame[18]) << 16 | uint32_t(udpFrame[19]) << 24;
    }

    machinetest::CFakeProvider m_provider;
    CRecordingView m_view;
    int m_project = 0; // stands for a machine object of the project sharing the link
};

TEST_F(FindMachineTest, UdpAnswersNameTheModelAndTheSearchLeavesTheProjectsTasksAlone) {
    CCommuManage* shared = m_provider.GetEthernetUDPManager(kUdpPort, kUdpPort + 1, &m_project);
    linktest::CFakeLink& link = *m_provider.Link(kUdpPort);
    ASSERT_TRUE(shared->UserAddTask(ProjectPoll(Loopback(2))));
    // The project's poll goes out first and is answered, so the link is free when the search
    // starts.
    const Bytes poll = link.NextFrame();
    ASSERT_FALSE(poll.empty());
    link.Answer(linktest::UdpAnswer(poll, 0, {1}), Loopback(2));

    CFindMachine finder(nullptr, m_view, &m_provider);
    CSearchThread search(finder, UdpLink(), Loopback(2), 1);
    const Bytes probe = link.NextFrame();
    // The probe is a write to register 0x3200; its key is 0x0A010000 + 0x3200, the same pattern
    // the identification reads below follow with their registers.
    EXPECT_EQ(linktest::UdpKey(probe), 0x0A013200u);
    EXPECT_EQ(probe[2], FUNC_WRITE_REGISTER);
    EXPECT_EQ(Register(probe), 0x3200u);
    link.Answer(linktest::UdpAnswer(probe, 0), Loopback(2));

    // Model code 0, then the older Ethernet word of a VX410, then a word of 0x1006 that
    // names another model: the first word that names a model decides.
    const struct {
        uint32_t reg;
        uint16_t word;
    } reads[] = {{0x2103, 0}, {0x1002, 0x4514}, {0x1006, 0x0101}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.reg);
        uint32_t dest = 0;
        // dest receives the address the frame was sent to, so each read can be checked to go to
        // the probed drive.
        const Bytes read = link.NextFrame(linktest::kPatience, &dest);
        EXPECT_EQ(dest, Loopback(2));
        EXPECT_EQ(linktest::UdpKey(read), 0x0A010000u + r.reg);
        EXPECT_EQ(Register(read), r.reg);
        link.Answer(linktest::UdpAnswer(read, 0, {r.word}), Loopback(2));
    }
    EXPECT_EQ(search.Join(), 1);
    const std::vector<tagFoundMachine> found = finder.Found();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].strName, "IDS_CMachine_str47_1");
    EXPECT_EQ(found[0].strModel, "VX410");
    EXPECT_EQ(found[0].nIpAddress, Loopback(2));
    // All three words are kept, including the 0 and the word read after the model was already
    // decided.
    EXPECT_EQ(found[0].words, (std::vector<uint16_t>{0, 0x4514, 0x0101}));
    EXPECT_EQ(m_view.Texts().front(), "IDS_CFindMachine_str1");

    // The search's own tasks are gone, but the project's cyclic read of the same drive is still
    // queued.
    EXPECT_EQ(shared->UserGetTaskNum(TASK_TYPE_CYCLE_SORTED, Loopback(2)), 1)
        << "the project's poll of the same drive stays";
    EXPECT_EQ(m_provider.UserCount(shared), 1);
    m_provider.RemoveManager(shared, &m_project);
}

// On a serial line the second register is 0x3016; an exception answer carries no word,
// and the older Ethernet words name no model there.
TEST_F(FindMachineTest, SerialAnswersNameTheModelFromTheWordsTheyCarry) {
    CCommuManage* shared = m_provider.GetSerialManager(SerialLink().serial, &m_project);
    linktest::CFakeLink& link = *m_provider.Link(kCom);
    CFindMachine finder(nullptr, m_view, &m_provider);
    CSearchThread search(finder, SerialLink(), 3, 1);
    const Bytes probe = link.NextFrame();
    ASSERT_EQ(probe.size(), 8u);
    // A Modbus RTU write of one register: slave 3, function 6, register 0x3200, value 1, followed
    // by a 2-byte CRC for 8 bytes in all.
    EXPECT_EQ(Bytes(probe.begin(), probe.begin() + 6), (Bytes{3, 6, 0x32, 0x00, 0, 1}));
    link.Answer(probe);

    const struct {
        uint16_t reg;
        Bytes answer;
    } reads[] = {{0x2103, linktest::ModbusException(3, FUNC_READ_REGISTERS, 2)},
                 {0x3016, linktest::ModbusReadAnswer(3, {0x4514})},
                 {0x1006, linktest::ModbusReadAnswer(3, {6})}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.reg);
        const Bytes read = link.NextFrame();
        ASSERT_EQ(read.size(), 8u);
        EXPECT_EQ(
            Bytes(read.begin(), read.begin() + 6),
            (Bytes{3, 3, static_cast<uint8_t>(r.reg >> 8), static_cast<uint8_t>(r.reg), 0, 1}));
        link.Answer(r.answer);
    }
    EXPECT_EQ(search.Join(), 1);
    const std::vector<tagFoundMachine> found = finder.Found();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].nSerialAddress, 3);
    EXPECT_EQ(found[0].strModel, "RTA180");
    EXPECT_EQ(found[0].words, (std::vector<uint16_t>{0x4514, 6}));
    // One address means four steps, so the bar ends at 4.
    EXPECT_EQ(m_view.Positions().back(), 4);
    EXPECT_EQ(m_provider.UserCount(shared), 1) << "the search gave its share back";
    m_provider.RemoveManager(shared, &m_project);
}

// The user cancels while the first probe waits for its answer; the answer comes after the
// search object is gone and nothing of it is touched.
TEST_F(FindMachineTest, ACancelledSearchRemovesItsTasksAndIgnoresALateAnswer) {
    CCommuManage* shared = m_provider.GetSerialManager(SerialLink().serial, &m_project);
    linktest::CFakeLink& link = *m_provider.Link(kCom);
    Bytes probe;
    {
        // The block makes finder and its thread end before the late answer is sent below.
        CFindMachine finder(nullptr, m_view, &m_provider);
        CSearchThread search(finder, SerialLink(), 1, 5);
        probe = link.NextFrame();
        ASSERT_EQ(probe.size(), 8u);
        EXPECT_EQ(Bytes(probe.begin(), probe.begin() + 6), (Bytes{1, 6, 0x32, 0x00, 0, 1}));
        m_view.Cancel();
        // A cancelled search returns 0 and has unregistered itself.
        EXPECT_EQ(search.Join(), 0);
        EXPECT_EQ(m_provider.GetMachine(&finder), nullptr);
    }
    link.Answer(probe); // a write is answered with its own frame
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // beyond two time-outs
    // Only the first probe ever reached the link.
    EXPECT_EQ(link.FrameCount(), 1u) << "neither probes nor identification reads follow";
    EXPECT_TRUE(shared->UserGetTaskIsAllEmpty()) << "the probes of slaves 2 to 5 are gone";
    // The view must not be called after its modal run ended.
    EXPECT_EQ(m_view.CallsAfterModal(), 0);
    EXPECT_FALSE(m_view.ClosedBySearch());
    EXPECT_EQ(m_provider.UserCount(shared), 1);
    m_provider.RemoveManager(shared, &m_project);
}

TEST_F(FindMachineTest, AddressesThatCannotBeProbedOpenNoLink) {
    // Each case has no valid address: a count of 0; slave 0, which Modbus uses for broadcast; 246,
    // 247, 248, which goes past 247; and 0xFFFFFFFE plus 3, which would wrap past 0xFFFFFFFF.
    const struct {
        const char* name;
        tagSearchLink link;
        uint32_t first;
        uint32_t count;
    } cases[] = {
        {"no address", SerialLink(), 1, 0},
        {"broadcast slave 0", SerialLink(), 0, 3},
        {"beyond slave 247", SerialLink(), 246, 3},
        {"beyond the last IPv4 address", UdpLink(), 0xFFFFFFFE, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFindMachine finder(nullptr, m_view, &m_provider);
        EXPECT_EQ(finder.Search(c.link, c.first, c.count), 0);
        // No manager is created, unlike a link that fails to open, which returns -1.
        EXPECT_EQ(m_provider.Created(), 0);
        EXPECT_EQ(m_view.ModalRuns(), 0);
    }
}

// 0x4514 and 0x5613 name a model only when udp is true. 0, 3 and 0xFFFF name none on either kind
// of link.
TEST(FindMachineModelTest, ModelCodesNameTheModelsOfTheMachineList) {
    const struct {
        uint16_t code;
        bool udp;
        const char* model;
    } cases[] = {
        {1, false, "RTA150"},
        {6, false, "RTA180"},
        {8, true, "RTA150ARECTIFIER"},
        {100, false, "eVARG"},
        {200, true, "VX7100"},
        {266, false, "VX410"},
        {270, false, "VX620RECTIFIER"},
        {292, false, "VX47-58"},
        {514, true, "RTB150A"},
        {0x4514, true, "VX410"},
        {0x5613, true, "RTA180"},
        {0x4514, false, ""},
        {0x5613, false, ""},
        {0, true, ""},
        {3, false, ""},
        {0xFFFF, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFindMachine::ModelOfCode(c.code, c.udp), c.model)
            << c.code << (c.udp ? " UDP" : " serial");
}

// Every model of the machine list with a code of its own is found under that code.
TEST(FindMachineModelTest, EveryCodeOfTheMachineListIsKnown) {
    // Columns are read as name, Ethernet, serial and code; rows whose code is empty or -1 are
    // skipped.
    std::ifstream list(std::string(ZOR_DATA_DIR) + "/Database/MACHINE_LIST.csv");
    ASSERT_TRUE(list.is_open());
    int coded = 0;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        std::string name, ethernet, serial, code;
        std::getline(fields, name, ',');
        std::getline(fields, ethernet, ',');
        std::getline(fields, serial, ',');
        std::getline(fields, code, ',');
        if (code.empty() || code == "-1")
            continue;
        ++coded;
        // A listed code must name its model whether the search runs over UDP or serial.
        for (const bool udp : {false, true})
            EXPECT_EQ(CFindMachine::ModelOfCode(static_cast<uint16_t>(std::stoi(code)), udp), name);
    }
    // Keeps a file with no coded rows from passing without checking anything.
    EXPECT_GT(coded, 0);
}

} // namespace
