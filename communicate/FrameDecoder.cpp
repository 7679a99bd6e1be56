/*
 * Turns captured bytes back into fields: Decode picks Serial or Udp by link type, and each reads
 * the function byte, then register address, count and values at the offsets its protocol and
 * direction use. Input too short for a kind returns what was decoded so far, with kind Unknown,
 * and values are read only as far as the bytes go.
 */
#include "FrameDecoder.h"

#include "UdpPacket.h"

namespace {

// Modbus RTU fields are high byte first; the UDP packets are low byte first.
uint16_t Big16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

uint16_t Little16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

uint32_t Little32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(Little16(b, at)) | uint32_t(Little16(b, at + 2)) << 16;
}

// count words from at, as far as the bytes go.
std::vector<uint16_t> Words(std::span<const uint8_t> b, size_t at, size_t count, bool bigEndian) {
    std::vector<uint16_t> words;
    // The bound keeps both bytes of every word inside the span, so a count beyond the frame yields
    // fewer words.
    for (size_t i = 0; i < count && at + 2 * i + 1 < b.size(); ++i)
        words.push_back(bigEndian ? Big16(b, at + 2 * i) : Little16(b, at + 2 * i));
    return words;
}

constexpr uint8_t kExceptionBit = 0x80;
constexpr size_t kCrcSize = 2;

} // namespace

tagDecodedFrame CFrameDecoder::Decode(enCommuType enType, bool bSent,
                                      std::span<const uint8_t> bytes) {
    if (enType == COMMU_TYPE_SERIAL)
        return Serial(bSent, bytes);
    if (enType == COMMU_TYPE_UDP)
        return Udp(bSent, bytes);
    return {};
}

tagDecodedFrame CFrameDecoder::Serial(bool bSent, std::span<const uint8_t> b) {
    tagDecodedFrame d;
    // Address, function, one byte and the CRC are the least a frame has; an exception answer is
    // exactly these 5 bytes.
    if (b.size() < 3 + kCrcSize)
        return d;
    d.byFunction = b[1];
    // The exception bit is stripped so byFunction names the function that failed.
    if (!bSent && (d.byFunction & kExceptionBit)) {
        d.byFunction &= ~kExceptionBit;
        d.enKind = enFrameKind::Exception;
        d.byCode = b[2];
        return d;
    }
    // A read answer has a byte count at offset 2 instead of an address: 6 there means 3 words from
    // offset 3.
    if (d.byFunction == FUNC_READ_REGISTERS && !bSent) {
        d.enKind = enFrameKind::Values;
        d.nCount = b[2] / 2u;
        d.values = Words(b, 3, d.nCount, true);
        return d;
    }
    // The remaining kinds carry a 16-bit register address and a 16-bit field after the function, 8
    // bytes with the CRC.
    if (b.size() < 6 + kCrcSize)
        return d;
    d.nRegAddr = Big16(b, 2);
    switch (d.byFunction) {
    case FUNC_READ_REGISTERS:
        d.enKind = enFrameKind::Read;
        d.nCount = Big16(b, 4);
        break;
    case FUNC_WRITE_REGISTER:
        d.enKind = enFrameKind::WriteOne;
        d.nCount = 1;
        d.values = {Big16(b, 4)};
        break;
    case FUNC_WRITE_REGISTERS:
        d.enKind = enFrameKind::WriteMany;
        d.nCount = Big16(b, 4);
        // Only the request holds data, after its byte count at offset 6; the answer ends with the
        // count.
        if (bSent)
            d.values = Words(b, 7, d.nCount, true);
        break;
    default:
        break;
    }
    return d;
}

tagDecodedFrame CFrameDecoder::Udp(bool bSent, std::span<const uint8_t> b) {
    tagDecodedFrame d;
    if (b.size() < kUdpHeaderSize + 4)
        return d;
    d.byFunction = b[2];
    const size_t body = kUdpHeaderSize;
    if (bSent) {
        switch (d.byFunction) {
        case FUNC_READ_REGISTERS:
        case FUNC_WRITE_SEVERAL_UDP:
            if (b.size() < body + 8)
                return d;
            d.enKind =
                d.byFunction == FUNC_READ_REGISTERS ? enFrameKind::Read : enFrameKind::WriteMany;
            // Requests put a 32-bit register address first in the body, then a 32-bit count or a
            // 16-bit value at body+4.
            d.nRegAddr = Little32(b, body);
            d.nCount = Little32(b, body + 4);
            if (d.byFunction == FUNC_WRITE_SEVERAL_UDP)
                d.values = Words(b, body + 8, d.nCount, false);
            break;
        case FUNC_WRITE_REGISTER:
            if (b.size() < body + 8)
                return d;
            d.enKind = enFrameKind::WriteOne;
            d.nRegAddr = Little32(b, body);
            d.nCount = 1;
            d.values = {Little16(b, body + 4)};
            break;
        case FUNC_ANNOUNCE_UDP:
            d.enKind = enFrameKind::Announce;
            break;
        default:
            break;
        }
        return d;
    }
    // Answers begin the body with the drive's status byte; a read answered with a nonzero one is
    // an exception.
    d.byCode = b[body];
    if (d.byFunction == FUNC_READ_REGISTERS && d.byCode != 0) {
        d.enKind = enFrameKind::Exception;
    } else if (d.byFunction == FUNC_READ_REGISTERS && b.size() >= body + 8) {
        d.enKind = enFrameKind::Values;
        d.nCount = Little32(b, body + 4);
        d.values = Words(b, body + 8, d.nCount, false);
    } else if (d.byFunction == FUNC_WRITE_REGISTER || d.byFunction == FUNC_WRITE_SEVERAL_UDP) {
        d.enKind = enFrameKind::Status;
    }
    return d;
}
