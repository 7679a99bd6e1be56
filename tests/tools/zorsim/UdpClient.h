#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A received UDP packet and where it came from.
struct tagReceived {
    std::vector<uint8_t> bytes;
    uint32_t nFrom = 0; // IPv4, host order

    uint8_t Function() const { return bytes.at(2); }
    uint8_t Kind() const { return bytes.at(3); }
    uint32_t Key() const { return Word32(4); }
    uint32_t BodyLength() const { return Word32(12); }
    uint8_t Status() const { return bytes.at(16); }
    uint32_t Word32(size_t at) const;
    uint16_t Word16(size_t at) const;
    bool CrcMatches() const;
};

// The program's side of a UDP link, written for the tests: a request socket and an
// oscilloscope socket on 127.0.0.1, packets built by hand from the packet layout.
class CUdpClient {
public:
    CUdpClient();
    ~CUdpClient();
    CUdpClient(const CUdpClient&) = delete;
    CUdpClient& operator=(const CUdpClient&) = delete;

    uint16_t ScopePort() const { return m_scopePort; }
    // Sends a request packet (kind 0) with the body to drive:port.
    void Send(const std::string& drive, uint16_t port, uint8_t function, uint32_t key,
              const std::vector<uint8_t>& body);
    void SendRaw(const std::string& drive, uint16_t port, std::vector<uint8_t> packet);
    // The next answer within the wait, or nothing.
    std::optional<tagReceived> Answer(int waitMs = 3000);
    std::optional<tagReceived> ScopePacket(int waitMs = 3000);

    static std::vector<uint8_t> Request(uint8_t function, uint32_t key,
                                        const std::vector<uint8_t>& body);
    static std::vector<uint8_t> Body32(std::initializer_list<uint32_t> values);
    static uint16_t Crc(const uint8_t* data, size_t length);

private:
    static std::optional<tagReceived> Receive(int fd, int waitMs);

    int m_socket = -1;
    int m_scope = -1;
    uint16_t m_scopePort = 0;
};
