// The UDP drives of zorsim: every function with its status byte, and the switches.
#include "UdpDriveFixture.h"

namespace {

using UdpDriveTest = UdpDriveFixture;

// Each word goes little-endian, so 2000 (0x07D0) becomes D0 07. Joined after an address and count,
// these words form a function 7 body.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

// a is taken by value, so the joined result is built in that copy.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cases run in order, and later ones read what earlier ones wrote: 2500 into register 6, then
// 100 and 2000 into registers 5 and 6. The write of 6000 is refused with status 3 while register 3
// reads 5000 in an earlier case.
TEST_F(UdpDriveTest, EveryFunctionAnswersWithItsStatus) {
    Start();
    const struct {
        const char* drive;
        uint8_t function;
        std::vector<uint8_t> body;
        uint8_t status;
        std::vector<uint16_t> words; // function 3: the words read
    } cases[] = {
        {kVx410, 3, CUdpClient::Body32({0x2103, 1}), 0, {266}},
        {kVx410, 3, CUdpClient::Body32({0x1002, 1}), 0, {266}},
        {kVx410, 3, CUdpClient::Body32({0x1006, 1}), 0, {266}},
        {kRta180, 3, CUdpClient::Body32({0x2103, 1}), 0, {6}},
        {kVx410, 3, CUdpClient::Body32({3, 4}), 0, {5000, 5000, 0, 5000}},
        {kVx410, 3, CUdpClient::Body32({0x7777, 2}), 2, {0, 0}},
        {kVx410, 3, CUdpClient::Body32({0, 0}), 3, {}},
        {kVx410, 6, CUdpClient::Body32({6, 2500}), 0, {}},
        {kVx410, 3, CUdpClient::Body32({6, 1}), 0, {2500}},   // what function 6 wrote
        {kVx410, 6, CUdpClient::Body32({6, 6000}), 3, {}},    // above P00.03
        {kVx410, 6, CUdpClient::Body32({6, 0x10000}), 3, {}}, // not a 16-bit value
        {kVx410, 6, CUdpClient::Body32({0x20000, 1}), 2, {}}, // beyond the registers
        {kVx410, 6, CUdpClient::Body32({900, 1}), 2, {}},     // read-only fault register
        {kVx410, 7, Join(CUdpClient::Body32({5, 2}), Words({100, 2000})), 0, {}},
        {kVx410, 7, Join(CUdpClient::Body32({0, 1}), Words({3})), 3, {}}, // not an option
        {kVx410, 3, CUdpClient::Body32({5, 2}), 0, {100, 2000}},          // what function 7 wrote
        {kVx410, 9, CUdpClient::Body32({0}), 1, {}},                      // unknown function
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.drive) + " function " + std::to_string(c.function) + " body " +
                     std::to_string(c.body.size()));
        // A fresh key per case lets Key() tie each answer to its request.
        const uint32_t key = ++m_key;
        m_client.Send(c.drive, m_port, c.function, key, c.body);
        const auto a = m_client.Answer();
        ASSERT_TRUE(a.has_value());
        EXPECT_TRUE(a->CrcMatches());
        EXPECT_EQ(a->nFrom, c.drive == kVx410 ? 0x7F000002u : 0x7F000003u);
        EXPECT_EQ(a->Function(), c.function);
        EXPECT_EQ(a->Kind(), 1);
        EXPECT_EQ(a->Key(), key);
        // BodyLength counts the bytes after the 16-byte header.
        EXPECT_EQ(a->BodyLength() + 16, a->bytes.size());
        EXPECT_EQ(a->Status(), c.status);
        if (c.function == 3) {
            // Even a refused read reports a word count: the read of 0x7777 gives status 2 with two
            // zero words, and the count-0 read gives status 3 with no words.
            ASSERT_EQ(a->Word32(20), c.words.size());
            for (size_t i = 0; i < c.words.size(); ++i)
                EXPECT_EQ(a->Word16(24 + 2 * i), c.words[i]) << "word " << i;
        }
    }

    // Function 8 carries no status: the answer echoes the key and names the drive.
    const auto announce = Ask(kRta180, 8, CUdpClient::Body32({0x7F000003}));
    ASSERT_TRUE(announce.has_value());
    EXPECT_EQ(announce->Function(), 8);
    // m_key is the key that Ask just used.
    EXPECT_EQ(announce->Key(), m_key);
    // Here the body at 16 is the drive address, where other answers put the status byte.
    EXPECT_EQ(announce->Word32(16), 0x7F000003u);
}

// Each bad packet differs from a valid read in one respect. The 300 ms wait per packet keeps the
// silent cases short.
TEST_F(UdpDriveTest, MalformedRequestsAreDropped) {
    Start();
    // Flipping one CRC bit is enough for the packet to be rejected.
    auto badCrc = CUdpClient::Request(3, 1, CUdpClient::Body32({0x2103, 1}));
    badCrc[0] ^= 1;
    auto badLength = CUdpClient::Request(3, 2, CUdpClient::Body32({0x2103, 1}));
    // One extra byte makes the packet longer than header plus stated body length.
    badLength.push_back(0);
    auto answerKind = CUdpClient::Request(3, 3, CUdpClient::Body32({0x2103, 1}));
    answerKind[3] = 1;
    // Only an address and no count, so the body is too short for function 3.
    const auto shortRead = CUdpClient::Request(3, 4, CUdpClient::Body32({0x2103}));
    // The final five-byte packet is shorter than the header.
    for (const auto& packet : {badCrc, badLength, answerKind, shortRead, std::vector<uint8_t>(5)}) {
        m_client.SendRaw(kVx410, m_port, packet);
        EXPECT_FALSE(m_client.Answer(300).has_value());
    }
    EXPECT_EQ(ReadOne(kVx410, 0x2103), 266) << "the drive still answers";
}

TEST_F(UdpDriveTest, FaultsShowInTheFaultRegister) {
    Start();
    // Waiting for the simulator's echo makes sure the fault is set before the register is read.
    m_sim.Send("fault 127.0.0.2 12");
    ASSERT_TRUE(m_sim.WaitFor("127.0.0.2 VX410: fault 12")) << m_sim.Output();
    EXPECT_EQ(ReadOne(kVx410, 900), 12);
    EXPECT_EQ(ReadOne(kVx410, 0x1109), 12) << "fault code on Ethernet";
    EXPECT_EQ(ReadOne(kRta180, 900), 0);
    // Writing 1 to 0x1006 clears the fault, as the read of register 900 that follows shows.
    EXPECT_EQ(WriteOne(kVx410, 0x1006, 1), 0);
    EXPECT_EQ(ReadOne(kVx410, 900), 0);
}

TEST_F(UdpDriveTest, SwitchesSpoilTheAnswersOfTheirDriveOnly) {
    // Each switch names a drive address, with a value after the colon. The test checks that each
    // drive shows only its own switch.
    Start({"--bad-crc", "127.0.0.2:1", "--wrong-key", "127.0.0.3:1"});
    auto a = Ask(kVx410, 3, CUdpClient::Body32({0x2103, 1}));
    ASSERT_TRUE(a.has_value());
    EXPECT_FALSE(a->CrcMatches());
    a = Ask(kRta180, 3, CUdpClient::Body32({0x2103, 1}));
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->CrcMatches());
    // The RTA180 answers with the request key plus one.
    EXPECT_EQ(a->Key(), m_key + 1);
    EXPECT_EQ(a->Word16(24), 6) << "only the key is wrong";
    // The simulator is stopped so that it can be started again with other switches.
    ASSERT_EQ(m_sim.Stop(), 0);

    Start({"--wrong-address", "127.0.0.2:1", "--silent", "127.0.0.3:0-128"});
    a = Ask(kVx410, 3, CUdpClient::Body32({0x2103, 1}));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->nFrom, 0x7F000102u);
    EXPECT_TRUE(a->CrcMatches());
    // The next two requests move the clock to 64 and 96 ms, inside the silence.
    EXPECT_FALSE(Ask(kRta180, 3, CUdpClient::Body32({0x2103, 1}), 300).has_value());
    EXPECT_FALSE(Ask(kRta180, 3, CUdpClient::Body32({0x2103, 1}), 300).has_value());
    EXPECT_EQ(ReadOne(kRta180, 0x2103), 6) << "back after the silence";
    m_sim.Send("silent 127.0.0.3 on");
    // The console switch holds the drive silent whatever the clock says.
    ASSERT_TRUE(m_sim.WaitFor("127.0.0.3 RTA180: stopped, 0 Hz, not answering")) << m_sim.Output();
    EXPECT_FALSE(Ask(kRta180, 3, CUdpClient::Body32({0x2103, 1}), 300).has_value());
    m_sim.Send("silent 127.0.0.3 off");
    // The trailing newline makes sure the status line ends without "not answering".
    ASSERT_TRUE(m_sim.WaitFor("127.0.0.3 RTA180: stopped, 0 Hz\n")) << m_sim.Output();
    EXPECT_EQ(ReadOne(kRta180, 0x2103), 6);
}

TEST_F(UdpDriveTest, ALateAnswerStillComes) {
    // A delay of 1500 lies between the 300 ms and 5000 ms waits. The first wait sees nothing, the
    // second gets the answer with the same key.
    Start({"--late", "127.0.0.2:1500"});
    m_client.Send(kVx410, m_port, 3, ++m_key, CUdpClient::Body32({0x2103, 1}));
    EXPECT_FALSE(m_client.Answer(300).has_value());
    const auto a = m_client.Answer(5000);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Key(), m_key);
}

// A rate spoils that share of answers, drawn from the seed: the same seed spoils the
// same answers again.
TEST_F(UdpDriveTest, ARateFollowsTheSeed) {
    // Each call restarts the simulator with one seed and records 24 answers: '.' for a good CRC,
    // 'x' for a bad one and '?' for none. With rate 0.5 both '.' and 'x' are expected, and the
    // same seed must repeat the string exactly.
    auto pattern = [this](const std::string& seed) {
        Start({"--bad-crc", "127.0.0.2:0.5", "--seed", seed});
        std::string bad;
        for (int i = 0; i < 24; ++i) {
            const auto a = Ask(kVx410, 3, CUdpClient::Body32({0x2103, 1}));
            bad += !a ? '?' : a->CrcMatches() ? '.' : 'x';
        }
        EXPECT_EQ(m_sim.Stop(), 0);
        return bad;
    };
    const std::string first = pattern("7");
    EXPECT_NE(first.find('x'), std::string::npos) << first;
    EXPECT_NE(first.find('.'), std::string::npos) << first;
    EXPECT_EQ(first.find('?'), std::string::npos) << first;
    EXPECT_EQ(pattern("7"), first);
    EXPECT_NE(pattern("8"), first);
}

} // namespace
