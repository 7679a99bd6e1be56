// The drive search end to end: the process-wide manager registry, a pseudo-terminal and
// real UDP sockets on loopback, and the drive simulator answering as drives do.
#include "CommuAction.h"
#include "FindMachine.h"
#include "IniProfile.h"
#include "LinkTestSupport.h"
#include "MachineTestSupport.h"
#include "RecordingView.h"
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kComPort = 43;
constexpr int kMissingComPort = 44;
// kSearching is the view's first text; every later text starts with kProgress, trailing space
// included, and the last one is kProgress followed by "100%".
constexpr const char* kSearching = "Searching for drives...";
constexpr const char* kProgress = "Searching for drives... ";

// address holds an IPv4 address when the search is over UDP and a slave address when it is serial,
// as ExpectFound compares it.
struct tagExpected {
    uint32_t address;
    const char* model;
};

class FindMachineSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No model is loaded by name; the handle is passed to CFindMachine as its first argument,
        // where one test passes nullptr instead.
        m_lan = &machinetest::LoadModels({});
        // The link binds to 127.0.0.1; the simulated drives answer on 127.0.0.2 and up.
        ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", m_links.Path());
        // The simulator is started with --port m_port, and Udp() uses this port and the next one
        // for the link.
        m_port = linktest::FreeUdpPort();
        // A unique path gives each test its own pseudo-terminal; kMissingComPort maps to the same
        // path with ".missing" added, which nothing creates, so opening it fails.
        m_serialLink = "/tmp/" + CSimProcess::Unique("zor-search-") + ".pty";
        m_links.MapPort(kComPort, m_serialLink);
        m_links.MapPort(kMissingComPort, m_serialLink + ".missing");
    }
    // The simulator is stopped here, so it also ends when an ASSERT leaves a test early.
    void TearDown() override { m_sim.Stop(); }

    bool StartSim(const std::vector<std::string>& drives) {
        std::vector<std::string> args = {"--program", ZOR_PROGRAM_FOLDER, "--port",
                                         std::to_string(m_port)};
        // Only serial drives need the pseudo-terminal, so --serial is added only when some --drive
        // argument appears; UDP-only runs leave it out.
        if (std::any_of(drives.begin(), drives.end(), [](auto& a) { return a == "--drive"; })) {
            args.push_back("--serial");
            args.push_back(m_serialLink);
        }
        args.insert(args.end(), drives.begin(), drives.end());
        const bool started = m_sim.Start(args);
        // EXPECT rather than ASSERT, because this helper returns a value; callers ASSERT on it,
        // and the simulator's output shows why it failed to start.
        EXPECT_TRUE(started) << m_sim.Output();
        return started;
    }

    // nLinkKind keeps its default here, which these tests use as a serial search; Udp() sets it to
    // 1.
    tagSearchLink Serial(int port = kComPort) const {
        tagSearchLink link;
        link.serial = tagSerialInfo{port, 19200, 8, 1, 'n'};
        return link;
    }
    tagSearchLink Udp() const {
        tagSearchLink link;
        link.nLinkKind = 1;
        link.nPort = m_port;
        link.nOscilloPort = static_cast<uint16_t>(m_port + 1);
        return link;
    }

    // A search the simulator ends by itself: every step done, the view closed by it.
    int Search(CFindMachine& finder, const CRecordingView& view, const tagSearchLink& link,
               uint32_t first, uint32_t count) {
        const int found = finder.Search(link, first, count);
        EXPECT_TRUE(view.ClosedBySearch());
        // Each address is worth four progress steps: a search over two addresses has a range of 8,
        // and its last position must be 8.
        EXPECT_EQ(view.Range(), static_cast<int>(4 * count));
        EXPECT_EQ(view.Positions().back(), static_cast<int>(4 * count));
        // The search must have taken itself out of the process-wide registry by the time Search
        // returns.
        EXPECT_EQ(g_CommuAction.GetMachine(&finder), nullptr) << "the search is unregistered";
        return found;
    }

    static void ExpectFound(const std::vector<tagFoundMachine>& found, bool udp,
                            const std::vector<tagExpected>& expected) {
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(i);
            // Names are numbered in the order the drives are found, starting at Unknown_1.
            EXPECT_EQ(found[i].strName, "Unknown_" + std::to_string(i + 1));
            EXPECT_EQ(found[i].strModel, expected[i].model);
            EXPECT_EQ(udp ? found[i].nIpAddress : static_cast<uint32_t>(found[i].nSerialAddress),
                      expected[i].address);
            // The address field of the other link kind must stay 0.
            EXPECT_EQ(udp ? found[i].nSerialAddress : static_cast<int32_t>(found[i].nIpAddress), 0);
        }
    }

    const CKSLanHandle* m_lan = nullptr;
    linktest::CScratchSettings m_links;
    CSimProcess m_sim;
    uint16_t m_port = 0;
    std::string m_serialLink;
};

TEST_F(FindMachineSimTest, SerialSearchFindsTheThreeDrivesOfTheLineWithTheirModels) {
    // Slaves 1 to 10 are searched, and only 2, 5 and 9 answer.
    ASSERT_TRUE(StartSim({"--drive", "2:VX410", "--drive", "5:RTA180", "--drive", "9:VX7100"}));
    CRecordingView view;
    CFindMachine finder(m_lan, view);
    EXPECT_EQ(Search(finder, view, Serial(), 1, 10), 3);
    ExpectFound(finder.Found(), false, {{2, "VX410"}, {5, "RTA180"}, {9, "VX7100"}});
    for (const tagFoundMachine& f : finder.Found())
        EXPECT_EQ(f.words.size(), 3u) << "each identification register answered";
}

TEST_F(FindMachineSimTest, UdpSearchFindsTheDrivesOfConsecutiveAddresses) {
    ASSERT_TRUE(StartSim({"--udp", "127.0.0.2:VX410", "--udp", "127.0.0.5:RTA180"}));
    CRecordingView view;
    CFindMachine finder(m_lan, view);
    EXPECT_EQ(Search(finder, view, Udp(), linktest::Loopback(2), 5), 2);
    ExpectFound(finder.Found(), true,
                {{linktest::Loopback(2), "VX410"}, {linktest::Loopback(5), "RTA180"}});
}

TEST_F(FindMachineSimTest, AnAddressThatNeverAnswersCostsItsFourStepsAtOnce) {
    ASSERT_TRUE(StartSim({"--drive", "1:RTA180"}));
    CRecordingView view;
    CFindMachine finder(m_lan, view);
    // Slave 1 answers its probe and its three identification reads, one step each; slave 2 never
    // answers, so its four steps come at once, and the total is 8 = 4 × 2.
    EXPECT_EQ(Search(finder, view, Serial(), 1, 2), 1);

    // Every answer moves the bar: one step, or four for the silent slave 2.
    const std::vector<int> positions = view.Positions();
    ASSERT_EQ(positions.front(), 0);
    std::vector<int> steps;
    for (size_t i = 1; i < positions.size(); ++i)
        steps.push_back(positions[i] - positions[i - 1]);
    // Sorting makes the check independent of where in the sequence the silent address's step
    // falls.
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 4}));

    const std::vector<std::string> texts = view.Texts();
    ASSERT_EQ(texts.size(), positions.size());
    EXPECT_EQ(texts.front(), kSearching);
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].rfind(kProgress, 0), 0u) << texts[i];
    EXPECT_EQ(texts.back(), std::string(kProgress) + "100%");
}

TEST_F(FindMachineSimTest, ADriveWhoseVersionIsAnotherModelsCodeKeepsItsModel) {
    // 0x2103, 0x3016 or 0x1002, and 0x1006 all answer the model code; the software
    // version lies elsewhere (the start-up register), here set to another model's code.
    ASSERT_TRUE(StartSim({"--drive", "1:RTA180", "--version", "1:266", "--udp", "127.0.0.2:VX410",
                          "--version", "127.0.0.2:6"}));
    for (bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "UDP" : "serial");
        CRecordingView view;
        CFindMachine finder(nullptr, view);
        ASSERT_EQ(Search(finder, view, udp ? Udp() : Serial(), udp ? linktest::Loopback(2) : 1, 1),
                  1);
        const tagFoundMachine found = finder.Found().front();
        const uint16_t code = udp ? 266 : 6;
        EXPECT_EQ(found.strModel, udp ? "VX410" : "RTA180");
        EXPECT_EQ(found.words, (std::vector<uint16_t>{code, code, code}));
    }
}

TEST_F(FindMachineSimTest, ADriveWithoutIdentificationIsListedWithAnUnknownModel) {
    // With --no-identity the drive still answers the probe, so it is counted as found, but no word
    // names its model.
    ASSERT_TRUE(StartSim({"--drive", "1:VX410", "--no-identity", "1", "--udp", "127.0.0.2:VX410",
                          "--no-identity", "127.0.0.2"}));
    for (const bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "UDP" : "serial");
        CRecordingView view;
        CFindMachine finder(m_lan, view);
        EXPECT_EQ(Search(finder, view, udp ? Udp() : Serial(), udp ? linktest::Loopback(2) : 1, 1),
                  1);
        ExpectFound(finder.Found(), udp, {{udp ? linktest::Loopback(2) : 1, ""}});
    }
}

TEST_F(FindMachineSimTest, ALinkThatCannotBeOpenedProbesNothing) {
    ASSERT_TRUE(StartSim({"--drive", "1:VX410"}));
    // A drive of the project holds the line at 19200 baud.
    int project = 0;
    tagSearchLink otherBaud = Serial();
    otherBaud.serial.nBaudRate = 9600;
    CCommuManage* held = g_CommuAction.GetSerialManager(Serial().serial, &project);
    ASSERT_NE(held, nullptr);
    for (const tagSearchLink& link : {Serial(kMissingComPort), otherBaud}) {
        SCOPED_TRACE(link.serial.nPort);
        CRecordingView view;
        CFindMachine finder(m_lan, view);
        // -1 marks a link that could not be opened, unlike the 0 returned when no address can be
        // probed.
        EXPECT_EQ(finder.Search(link, 1, 3), -1);
        EXPECT_TRUE(finder.Found().empty());
        EXPECT_EQ(view.ModalRuns(), 0);
        EXPECT_TRUE(view.Positions().empty());
        EXPECT_EQ(g_CommuAction.GetMachine(&finder), nullptr);
    }
    // The count is still the project's single share: the failed searches took none.
    EXPECT_EQ(g_CommuAction.GetManagerInfo(held)->nRefCount, 1);
    EXPECT_TRUE(held->UserGetTaskIsAllEmpty()) << "nothing was probed on the held line";
    // Gives back the project's share, so no manager remains in the process-wide registry
    // afterwards.
    g_CommuAction.RemoveManager(held, &project);
}

} // namespace
