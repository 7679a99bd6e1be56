/*
 * Runs the oscilloscope stream of a UDP drive. OnCommand starts or stops the stream from the
 * written command register and picks the channel setup. Due then returns a configuration packet
 * (key 0) when one is pending, followed by one data packet per elapsed period, at most 64 per
 * call. Packet writes a header, the channel count, and for each channel its number, signal and 64
 * samples taken from the drive. The CRC goes into the first two bytes, with all words
 * little-endian.
 */
#include "ScopeStream.h"

#include "SimCrc.h"
#include "SimDrive.h"

#include <algorithm>

namespace {

constexpr int kMaxBurst = 64;
// The stream stops once no request has arrived for this long, but only when lapses are enabled.
constexpr uint64_t kLapseMs = 3000;
constexpr size_t kHeader = 16;
// Each channel block takes 4 + 2 * 64 = 132 bytes.
constexpr size_t kBlock = 4 + 2 * CScopeStream::kSamples;

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    Put16(out, at, static_cast<uint16_t>(v));
    Put16(out, at + 2, static_cast<uint16_t>(v >> 16));
}

} // namespace

CScopeStream::CScopeStream(CSimDrive& drive, uint32_t periodMs, bool lapses)
    : m_drive(drive), m_period(periodMs), m_lapses(lapses),
      m_ownRegisters(drive.Setup().model == "VX7100" || drive.Setup().model == "eVARG") {}

void CScopeStream::OnCommand(uint16_t address, uint64_t nowMs) {
    m_lastRequest = nowMs;
    // The two model families use different stop and start addresses.
    const uint16_t stop = m_ownRegisters ? 0x3201 : 0x3213;
    const uint16_t started = m_ownRegisters ? 0x4100 : 0x3220;
    // 0x2004 asks every model for its own channel setup; 0x3214 too, except on the
    // models with their own command registers.
    const bool deviceDriven = address == 0x2004 || (!m_ownRegisters && address == 0x3214);
    if (address == stop)
        m_streaming = false;
    else if (address == started)
        Begin(false, nowMs);
    else if (deviceDriven)
        Begin(true, nowMs);
}

void CScopeStream::Begin(bool ownSetup, uint64_t nowMs) {
    // When the requested setup is empty the drive's own channels are used, and the stream starts
    // only if some channel exists.
    m_channels = ownSetup ? m_drive.OwnScopeChannels() : m_drive.ScopeChannels();
    if (m_channels.empty())
        m_channels = m_drive.OwnScopeChannels();
    m_streaming = !m_channels.empty();
    // Only a device-driven start sends the configuration packet first.
    m_configPending = ownSetup;
    m_key = 1;
    m_start = nowMs;
    // The first data packet is due one period after the start, with key 1.
    m_nextDue = nowMs + m_period;
}

// A pending configuration packet makes one due at once.
uint64_t CScopeStream::UntilDue(uint64_t nowMs) const {
    if (m_configPending || m_nextDue <= nowMs)
        return 0;
    return m_nextDue - nowMs;
}

std::vector<std::vector<uint8_t>> CScopeStream::Due(uint64_t nowMs) {
    std::vector<std::vector<uint8_t>> packets;
    if (m_streaming && m_lapses && nowMs > m_lastRequest + kLapseMs)
        m_streaming = false; // the requester went away
    if (!m_streaming)
        return packets;
    if (m_configPending) {
        packets.push_back(Packet(0));
        m_configPending = false;
    }
    // For example, with period 100, due 1000 and now 1250, keys for 1000, 1100 and 1200 are sent
    // and 1300 becomes due.
    while (m_nextDue <= nowMs && packets.size() < kMaxBurst) {
        packets.push_back(Packet(m_key++));
        m_nextDue += m_period;
    }
    // Reached when more than 64 periods were outstanding.
    if (m_nextDue <= nowMs) // far behind: skip what cannot be caught up
        m_nextDue = nowMs + m_period;
    return packets;
}

std::vector<uint8_t> CScopeStream::Packet(uint32_t key) {
    // For example, two channels give a body of 4 + 264 = 268 bytes and a packet of 284 bytes.
    const size_t body = 4 + kBlock * m_channels.size();
    std::vector<uint8_t> p(kHeader + body, 0);
    p[2] = kFunction;
    p[3] = 2; // oscilloscope data
    Put32(p, 4, key);
    Put32(p, 12, static_cast<uint32_t>(body));
    Put16(p, kHeader, static_cast<uint16_t>(m_channels.size()));
    // Block k covers the clock from start + (k - 1) periods; the configuration packet
    // carries the samples just before the first block.
    const double stepMs = static_cast<double>(m_period) / kSamples;
    // For example, with start 5000 and period 100, key 3 starts at 5200 and key 0 starts at 4900.
    const double startMs =
        static_cast<double>(m_start) + (static_cast<double>(key) - 1.0) * m_period;
    size_t at = kHeader + 4;
    uint16_t samples[kSamples];
    for (const auto& [channel, signal] : m_channels) {
        Put16(p, at, channel);
        Put16(p, at + 2, static_cast<uint16_t>(signal));
        m_drive.SignalWords(signal, startMs, stepMs, samples, kSamples);
        for (int j = 0; j < kSamples; ++j)
            Put16(p, at + 4 + 2 * j, samples[j]);
        at += kBlock;
    }
    // The CRC covers everything after the first two bytes and is written into them.
    Put16(p, 0, CSimCrc::Compute(p.data() + 2, p.size() - 2));
    return p;
}
