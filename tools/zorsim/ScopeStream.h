#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CSimDrive;

// The oscilloscope of a UDP drive: the command registers, and the stream of 0x0A packets
// (64 samples per channel and block period) that follows the started or device-driven
// command. Served by the drive's UDP thread only.
class CScopeStream {
public:
    static constexpr int kSamples = 64;
    static constexpr uint8_t kFunction = 0x0A;

    CScopeStream(CSimDrive& drive, uint32_t periodMs, bool lapses);

    // After a write of one of the oscilloscope command registers.
    void OnCommand(uint16_t address, uint64_t nowMs);
    // Any request of the requester keeps a running stream alive.
    void OnRequest(uint64_t nowMs) { m_lastRequest = nowMs; }
    bool IsStreaming() const { return m_streaming; }
    // The packets due by now, oldest first; a stream that fell far behind skips ahead.
    std::vector<std::vector<uint8_t>> Due(uint64_t nowMs);
    // Milliseconds of the clock until the next packet (0 when one is due).
    uint64_t UntilDue(uint64_t nowMs) const;

private:
    void Begin(bool ownSetup, uint64_t nowMs);
    std::vector<uint8_t> Packet(uint32_t key);

    CSimDrive& m_drive;
    const uint32_t m_period;
    const bool m_lapses;
    const bool m_ownRegisters; // VX7100 and eVARG use their own command registers
    bool m_streaming = false;
    bool m_configPending = false;
    uint32_t m_key = 0;
    uint64_t m_nextDue = 0;
    uint64_t m_start = 0;
    uint64_t m_lastRequest = 0;
    std::vector<std::pair<uint16_t, int>> m_channels;
};
