/*
 * Tests for two parsers. The first checks that CheckUdpAnswer finishes, fails or ignores a UDP
 * answer depending on the request it is matched against. The second checks that ParseOscilloPacket
 * takes oscilloscope packets apart or drops them whole. Packet() builds the 16-byte header that
 * both parsers read: a 2-byte CRC, function, kind, a 4-byte key, four zero bytes and a 4-byte body
 * length, all little-endian. The CRC is computed last so that it matches the header and body.
 * ReadBody, Blocks and StreamBody build the bodies that go behind that header.
 */
#include "UdpPacket.h"
#include "Crc16.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kDrive = 0x7F000002; // 127.0.0.2

// Writes v least significant byte first: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A packet as a drive sends it: header with a correct CRC and body length.
Bytes Packet(uint8_t function, uint8_t kind, uint32_t key, const Bytes& body) {
    Bytes p{0, 0, function, kind};
    Put32(p, key);
    Put32(p, 0);
    Put32(p, static_cast<uint32_t>(body.size()));
    p.insert(p.end(), body.begin(), body.end());
    // The CRC covers everything from the function byte to the end of the body, and leaves out only
    // its own two bytes.
    const uint16_t crc = Crc16Modbus(std::span(p).subspan(2));
    p[0] = static_cast<uint8_t>(crc);
    p[1] = static_cast<uint8_t>(crc >> 8);
    return p;
}

// A read answer body is a status byte, three zero bytes, a 4-byte word count and then the words,
// two bytes each. Two words give a 12-byte body and a 28-byte packet.
Bytes ReadBody(uint8_t status, uint32_t count, std::initializer_list<uint16_t> words) {
    Bytes b{status, 0, 0, 0};
    Put32(b, count);
    for (const uint16_t w : words)
        Put16(b, w);
    return b;
}

// Only the fields CheckUdpAnswer is matched on are set; the rest stay zero.
tagTaskItem Request(uint8_t function, uint32_t key, uint32_t count) {
    tagTaskItem task{};
    task.byFunCode = function;
    task.nKey = key;
    task.nDevAddr = kDrive;
    task.nCount = count;
    return task;
}

struct tagCase {
    const char* name;
    tagTaskItem request;
    uint32_t sender;
    Bytes packet;
    enAnswerVerdict verdict;
    uint8_t result;
};

TEST(UdpAnswerTest, AcceptsOnlyTheAnswerToTheRequestInFlight) {
    const Bytes goodRead = Packet(3, 1, 0x42, ReadBody(0, 2, {0x1388, 0x00FA}));
    Bytes badCrc = goodRead;
    // Only the CRC is broken, so the header still matches the request and the answer counts as
    // failed rather than ignored.
    badCrc[0] ^= 0xFF;
    Bytes wrongLength = goodRead;
    // The length field now says 5 while 12 body bytes follow.
    wrongLength[12] = 5;
    Bytes tooLong = Packet(3, 1, 0x42, ReadBody(0, 2, {1, 2}));
    // The resize pads with zeros to 1025 bytes. The length field is set to 1009 (0xF1 at byte 12,
    // 3 at byte 13) so that the length agrees with the size, and only the 1024-byte limit is
    // exceeded.
    tooLong.resize(1025);
    tooLong[12] = static_cast<uint8_t>(1025 - 16);
    tooLong[13] = static_cast<uint8_t>((1025 - 16) >> 8);

    // Answers that belong to another request are ignored (None, result 0). A matching answer with
    // a bad CRC or a wrong word count fails with 101 or 102. In the announce case the preset
    // passed in comes back, and the case expects it to be 100.
    const tagCase cases[] = {
        {"read accepted", Request(3, 0x42, 2), kDrive, goodRead, enAnswerVerdict::Finished, 0},
        {"drive status becomes the result", Request(3, 0x42, 2), kDrive,
         Packet(3, 1, 0x42, ReadBody(5, 2, {0, 0})), enAnswerVerdict::Finished, 5},
        {"other sender ignored", Request(3, 0x42, 2), kDrive + 1, goodRead, enAnswerVerdict::None,
         0},
        {"other key ignored", Request(3, 0x43, 2), kDrive, goodRead, enAnswerVerdict::None, 0},
        {"request kind ignored", Request(3, 0x42, 2), kDrive,
         Packet(3, 0, 0x42, ReadBody(0, 2, {1, 2})), enAnswerVerdict::None, 0},
        {"other function ignored", Request(6, 0x42, 1), kDrive, goodRead, enAnswerVerdict::None, 0},
        {"inconsistent body length ignored", Request(3, 0x42, 2), kDrive, wrongLength,
         enAnswerVerdict::None, 0},
        {"over 1024 bytes ignored", Request(3, 0x42, 2), kDrive, tooLong, enAnswerVerdict::None, 0},
        {"short header ignored", Request(3, 0x42, 2), kDrive,
         Bytes(goodRead.begin(), goodRead.begin() + 15), enAnswerVerdict::None, 0},
        {"checksum error", Request(3, 0x42, 2), kDrive, badCrc, enAnswerVerdict::Failed, 101},
        {"word count differs", Request(3, 0x42, 3), kDrive,
         Packet(3, 1, 0x42, ReadBody(0, 2, {1, 2})), enAnswerVerdict::Failed, 102},
        {"words missing behind the count", Request(3, 0x42, 2), kDrive,
         Packet(3, 1, 0x42, ReadBody(0, 2, {1})), enAnswerVerdict::Failed, 102},
        {"write answered with status", Request(6, 7, 1), kDrive, Packet(6, 1, 7, Bytes{3, 0, 0, 0}),
         enAnswerVerdict::Finished, 3},
        {"write several answered by write one", Request(7, 7, 4), kDrive,
         Packet(6, 1, 7, Bytes{0, 0, 0, 0}), enAnswerVerdict::Finished, 0},
        {"write answer without status byte", Request(6, 7, 1), kDrive, Packet(6, 1, 7, {}),
         enAnswerVerdict::Failed, 102},
        {"announce completes with the preset", Request(8, 0, 0), kDrive, Packet(8, 1, 0, {}),
         enAnswerVerdict::Finished, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh zeroed word buffer for each case, so that no case sees words left over by the
        // one before it.
        std::array<uint16_t, kTaskDataWords> words{};
        const auto outcome = CheckUdpAnswer(c.request, c.sender, c.packet, RESULT_NO_ANSWER, words);
        EXPECT_EQ(outcome.enVerdict, c.verdict);
        EXPECT_EQ(outcome.byResult, c.result);
    }
}

TEST(UdpAnswerTest, ReadWordsAreCopiedAsSent) {
    std::array<uint16_t, kTaskDataWords> words{};
    const auto outcome = CheckUdpAnswer(Request(3, 0x42, 2), kDrive,
                                        Packet(3, 1, 0x42, ReadBody(0, 2, {0x1388, 0xFF06})),
                                        RESULT_NO_ANSWER, words);
    ASSERT_EQ(outcome.enVerdict, enAnswerVerdict::Finished);
    EXPECT_EQ(words[0], 0x1388);
    EXPECT_EQ(words[1], 0xFF06);
    // Only as many words as the count says are written; the third stays zero.
    EXPECT_EQ(words[2], 0);
}

// Each block has a channel, a tag and kOscilloSamplesPerBlock samples numbered n*1000+s. Block 3's
// sample 63 is therefore 3063.
Bytes Blocks(uint16_t count) {
    Bytes b;
    for (uint16_t n = 1; n <= count; ++n) {
        Put16(b, n);         // channel
        Put16(b, 0x100 + n); // tag
        for (int s = 0; s < kOscilloSamplesPerBlock; ++s)
            Put16(b, static_cast<uint16_t>(n * 1000 + s));
    }
    return b;
}

// A stream body puts a 16-bit block count and a 16-bit mode ahead of the blocks.
Bytes StreamBody(uint16_t count, uint16_t mode) {
    Bytes b;
    Put16(b, count);
    Put16(b, mode);
    const Bytes blocks = Blocks(count);
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

TEST(OscilloPacketTest, StreamPacketDeliversItsBlocks) {
    const Bytes packet = Packet(0x0A, 2, 0x1234, StreamBody(3, 0x0005));
    const auto parsed = ParseOscilloPacket(packet);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->nBlocks, 3);
    EXPECT_EQ(parsed->wMode, 5);
    EXPECT_EQ(parsed->nKey, 0x1234u);
    EXPECT_EQ(parsed->pFirst[2].wChannel, 3);
    EXPECT_EQ(parsed->pFirst[2].wTag, 0x103);
    EXPECT_EQ(parsed->pFirst[2].wSample[63], 3063);
}

TEST(OscilloPacketTest, TenBlockPacketMasksItsKey) {
    // Function 0x25 carries ten blocks with no count or mode in front of them. The key comes back
    // as 5 rather than 0xFFFF000D, and the mode comes back as 0.
    const Bytes packet = Packet(0x25, 2, 0xFFFF000D, Blocks(10));
    const auto parsed = ParseOscilloPacket(packet);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->nBlocks, 10);
    EXPECT_EQ(parsed->wMode, 0);
    EXPECT_EQ(parsed->nKey, 5u);
    EXPECT_EQ(parsed->pFirst[9].wChannel, 10);
}

TEST(OscilloPacketTest, AnythingElseIsDroppedWhole) {
    Bytes stretched = StreamBody(2, 0);
    stretched.push_back(0);
    // 248 blocks make a body of 4 + 248*132 = 32740 bytes and a packet of 32756 bytes, which is
    // under the limit. The 249-block case below comes to 32888 bytes.
    Bytes oversized = Packet(0x0A, 2, 1, StreamBody(248, 0));
    const struct {
        const char* name;
        Bytes packet;
    } cases[] = {
        {"stream body not 4 + 132 N", Packet(0x0A, 2, 1, stretched)},
        {"stream claims more blocks than sent",
         [] {
             Bytes b = StreamBody(2, 0);
             // The count now says 3 blocks, but only 2 follow.
             b[0] = 3;
             return Packet(0x0A, 2, 1, b);
         }()},
        {"stream without block count", Packet(0x0A, 2, 1, Bytes{1})},
        {"ten-block packet with nine", Packet(0x25, 2, 1, Blocks(9))},
        {"answer kind", Packet(0x0A, 1, 1, StreamBody(1, 0))},
        {"other function", Packet(0x0B, 2, 1, StreamBody(1, 0))},
        {"header only", Bytes(10, 0)},
        {"over 32768 bytes",
         [&] {
             Bytes body = StreamBody(249, 0);
             return Packet(0x0A, 2, 1, body);
         }()},
    };
    // Shows that the limit lies between 248 and 249 blocks, so the "over 32768 bytes" case fails
    // on size alone.
    ASSERT_LE(oversized.size(), kUdpMaxOscilloSize); // 248 blocks still fit
    EXPECT_TRUE(ParseOscilloPacket(oversized).has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParseOscilloPacket(c.packet).has_value());
    }
}

} // namespace
