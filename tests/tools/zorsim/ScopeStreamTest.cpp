// The oscilloscope command exchange of the UDP drives and the stream that follows it.
#include "UdpDriveFixture.h"

#include <algorithm>

namespace {

// Each block is 4 bytes of channel and tag words plus 64 samples of 2 bytes: 4 + 128 = 132.
constexpr size_t kBlock = 132;

class ScopeStreamTest : public UdpDriveFixture {
protected:
    // The blocks of a data packet: (channel, tag, samples).
    struct tagBlock {
        uint16_t channel;
        uint16_t tag;
        std::vector<int16_t> samples;
    };

    // The block count is the word at byte 16. Block b starts at 20 + 132 · b, so the second block
    // is at 152. Samples are read as words and reinterpreted as signed.
    static std::vector<tagBlock> Blocks(const tagReceived& p) {
        std::vector<tagBlock> blocks;
        const uint16_t n = p.Word16(16);
        for (size_t b = 0; b < n; ++b) {
            const size_t at = 20 + kBlock * b;
            tagBlock block{p.Word16(at), p.Word16(at + 2), {}};
            for (size_t j = 0; j < 64; ++j)
                block.samples.push_back(static_cast<int16_t>(p.Word16(at + 4 + 2 * j)));
            blocks.push_back(block);
        }
        return blocks;
    }

    // The body is the count and mode words (4 bytes) plus the blocks, after a 16-byte header. Two
    // blocks give a body of 4 + 264 = 268 bytes and a packet of 284. 0x7F000002 is 127.0.0.2.
    static void ExpectWellFormed(const tagReceived& p, uint16_t blocks) {
        EXPECT_EQ(p.nFrom, 0x7F000002u);
        EXPECT_EQ(p.Function(), 0x0A);
        EXPECT_EQ(p.Kind(), 2);
        EXPECT_EQ(p.Word16(16), blocks);
        EXPECT_EQ(p.Word16(18), 0) << "mode word";
        EXPECT_EQ(p.BodyLength(), 4 + kBlock * blocks);
        EXPECT_EQ(p.bytes.size(), 16 + p.BodyLength());
    }

    // A keep-alive (function 8) moves the clock by one block period.
    void KeepAlive(const char* drive = kVx410) {
        ASSERT_TRUE(Ask(drive, 8, CUdpClient::Body32({0})).has_value());
    }

    void Drain() {
        // Reads until 200 ms pass with no packet, so packets already on their way cannot satisfy a
        // later check.
        while (m_client.ScopePacket(200))
            ;
    }
};

// The order matters: run, then 30 keep-alives so the ramp is under way, then first and configure.
// The channel setup is sent with function 7, and only then comes started.
TEST_F(ScopeStreamTest, ConfiguredChannelsStreamFromStartedToStop) {
    Start();
    ASSERT_EQ(WriteOne(kVx410, 0x1000, 1), 0); // run, so that the currents move
    for (int i = 0; i < 30; ++i)
        KeepAlive();
    ASSERT_EQ(WriteOne(kVx410, 0x3200, 1), 0); // first
    ASSERT_EQ(WriteOne(kVx410, 0x3212, 1), 0); // configure
    // Channel 1 shows the signal of place 0x3400 (output frequency, row 0), channel 2 the
    // one of place 0x3403 (phase U current, row 3).
    std::vector<uint8_t> block = CUdpClient::Body32({0x3400, 4});
    // After the two 32-bit words, one 16-bit word per row follows, low byte first. Rows 0 and 3
    // get channels 1 and 2 and the other rows 0, as the tags checked below confirm.
    for (uint16_t w : {1, 0, 0, 2})
        block.insert(block.end(), {static_cast<uint8_t>(w), 0});
    const auto configured = Ask(kVx410, 7, block);
    ASSERT_TRUE(configured && configured->Status() == 0);
    // Configured but not started, the drive must send no data packets.
    EXPECT_FALSE(m_client.ScopePacket(200).has_value()) << "nothing streams before started";
    ASSERT_EQ(WriteOne(kVx410, 0x3220, 1), 0); // started

    std::vector<int16_t> frequency, current;
    // Each keep-alive must yield exactly one data packet, with keys counting from 1. Six packets
    // give 6 × 64 = 384 samples per channel.
    for (uint32_t key = 1; key <= 6; ++key) {
        KeepAlive();
        const auto p = m_client.ScopePacket();
        ASSERT_TRUE(p.has_value()) << "key " << key;
        ExpectWellFormed(*p, 2);
        EXPECT_EQ(p->Key(), key);
        const auto blocks = Blocks(*p);
        EXPECT_EQ(blocks[0].channel, 1);
        EXPECT_EQ(blocks[0].tag, 0);
        EXPECT_EQ(blocks[1].channel, 2);
        EXPECT_EQ(blocks[1].tag, 3);
        frequency.insert(frequency.end(), blocks[0].samples.begin(), blocks[0].samples.end());
        current.insert(current.end(), blocks[1].samples.begin(), blocks[1].samples.end());
    }
    EXPECT_GT(frequency.front(), 0);
    EXPECT_TRUE(std::is_sorted(frequency.begin(), frequency.end())) << "the ramp rises";
    EXPECT_LT(*std::min_element(current.begin(), current.end()), -100) << "a sine current";
    EXPECT_GT(*std::max_element(current.begin(), current.end()), 100);

    // After stop, Drain discards anything still in flight. Two more keep-alives must then produce
    // no packet.
    ASSERT_EQ(WriteOne(kVx410, 0x3213, 1), 0); // stop
    Drain();
    KeepAlive();
    KeepAlive();
    EXPECT_FALSE(m_client.ScopePacket(300).has_value()) << "the stream ended";
}

// Writing 0x3202 and then 0x2004 asks for the drive's own setup. The answer is a configuration
// packet with key 0 and four blocks; the next data packet then has key 1.
TEST_F(ScopeStreamTest, TheDriveAnswersARequestForItsOwnSetupWithAConfigurationPacket) {
    Start();
    ASSERT_EQ(WriteOne(kVx410, 0x3202, 1), 0);
    ASSERT_EQ(WriteOne(kVx410, 0x2004, 1), 0);
    const auto config = m_client.ScopePacket();
    ASSERT_TRUE(config.has_value());
    ExpectWellFormed(*config, 4);
    EXPECT_EQ(config->Key(), 0u) << "a configuration packet";
    const auto blocks = Blocks(*config);
    for (uint16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(blocks[i].channel, i + 1);
        EXPECT_EQ(blocks[i].tag, i) << "the first word signals of the table";
    }
    KeepAlive();
    const auto data = m_client.ScopePacket();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->Key(), 1u);

    // RTA180 takes the request on 0x3214.
    ASSERT_EQ(WriteOne(kRta180, 0x3214, 1), 0);
    std::optional<tagReceived> rta;
    while ((rta = m_client.ScopePacket()) && rta->nFrom != 0x7F000003u)
        ;
    ASSERT_TRUE(rta.has_value());
    EXPECT_EQ(rta->Key(), 0u);
}

// After "silent on" the drive stops and sends nothing. The keep-alives go to the other drive, so
// the clock still moves while the silent drive produces no packet.
TEST_F(ScopeStreamTest, ASilentDriveStreamsNothing) {
    Start();
    ASSERT_EQ(WriteOne(kVx410, 0x2004, 1), 0);
    ASSERT_TRUE(m_client.ScopePacket().has_value());
    m_sim.Send("silent 127.0.0.2 on");
    ASSERT_TRUE(m_sim.WaitFor("127.0.0.2 VX410: stopped, 0 Hz, not answering")) << m_sim.Output();
    Drain();
    KeepAlive(kRta180); // the clock moves, the silent drive sends nothing
    KeepAlive(kRta180);
    EXPECT_FALSE(m_client.ScopePacket(300).has_value());
}

} // namespace
