/*
 * Encodes one task as a Modbus RTU request. The function decides the frame length before anything
 * is written, so an unknown function, oversized count or short buffer returns 0. Then come the
 * address, function, register address, and either the single value or the count. Function 16 adds
 * a byte count and the values, and AppendCrc closes the frame.
 */
#include "ModbusFrame.h"

#include "Crc16.h"

namespace {

// The most registers one Modbus request may name: a slave refuses more, whatever room
// the caller's buffer has.
constexpr uint32_t kMaxReadRegisters = 125;
constexpr uint32_t kMaxWriteRegisters = 123;

void PutWordHighFirst(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

// The CRC goes low byte first, unlike the data words; returns the length including the two CRC
// bytes.
size_t AppendCrc(std::span<uint8_t> out, size_t length) {
    const uint16_t crc = Crc16Modbus(out.first(length));
    out[length] = static_cast<uint8_t>(crc);
    out[length + 1] = static_cast<uint8_t>(crc >> 8);
    return length + 2;
}

} // namespace

size_t BuildSerialRequest(const tagTaskItem& task, std::span<uint8_t> out) {
    size_t length = 0;
    switch (task.byFunCode) {
    case FUNC_READ_REGISTERS:
        if (task.nCount > kMaxReadRegisters)
            return 0;
        length = 6;
        break;
    case FUNC_WRITE_REGISTER:
        length = 6;
        break;
    case FUNC_WRITE_REGISTERS:
        if (task.nCount > kMaxWriteRegisters)
            return 0;
        // Seven header bytes plus two per value; e.g. 3 registers give 13 bytes, 15 with the CRC.
        length = 7 + 2 * task.nCount;
        break;
    default:
        return 0;
    }
    // The buffer must also hold the two CRC bytes.
    if (out.size() < length + 2)
        return 0;
    out[0] = static_cast<uint8_t>(task.nDevAddr);
    out[1] = task.byFunCode;
    PutWordHighFirst(&out[2], task.nRegAddr);
    if (task.byFunCode == FUNC_WRITE_REGISTER) {
        PutWordHighFirst(&out[4], task.wData[0]);
    } else {
        PutWordHighFirst(&out[4], task.nCount);
    }
    if (task.byFunCode == FUNC_WRITE_REGISTERS) {
        out[6] = static_cast<uint8_t>(2 * task.nCount);
        for (uint32_t i = 0; i < task.nCount; ++i)
            PutWordHighFirst(&out[7 + 2 * i], task.wData[i]);
    }
    return AppendCrc(out, length);
}
