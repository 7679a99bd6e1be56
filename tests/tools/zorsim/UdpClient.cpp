/*
 * Builds and reads the test side of the drive packet protocol over two UDP sockets bound to
 * 127.0.0.1. Request lays out a 16-byte little-endian header followed by the body. It then writes
 * a CRC over everything after the first two bytes into those two bytes. Send wraps Request and
 * SendRaw. Answer and ScopePacket each wait on one socket through Receive, which turns one
 * datagram into a tagReceived whose accessors read fields at fixed offsets. The constructor opens
 * both sockets, and ScopePort hands out the scope socket's port so that it can be given to the
 * other side.
 */
#include "UdpClient.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 lets the system pick a free port, and getsockname reads it back in host order into port.
int LoopbackSocket(uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    port = ntohs(local.sin_port);
    return fd;
}

// Writes the least significant byte first, so 0x02010001 appends 01 00 01 02.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

// Little-endian, and at() throws std::out_of_range when fewer than four bytes follow at. The top
// byte is widened before the shift by 24 so that the shift happens on an unsigned value.
uint32_t tagReceived::Word32(size_t at) const {
    return bytes.at(at) | (bytes.at(at + 1) << 8) | (bytes.at(at + 2) << 16) |
           (static_cast<uint32_t>(bytes.at(at + 3)) << 24);
}

uint16_t tagReceived::Word16(size_t at) const {
    return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

// Checks the layout Request writes: the stored CRC in bytes 0–1 against the CRC of every byte
// after them.
bool tagReceived::CrcMatches() const {
    return Word16(0) == CUdpClient::Crc(bytes.data() + 2, bytes.size() - 2);
}

CUdpClient::CUdpClient() {
    uint16_t unused = 0;
    // Answers come back to whatever port the request socket was bound to, so that port isn't kept.
    // The scope port is kept for ScopePort.
    m_socket = LoopbackSocket(unused);
    m_scope = LoopbackSocket(m_scopePort);
}

CUdpClient::~CUdpClient() {
    close(m_socket);
    close(m_scope);
}

// Reflected CRC-16 with polynomial 0xA001 and start value 0xFFFF, the Modbus RTU form. Each byte
// is XORed into the low byte and then shifted out bit by bit. An empty input returns 0xFFFF.
uint16_t CUdpClient::Crc(const uint8_t* data, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

std::vector<uint8_t> CUdpClient::Body32(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> body;
    for (uint32_t v : values)
        Put32(body, v);
    return body;
}

std::vector<uint8_t> CUdpClient::Request(uint8_t function, uint32_t key,
                                         const std::vector<uint8_t>& body) {
    // Byte 2 is the function and byte 3 is kind 0 (request). Then come the key at 4, a zero word
    // at 8, the body length at 12 and the body from 16. For Body32({0x2103, 1}) that gives an
    // 8-byte body, a 24-byte packet and a CRC over 22 bytes.
    std::vector<uint8_t> p = {0, 0, function, 0};
    Put32(p, key);
    Put32(p, 0);
    Put32(p, static_cast<uint32_t>(body.size()));
    p.insert(p.end(), body.begin(), body.end());
    // The CRC is computed last because it covers the body as well as the header.
    const uint16_t crc = Crc(p.data() + 2, p.size() - 2);
    p[0] = static_cast<uint8_t>(crc);
    p[1] = static_cast<uint8_t>(crc >> 8);
    return p;
}

void CUdpClient::Send(const std::string& drive, uint16_t port, uint8_t function, uint32_t key,
                      const std::vector<uint8_t>& body) {
    SendRaw(drive, port, Request(function, key, body));
}

void CUdpClient::SendRaw(const std::string& drive, uint16_t port, std::vector<uint8_t> packet) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, drive.c_str(), &to.sin_addr);
    sendto(m_socket, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
}

std::optional<tagReceived> CUdpClient::Answer(int waitMs) {
    return Receive(m_socket, waitMs);
}

std::optional<tagReceived> CUdpClient::ScopePacket(int waitMs) {
    return Receive(m_scope, waitMs);
}

std::optional<tagReceived> CUdpClient::Receive(int fd, int waitMs) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0)
        return std::nullopt;
    tagReceived r;
    r.bytes.resize(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = recvfrom(fd, r.bytes.data(), r.bytes.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0)
        return std::nullopt;
    r.bytes.resize(static_cast<size_t>(n));
    r.nFrom = ntohl(from.sin_addr.s_addr);
    return r;
}
