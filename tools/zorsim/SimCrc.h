#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS (init 0xFFFF, reflected polynomial 0xA001), as a drive computes it.
class CSimCrc {
public:
    static uint16_t Compute(const uint8_t* data, size_t length);
};
