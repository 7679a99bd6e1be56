/*
 * Serves one simulated drive over UDP on its own thread. Loop polls the drive's socket and a stop
 * event, and each datagram passes through Receive and Serve, which check header and CRC before
 * Answer builds the reply. Misbehave may corrupt that reply and queues it with a delay in
 * m_pending. SendDue then sends the queued replies whose time has come, plus due oscilloscope
 * packets to the last scope requester. Open must run before Start, and Stop joins the thread
 * before the destructor closes the sockets.
 */
#include "UdpDrive.h"

#include "DriveRegisters.h"
#include "Logger.h"
#include "SimClock.h"
#include "SimCrc.h"
#include "SimDrive.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Layout used below: bytes 0-1 hold the CRC low byte first, byte 2 the function, byte 3 is 0 in
// requests and 1 in answers, 4-7 the key, 12-15 the body length, all little-endian.
constexpr size_t kHeader = 16;
// Largest word count one read answer holds: the 16-byte header plus 8 bytes of status and count
// leave (1024 - 24) / 2 = 500 words.
constexpr uint32_t kMaxWords = (CUdpDrive::kMaxPacket - 24) / 2;
constexpr int kIdleWaitMs = 100;

// Bytes 01 02 03 04 read as 0x04030201; the top byte is widened first so its shift cannot overflow
// int.
uint32_t Get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Port 0 lets the system choose the port. On failure the descriptor is closed and the message
// names address and port, so -1 is the only result to check.
int BoundSocket(uint32_t addr, uint16_t port, std::string& error) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(addr);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
        error = std::string("cannot bind UDP ") + text + ":" + std::to_string(port) + ": " +
                std::strerror(errno) + (port < 1024 ? " (ports below 1024 need root)" : "");
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

// An answer packet: header with the request's function and key, then the body.
std::vector<uint8_t> AnswerPacket(uint8_t function, uint32_t key, size_t bodyLength) {
    std::vector<uint8_t> p(kHeader + bodyLength, 0);
    p[2] = function;
    p[3] = 1;
    Put32(&p[4], key);
    Put32(&p[12], static_cast<uint32_t>(bodyLength));
    return p;
}

void SetCrc(std::vector<uint8_t>& p) {
    // The CRC covers everything after its own two bytes, so it must be set after every other byte
    // is final.
    const uint16_t crc = CSimCrc::Compute(p.data() + 2, p.size() - 2);
    p[0] = static_cast<uint8_t>(crc);
    p[1] = static_cast<uint8_t>(crc >> 8);
}

bool IsScopeCommand(uint32_t address) {
    return (address >= 0x3200 && address <= 0x3220) || address == 0x2004 || address == 0x4100;
}

} // namespace

CUdpDrive::CUdpDrive(CSimDrive& drive, CSimClock& clock, uint16_t port, uint16_t scopePort,
                     uint32_t periodMs)
    : m_drive(drive), m_clock(clock), m_port(port), m_scopePort(scopePort),
      m_scope(drive, periodMs, !clock.IsDeterministic()) {}

CUdpDrive::~CUdpDrive() {
    Stop();
    for (int fd : {m_socket, m_wrongSocket})
        if (fd >= 0)
            close(fd);
}

bool CUdpDrive::Open(std::string& error) {
    m_socket = BoundSocket(m_drive.Setup().nAddr, m_port, error);
    // Answers "from the wrong address" leave from the neighbouring 127.0.x.y address.
    if (m_socket >= 0)
        m_wrongSocket = BoundSocket(m_drive.Setup().nAddr ^ 0x100, 0, error);
    return m_socket >= 0 && m_wrongSocket >= 0;
}

void CUdpDrive::Start() {
    m_thread = std::thread([this] { Run(); });
}

void CUdpDrive::Stop() {
    m_stop.Signal();
    if (m_thread.joinable())
        m_thread.join();
}

void CUdpDrive::Run() {
    try {
        Loop();
    } catch (const std::exception& e) {
        ZLOG_ERROR("UDP drive " << m_drive.Setup().id << " stopped: " << e.what());
    }
}

void CUdpDrive::Loop() {
    pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_stop.Fd(), POLLIN, 0}};
    while (true) {
        fds[0].revents = fds[1].revents = 0;
        if (poll(fds, 2, WaitMs()) < 0 && errno != EINTR)
            return;
        // A set stop event wins over pending input, so Stop takes effect within one wait.
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & POLLIN)
            Receive();
        // Runs on every pass, timeouts included, so delayed answers and scope packets leave
        // without any new request arriving.
        SendDue();
    }
}

// At most 100 ms, or less when the front queued answer or, with a real-time clock, the next scope
// packet is due sooner. A time already past gives 0, so poll returns at once.
int CUdpDrive::WaitMs() const {
    auto wait = std::chrono::milliseconds(kIdleWaitMs);
    if (!m_pending.empty())
        wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                  m_pending.front().due - std::chrono::steady_clock::now()));
    if (m_scope.IsStreaming() && !m_clock.IsDeterministic())
        wait = std::min(wait, std::chrono::milliseconds(m_scope.UntilDue(m_clock.Now())));
    return static_cast<int>(std::max<int64_t>(0, wait.count()));
}

void CUdpDrive::Receive() {
    // One byte larger than any accepted packet, so an oversized datagram shows as n > kMaxPacket
    // instead of arriving cut to 1024 bytes.
    uint8_t buffer[kMaxPacket + 1];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = recvfrom(m_socket, buffer, sizeof buffer, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n <= 0 || static_cast<size_t>(n) > kMaxPacket)
        return; // nothing, or larger than any request
    m_requester = from;
    Serve(buffer, static_cast<size_t>(n));
}

void CUdpDrive::Serve(const uint8_t* data, size_t length) {
    // Only well-formed requests count: a drive drops what it cannot read.
    if (length < kHeader || data[3] != 0 || Get32(data + 12) + kHeader != length)
        return;
    // A read request, for example, must be exactly 16 + 8 = 24 bytes with 8 in its length field
    // and a matching CRC, or it was dropped above.
    const uint16_t crc = CSimCrc::Compute(data + 2, length - 2);
    if (data[0] != (crc & 0xFF) || data[1] != (crc >> 8))
        return;
    // The clock hears of every valid request, even one that a silent drive then leaves unanswered.
    m_clock.OnRequest();
    const uint64_t now = m_clock.Now();
    if (m_drive.Misbehaviour().IsSilent(now))
        return;
    m_scope.OnRequest(now);
    uint16_t scopeCommand = 0;
    std::vector<uint8_t> answer = Answer(data, length, scopeCommand);
    if (answer.empty())
        return;
    // The scope target changes only when a scope command succeeds; other requests leave the stream
    // going to the earlier requester.
    if (scopeCommand != 0) {
        m_scopeTarget = m_requester;
        m_scope.OnCommand(scopeCommand, now);
    }
    SetCrc(answer);
    // Misbehave works on the finished packet, because a wrong key or a bad CRC is applied to a
    // complete answer.
    Misbehave(answer);
}

std::vector<uint8_t> CUdpDrive::Answer(const uint8_t* data, size_t length, uint16_t& scopeCommand) {
    const uint8_t function = data[2];
    const uint32_t key = Get32(data + 4);
    const uint8_t* body = data + kHeader;
    const size_t bodyLength = length - kHeader;
    std::vector<uint8_t> answer;
    // Reads and writes build their packet with key 0, and the function and key are stamped below;
    // an empty result means a malformed body, and then no answer is sent.
    switch (function) {
    case 3:
        answer = AnswerRead(body, bodyLength);
        break;
    case 6:
    case 7:
        answer = AnswerWrite(function, body, bodyLength, scopeCommand);
        break;
    case 8: // announce: the answer carries the drive's address and no status
        if (bodyLength != 4)
            return {};
        answer = AnswerPacket(8, key, 4);
        Put32(&answer[kHeader], m_drive.Setup().nAddr);
        return answer;
    default:
        // Unknown functions still get an answer: a 4-byte body whose first byte is the function
        // exception.
        answer = AnswerPacket(function, key, 4);
        answer[kHeader] = kExceptionFunction;
        return answer;
    }
    if (!answer.empty()) {
        answer[2] = function;
        Put32(&answer[4], key);
    }
    return answer;
}

std::vector<uint8_t> CUdpDrive::AnswerRead(const uint8_t* body, size_t bodyLength) {
    if (bodyLength != 8)
        return {};
    const uint32_t address = Get32(body);
    const uint32_t count = Get32(body + 4);
    // A count over 500 still answers with 500 zero words and a value exception; a count of 0 gives
    // no words and the same exception.
    const uint32_t words = std::min(count, kMaxWords);
    std::vector<uint8_t> p = AnswerPacket(3, 0, 8 + 2 * words);
    Put32(&p[kHeader + 4], words);
    std::vector<uint16_t> values(words, 0);
    uint8_t status = kExceptionValue;
    if (count >= 1 && count <= kMaxWords)
        status = address > 0xFFFF ? kExceptionAddress
                                  : m_drive.Read(static_cast<uint16_t>(address),
                                                 static_cast<uint16_t>(count), values.data());
    p[kHeader] = status;
    if (status != 0)
        std::fill(values.begin(), values.end(), 0);
    for (uint32_t i = 0; i < words; ++i) {
        p[kHeader + 8 + 2 * i] = static_cast<uint8_t>(values[i]);
        p[kHeader + 9 + 2 * i] = static_cast<uint8_t>(values[i] >> 8);
    }
    return p;
}

std::vector<uint8_t> CUdpDrive::AnswerWrite(uint8_t function, const uint8_t* body,
                                            size_t bodyLength, uint16_t& scopeCommand) {
    if (bodyLength < 8)
        return {};
    const uint32_t address = Get32(body);
    std::vector<uint16_t> values;
    uint8_t status = 0;
    // Function 6 carries one word as a 32-bit value, so 0x10000 is a value exception; the answer
    // still reports one word.
    if (function == 6) {
        if (bodyLength != 8)
            return {};
        const uint32_t value = Get32(body + 4);
        status = value > 0xFFFF ? kExceptionValue : 0;
        values.push_back(static_cast<uint16_t>(value));
    } else {
        const uint32_t count = Get32(body + 4);
        // Function 7 needs exactly 8 bytes plus two per word, so 3 words need 14 bytes. Any other
        // length is dropped without an answer.
        if (count > kMaxWords || bodyLength != 8 + 2 * static_cast<size_t>(count))
            return {};
        status = count == 0 ? kExceptionValue : 0;
        for (uint32_t i = 0; i < count; ++i)
            values.push_back(static_cast<uint16_t>(body[8 + 2 * i] | (body[9 + 2 * i] << 8)));
    }
    if (status == 0)
        status = address > 0xFFFF ? kExceptionAddress
                                  : m_drive.Write(static_cast<uint16_t>(address), values.data(),
                                                  static_cast<uint16_t>(values.size()));
    if (status == 0 && IsScopeCommand(address))
        scopeCommand = static_cast<uint16_t>(address);
    std::vector<uint8_t> p = AnswerPacket(function, 0, 12);
    p[kHeader] = status;
    Put32(&p[kHeader + 4], address);
    Put32(&p[kHeader + 8], static_cast<uint32_t>(values.size()));
    return p;
}

void CUdpDrive::Misbehave(std::vector<uint8_t>& packet) {
    CMisbehaviour& m = m_drive.Misbehaviour();
    // A wrong key gets a fresh CRC, so the client sees a valid packet with the wrong key. A bad
    // CRC comes after that, so both can hit one answer.
    if (m.DrawWrongKey()) {
        Put32(&packet[4], Get32(&packet[4]) + 1);
        SetCrc(packet);
    }
    if (m.DrawBadCrc())
        packet[0] ^= 0xFF;
    const bool wrongAddress = m.DrawWrongAddress();
    // The destination is fixed now, so a later request from another sender cannot redirect this
    // delayed answer.
    m_pending.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(m.LateMs()),
                         std::move(packet), m_requester, wrongAddress});
}

void CUdpDrive::SendDue() {
    const auto now = std::chrono::steady_clock::now();
    while (!m_pending.empty() && m_pending.front().due <= now) {
        const tagPending& p = m_pending.front();
        SendTo(p.wrongAddress ? m_wrongSocket : m_socket, p.packet, p.to);
        m_pending.pop_front();
    }
    if (m_drive.Misbehaviour().IsSilent(m_clock.Now()))
        return; // a silent drive streams nothing either
    sockaddr_in scope = m_scopeTarget;
    // Scope packets go to the scope port option, or else to the target's port + 1: a requester on
    // port 5000 receives them on 5001.
    scope.sin_port = htons(m_scopePort != 0 ? m_scopePort : ntohs(m_scopeTarget.sin_port) + 1);
    for (const auto& packet : m_scope.Due(m_clock.Now()))
        SendTo(m_socket, packet, scope);
}

void CUdpDrive::SendTo(int fd, const std::vector<uint8_t>& packet, const sockaddr_in& to) const {
    if (sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) < 0)
        ZLOG_WARN("UDP drive " << m_drive.Setup().id << ": send failed: " << std::strerror(errno));
}
