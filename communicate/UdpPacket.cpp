/*
 * Encodes and decodes the UDP protocol's packets, every field little-endian. A packet starts with
 * a CRC over everything after its own two bytes, then function, kind, key and body length, and the
 * body follows the 16-byte header. BuildUdpRequest writes the request for a task. CheckUdpAnswer
 * first filters datagrams by sender, size, header, key and function, so stray ones change nothing,
 * then checks the CRC and the body per function. ParseOscilloPacket validates oscilloscope
 * datagrams and points into them without copying.
 */
#include "UdpPacket.h"

#include "Crc16.h"

#include <cstring>

namespace {

constexpr size_t kOffsetFunction = 2;
constexpr size_t kOffsetKind = 3;
constexpr size_t kOffsetKey = 4;
constexpr size_t kOffsetBodyLength = 12;
// Answer fields counted from the packet start: status is the first body byte, and read answers add
// a word count at 20 and the words from 24.
constexpr size_t kOffsetStatus = 16;
constexpr size_t kOffsetWordCount = 20;
constexpr size_t kOffsetWords = 24;
constexpr size_t kOscilloStreamPrefix = 4; // block count and mode word
// A ten-block packet keeps only the low three bits of its key.
constexpr uint32_t kOscilloTenKeyMask = 7;

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The CRC covers all but its own two bytes, so it can be computed after the rest is written.
uint16_t PacketCrc(std::span<const uint8_t> packet) {
    return Crc16Modbus(packet.subspan(2));
}

// The declared body length plus the header must equal the datagram size exactly, so truncated or
// padded packets are refused.
bool HeaderConsistent(std::span<const uint8_t> packet, uint8_t kind) {
    return packet.size() >= kUdpHeaderSize && packet[kOffsetKind] == kind &&
           Get32(&packet[kOffsetBodyLength]) + kUdpHeaderSize == packet.size();
}

} // namespace

size_t BuildUdpRequest(const tagTaskItem& task, std::span<uint8_t> out) {
    size_t body = 0;
    switch (task.byFunCode) {
    case FUNC_READ_REGISTERS:
    case FUNC_WRITE_REGISTER:
        // Functions 3 and 6 carry the register address and the count or value, 4 bytes each.
        body = 8;
        break;
    case FUNC_WRITE_SEVERAL_UDP:
        if (task.nCount > static_cast<uint32_t>(kTaskDataWords))
            return 0;
        // Function 7 adds two bytes per value; e.g. 5 values give an 18-byte body, 34 bytes with
        // the header.
        body = 8 + 2 * task.nCount;
        break;
    case FUNC_ANNOUNCE_UDP:
        // Function 8 carries only the device address.
        body = 4;
        break;
    default:
        return 0;
    }
    const size_t length = kUdpHeaderSize + body;
    if (out.size() < length)
        return 0;
    uint8_t* p = out.data();
    // Zeroing clears the reserved bytes, which the CRC covers.
    std::memset(p, 0, kUdpHeaderSize);
    p[kOffsetFunction] = task.byFunCode;
    p[kOffsetKind] = UDP_KIND_REQUEST;
    Put32(p + kOffsetKey, task.nKey);
    Put32(p + kOffsetBodyLength, static_cast<uint32_t>(body));
    uint8_t* b = p + kUdpHeaderSize;
    if (task.byFunCode == FUNC_ANNOUNCE_UDP) {
        Put32(b, task.nDevAddr);
    } else {
        Put32(b, task.nRegAddr);
        Put32(b + 4, task.byFunCode == FUNC_WRITE_REGISTER ? task.wData[0] : task.nCount);
        for (uint32_t i = 0; task.byFunCode == FUNC_WRITE_SEVERAL_UDP && i < task.nCount; ++i) {
            // Values go low byte first, like every field of this protocol.
            b[8 + 2 * i] = static_cast<uint8_t>(task.wData[i]);
            b[9 + 2 * i] = static_cast<uint8_t>(task.wData[i] >> 8);
        }
    }
    const uint16_t crc = PacketCrc(out.first(length));
    p[0] = static_cast<uint8_t>(crc);
    p[1] = static_cast<uint8_t>(crc >> 8);
    return length;
}

tagAnswerOutcome CheckUdpAnswer(const tagTaskItem& request, uint32_t nSenderAddr,
                                std::span<const uint8_t> packet, uint8_t byPresetResult,
                                std::span<uint16_t> words) {
    constexpr tagAnswerOutcome kIgnore{enAnswerVerdict::None, 0};
    // A wrong sender, oversize, wrong kind or length, or another key means the datagram is not
    // this request's answer.
    if (nSenderAddr != request.nDevAddr || packet.size() > kUdpMaxAnswerSize ||
        !HeaderConsistent(packet, UDP_KIND_ANSWER) || Get32(&packet[kOffsetKey]) != request.nKey)
        return kIgnore;
    const uint8_t function = packet[kOffsetFunction];
    // A function 7 request may be answered with function 6; the write branch below handles both.
    const bool sevenAnsweredBySix =
        request.byFunCode == FUNC_WRITE_SEVERAL_UDP && function == FUNC_WRITE_REGISTER;
    if (function != request.byFunCode && !sevenAnsweredBySix)
        return kIgnore;

    const uint16_t crc = PacketCrc(packet);
    // The CRC is checked only once the packet is known to be this request's, so a corrupt stray
    // datagram cannot fail the task.
    if (packet[0] != (crc & 0xFF) || packet[1] != (crc >> 8))
        return {enAnswerVerdict::Failed, RESULT_CHECKSUM_ERROR};

    switch (request.byFunCode) {
    case FUNC_READ_REGISTERS: {
        // Words start at byte 24, two each; e.g. 4 registers need 32 bytes. The echoed count must
        // equal the requested one.
        const size_t needed = kOffsetWords + 2 * static_cast<size_t>(request.nCount);
        if (packet.size() < needed || Get32(&packet[kOffsetWordCount]) != request.nCount)
            return {enAnswerVerdict::Failed, RESULT_MISMATCH};
        for (size_t i = 0; i < request.nCount && i < words.size(); ++i)
            words[i] = Get16(&packet[kOffsetWords + 2 * i]);
        return {enAnswerVerdict::Finished, packet[kOffsetStatus]};
    }
    case FUNC_WRITE_REGISTER:
    case FUNC_WRITE_SEVERAL_UDP:
        // Needs at least the status byte at offset 16.
        if (packet.size() <= kOffsetStatus)
            return {enAnswerVerdict::Failed, RESULT_MISMATCH};
        return {enAnswerVerdict::Finished, packet[kOffsetStatus]};
    default:
        // Function 8 answers carry no status byte, so the caller's preset result is returned.
        return {enAnswerVerdict::Finished, byPresetResult};
    }
}

std::optional<tagOscilloPacket> ParseOscilloPacket(std::span<const uint8_t> packet) {
    if (packet.size() > kUdpMaxOscilloSize || !HeaderConsistent(packet, UDP_KIND_OSCILLO))
        return std::nullopt;
    const size_t body = packet.size() - kUdpHeaderSize;
    const uint32_t key = Get32(&packet[kOffsetKey]);
    const uint8_t* b = packet.data() + kUdpHeaderSize;
    constexpr size_t kBlock = sizeof(tagEthernetOscilloBody);

    if (packet[kOffsetFunction] == OSCILLO_FUNC_STREAM) {
        if (body < kOscilloStreamPrefix)
            return std::nullopt;
        // A stream body holds the block count, the mode word, then exactly that many blocks; e.g.
        // 3 blocks need 4 + 3 × block size bytes.
        const uint16_t blocks = Get16(b);
        if (body != kOscilloStreamPrefix + kBlock * blocks)
            return std::nullopt;
        return tagOscilloPacket{blocks, Get16(b + 2), key,
                                reinterpret_cast<const tagEthernetOscilloBody*>(b + 4)};
    }
    // Ten-block packets have no prefix and must hold exactly ten blocks.
    if (packet[kOffsetFunction] == OSCILLO_FUNC_TEN && body == kBlock * kOscilloTenBlocks)
        return tagOscilloPacket{kOscilloTenBlocks, 0, key & kOscilloTenKeyMask,
                                reinterpret_cast<const tagEthernetOscilloBody*>(b)};
    return std::nullopt;
}
