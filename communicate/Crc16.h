#pragma once

#include <cstdint>
#include <span>

// CRC-16/MODBUS (start 0xFFFF, reflected polynomial 0xA001, no final XOR), computed
// bit by bit. Sent low byte first.
uint16_t Crc16Modbus(std::span<const uint8_t> bytes);
