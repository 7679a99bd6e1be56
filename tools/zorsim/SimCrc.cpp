/*
 * Bitwise reflected CRC-16 that processes each byte one bit at a time; a zero length returns the
 * initial 0xFFFF.
 */
#include "SimCrc.h"

uint16_t CSimCrc::Compute(const uint8_t* data, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}
