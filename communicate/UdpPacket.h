#pragma once

#include "AnswerOutcome.h"
#include "CommuDefine.h"

#include <cstddef>
#include <optional>
#include <span>

// Packets of the UDP protocol: a 16-byte header (CRC of the rest, function, kind,
// key, reserved, body length), then the body; every field little-endian.
inline constexpr size_t kUdpHeaderSize = 16;
inline constexpr size_t kUdpMaxAnswerSize = 1024;
inline constexpr size_t kUdpMaxOscilloSize = 32768;

inline constexpr uint8_t UDP_KIND_REQUEST = 0;
inline constexpr uint8_t UDP_KIND_ANSWER = 1;
inline constexpr uint8_t UDP_KIND_OSCILLO = 2;

inline constexpr uint8_t OSCILLO_FUNC_STREAM = 0x0A; // N blocks with a mode word
inline constexpr uint8_t OSCILLO_FUNC_TEN = 0x25;    // exactly ten blocks
inline constexpr uint16_t kOscilloTenBlocks = 10;

// Builds the request packet of a task (functions 3, 6, 7 and 8). Returns its length,
// or 0 for another function, a count beyond the task's data, or a too small buffer.
size_t BuildUdpRequest(const tagTaskItem& task, std::span<uint8_t> out);

// Judges a datagram from nSenderAddr (IPv4, host order) against the request in
// flight. Datagrams that are not this request's answer give None and change nothing.
// byPresetResult is the result when the answer carries no status byte. On Finished
// for function 3 the register values are copied into words.
tagAnswerOutcome CheckUdpAnswer(const tagTaskItem& request, uint32_t nSenderAddr,
                                std::span<const uint8_t> packet, uint8_t byPresetResult,
                                std::span<uint16_t> words);

// An accepted oscilloscope packet; pFirst points into the packet it was parsed from.
struct tagOscilloPacket {
    uint16_t nBlocks;
    uint16_t wMode;
    uint32_t nKey;
    const tagEthernetOscilloBody* pFirst;
};

// Accepts an oscilloscope datagram (kind 2, consistent length, function 0x0A with N
// blocks or 0x25 with ten); anything else gives nothing and is dropped whole.
std::optional<tagOscilloPacket> ParseOscilloPacket(std::span<const uint8_t> packet);
