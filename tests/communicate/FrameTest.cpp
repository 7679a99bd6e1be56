/*
 * Checks the CRC-16 routine against fixed values and pins the exact bytes the serial Modbus and
 * UDP request builders write, as well as the tasks they refuse. Each builder writes into a
 * caller-sized buffer and returns the length used, or 0 when it refuses. Build trims the vector to
 * that length, so an empty result means a refusal. UdpBody checks a UDP request's 16-byte header
 * and CRC and returns the body for comparison.
 */
#include "Crc16.h"
#include "ModbusFrame.h"
#include "UdpPacket.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Views the string's bytes without copying, so the string must outlive the span. Only literals are
// passed here.
std::span<const uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

tagTaskItem MakeTask(uint8_t function, uint32_t devAddr, uint32_t regAddr, uint32_t count) {
    tagTaskItem task{};
    task.byFunCode = function;
    task.nDevAddr = devAddr;
    task.nRegAddr = regAddr;
    task.nCount = count;
    return task;
}

// Room defaults to 256 bytes. Tests pass a smaller room to check refusals.
Bytes Build(size_t (*builder)(const tagTaskItem&, std::span<uint8_t>), const tagTaskItem& task,
            size_t room = 256) {
    Bytes out(room);
    out.resize(builder(task, out));
    return out;
}

TEST(Crc16Test, KnownCheckValues) {
    EXPECT_EQ(Crc16Modbus(AsBytes("123456789")), 0x4B37);
    const uint8_t read[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(Crc16Modbus(read), 0x0A84); // sent as 0x84 0x0A
    // Empty input leaves the CRC at its starting value.
    EXPECT_EQ(Crc16Modbus({}), 0xFFFF);
}

TEST(ModbusFrameTest, RequestsAreByteExact) {
    // The frame is address, function, register high and low, count high and low, then the CRC low
    // byte first.
    EXPECT_EQ(Build(BuildSerialRequest, MakeTask(3, 1, 0x0000, 1)),
              (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));

    auto write = MakeTask(6, 0x11, 0x0001, 1);
    write.wData[0] = 0x0003;
    // Function 6 carries the value where a read carries the count.
    EXPECT_EQ(Build(BuildSerialRequest, write),
              (Bytes{0x11, 0x06, 0x00, 0x01, 0x00, 0x03, 0x9A, 0x9B}));

    // Register values go high byte first, as every Modbus slave reads them.
    auto several = MakeTask(16, 0x11, 0x0001, 2);
    several.wData[0] = 0x000A;
    several.wData[1] = 0x0102;
    // The byte count 0x04 is two registers times two bytes.
    EXPECT_EQ(Build(BuildSerialRequest, several), (Bytes{0x11, 0x10, 0x00, 0x01, 0x00, 0x02, 0x04,
                                                         0x00, 0x0A, 0x01, 0x02, 0xC6, 0xF0}));

    // Only the low byte of the device and the low 16 bits of the register are sent.
    const Bytes high = Build(BuildSerialRequest, MakeTask(3, 0x1F7, 0x12345, 2));
    // The frame keeps its normal 8 bytes even though the task's fields are wider.
    ASSERT_EQ(high.size(), 8u);
    EXPECT_EQ(high[0], 0xF7);
    EXPECT_EQ(high[2], 0x23);
    EXPECT_EQ(high[3], 0x45);
}

TEST(ModbusFrameTest, RefusesWhatAFrameCannotCarry) {
    // Function 7 has no serial frame. With room 7, a read that needs 8 bytes is refused.
    EXPECT_TRUE(Build(BuildSerialRequest, MakeTask(7, 1, 0, 1)).empty());
    EXPECT_TRUE(Build(BuildSerialRequest, MakeTask(3, 1, 0, 1), 7).empty());
    // The register limits of one request hold whatever room the caller's buffer has.
    struct tagCase {
        uint8_t function;
        uint32_t count;
        size_t length; // 0: refused
    };
    // Function 16 with 123 registers takes 9 + 246 = 255 bytes, and 124 is refused even with 1024
    // bytes of room. A read allows 125 registers. 0x10001 is refused even though its low 16 bits
    // would be 1.
    const tagCase cases[] = {
        {16, 123, 9 + 2 * 123}, {16, 124, 0}, {16, 127, 0}, {16, 128, 0}, {3, 125, 8}, {3, 126, 0},
        {3, 0x10000 + 1, 0},
    };
    for (const tagCase& c : cases)
        EXPECT_EQ(Build(BuildSerialRequest, MakeTask(c.function, 1, 0, c.count), 1024).size(),
                  c.length)
            << int(c.function) << " x " << c.count;
}

// Checks a UDP request's header fields and CRC and returns its body.
Bytes UdpBody(const Bytes& packet, uint8_t function, uint32_t key) {
    EXPECT_GE(packet.size(), kUdpHeaderSize);
    // The CRC covers byte 2 onward and sits low byte first in bytes 0 and 1.
    const uint16_t crc = Crc16Modbus(std::span(packet).subspan(2));
    EXPECT_EQ(packet[0], crc & 0xFF);
    EXPECT_EQ(packet[1], crc >> 8);
    EXPECT_EQ(packet[2], function);
    EXPECT_EQ(packet[3], UDP_KIND_REQUEST);
    // The top byte is cast to uint32_t before the 24-bit shift, so a byte of 0x80 or more does not
    // shift into int's sign bit.
    EXPECT_EQ(packet[4] | packet[5] << 8 | packet[6] << 16 | uint32_t(packet[7]) << 24, key);
    EXPECT_EQ(Bytes(packet.begin() + 8, packet.begin() + 12), Bytes(4, 0));
    // Bytes 12 and 13 hold the body length, which is the packet size minus the 16-byte header.
    EXPECT_EQ(packet[12] | packet[13] << 8, static_cast<int>(packet.size() - 16));
    return Bytes(packet.begin() + 16, packet.end());
}

TEST(UdpPacketTest, RequestsCarryTheirBodyLittleEndian) {
    auto read = MakeTask(3, 0x7F000002, 0x1002, 2);
    read.nKey = 0x01021002;
    // The read body is the register (0x1002) and the count (2), each as four little-endian bytes.
    EXPECT_EQ(UdpBody(Build(BuildUdpRequest, read), 3, 0x01021002),
              (Bytes{0x02, 0x10, 0, 0, 0x02, 0, 0, 0}));

    auto write = MakeTask(6, 0x7F000002, 0x0203, 1);
    write.wData[0] = 0xBEEF;
    // The write body is the register, then the value low byte first. With nKey left at 0, the
    // header key is 0.
    EXPECT_EQ(UdpBody(Build(BuildUdpRequest, write), 6, 0),
              (Bytes{0x03, 0x02, 0, 0, 0xEF, 0xBE, 0, 0}));

    auto several = MakeTask(7, 0x7F000002, 0x10, 2);
    several.nKey = 9;
    several.wData[0] = 0x1234;
    several.wData[1] = 0xABCD;
    // Function 7 puts the register and the count first, then each word low byte first.
    EXPECT_EQ(UdpBody(Build(BuildUdpRequest, several), 7, 9),
              (Bytes{0x10, 0, 0, 0, 0x02, 0, 0, 0, 0x34, 0x12, 0xCD, 0xAB}));

    const auto announce = MakeTask(8, 0xC0A80102, 0, 0);
    // The announce body is the device address, little-endian: 0xC0A80102 gives 02 01 A8 C0.
    EXPECT_EQ(UdpBody(Build(BuildUdpRequest, announce), 8, 0), (Bytes{0x02, 0x01, 0xA8, 0xC0}));
}

TEST(UdpPacketTest, RefusesUnknownFunctionsAndOversizedRequests) {
    // Function 16 is not a UDP function.
    EXPECT_TRUE(Build(BuildUdpRequest, MakeTask(16, 1, 0, 1)).empty());
    // A count above kTaskDataWords is refused whatever the room.
    EXPECT_TRUE(Build(BuildUdpRequest, MakeTask(7, 1, 0, kTaskDataWords + 1), 1024).empty());
    // 100 words need 16 + 8 + 200 = 224 bytes, so 223 bytes of room is refused.
    EXPECT_TRUE(Build(BuildUdpRequest, MakeTask(7, 1, 0, 100), 223).empty());
    EXPECT_EQ(Build(BuildUdpRequest, MakeTask(7, 1, 0, 100), 224).size(), 224u);
}

} // namespace
