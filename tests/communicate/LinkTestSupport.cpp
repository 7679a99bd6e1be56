/*
 * Support for tests over real links on a POSIX host. It provides a raw pseudo-terminal pair from
 * openpty, a linked pair of terminals from a forked socat process, and a scratch settings file
 * installed for the links. It also has loopback UDP socket helpers that take addresses and ports
 * in host order. Each CLinkRecorder callback receives the recorder as its owner pointer, appends
 * under one mutex and notifies one condition variable. The Wait methods re-check their predicate
 * under that mutex each time they are woken.
 */
#include "LinkTestSupport.h"

#include "IniProfile.h"
#include "LinkSettings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace linktest {

CPtyPair::CPtyPair() {
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // The link opens the slave by its path. The test keeps a slave descriptor of its
    // own (never read) so the master does not report a hang-up while the link is closed.
    m_slavePath = name;
    // The master is made non-blocking so that Write and Read can loop with poll instead of
    // blocking inside write or read.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

CPtyPair::~CPtyPair() {
    close(m_slave);
    close(m_master);
}

// Partial writes are continued from where they stopped. When nothing is written, it waits up to
// 100 ms for room and tries again, looping until every byte is written.
void CPtyPair::Write(const Bytes& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else {
            pollfd p{m_master, POLLOUT, 0};
            poll(&p, 1, 100);
        }
    }
}

Bytes CPtyPair::Read(size_t n, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Bytes out;
    while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
        uint8_t b[512];
        // At most the remaining count is read, so bytes past n stay in the terminal for a later
        // Read.
        const ssize_t got = read(m_master, b, std::min(sizeof b, n - out.size()));
        if (got > 0) {
            out.insert(out.end(), b, b + got);
            continue;
        }
        pollfd p{m_master, POLLIN, 0};
        poll(&p, 1, 50);
    }
    // A short result is discarded: asking for 5 bytes when 3 came before the deadline gives an
    // empty vector.
    return out.size() == n ? out : Bytes{};
}

bool CPtyPair::Silent(std::chrono::milliseconds time) const {
    pollfd p{m_master, POLLIN, 0};
    // Only a poll time-out (0) counts as silence; input or a poll error both give false.
    return poll(&p, 1, static_cast<int>(time.count())) == 0;
}

CSocatPair::CSocatPair() {
    char pattern[] = "/tmp/zorsocatXXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    const std::string a = "pty,raw,echo=0,link=" + EndA();
    const std::string b = "pty,raw,echo=0,link=" + EndB();
    m_pid = fork();
    if (m_pid == 0) {
        // The child replaces itself with socat; if exec fails, _exit(127) ends the child without
        // running the parent's code or destructors.
        execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // Readiness means both link paths exist within kPatience, polled every 10 ms. If fork failed,
    // m_pid is negative and Ready stays false.
    while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(EndA()) && std::filesystem::exists(EndB())) {
            m_ready = true;
            break;
        }
        usleep(10000);
    }
}

CSocatPair::~CSocatPair() {
    if (m_pid > 0) {
        // SIGTERM ends socat, and waitpid reaps it so no zombie remains.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    std::filesystem::remove_all(m_dir, ec);
}

CScratchSettings::CScratchSettings() {
    char pattern[] = "/tmp/zorlinkXXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
    m_path = (m_dir / "setting.ini").string();
    // Every link that reads settings from now on uses this scratch file until the destructor
    // replaces it.
    SetLinkSettingsFile(m_path);
}

CScratchSettings::~CScratchSettings() {
    SetLinkSettingsFile("");
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void CScratchSettings::MapPort(int nPort, const std::string& device) const {
    // MapPort(3, path) writes COM3=path in the SerialPorts section of the scratch file.
    ProfileWriteString("SerialPorts", "COM" + std::to_string(nPort), device, m_path);
}

uint16_t FreeUdpPort() {
    // Binding port 0 makes the kernel pick a free port, which getsockname reads back. The socket
    // is closed before returning, so the port is only known to be free at that moment.
    const int fd = BoundUdpSocket(Loopback(1), 0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

int BoundUdpSocket(uint32_t addr, uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void SendDatagram(int fd, uint32_t addr, uint16_t port, const Bytes& bytes) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(addr);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

Bytes ReceiveDatagram(int fd, uint32_t* sender, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    // A time-out and a poll error both give an empty result without reading.
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1)
        return {};
    // 65536 bytes holds any UDP datagram, and the buffer is then cut to the received length, or to
    // 0 on a failed receive.
    Bytes buffer(65536);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n =
        recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (sender)
        *sender = ntohl(from.sin_addr.s_addr);
    return buffer;
}

void CLinkRecorder::OnState(void* owner, enCommuType, enCommuState state) {
    // The owner pointer is the recorder the transport was given, so the static callback can reach
    // its members.
    auto* self = static_cast<CLinkRecorder*>(owner);
    std::lock_guard lock(self->m_mutex);
    self->m_states.push_back(state);
    // notify_all wakes every Wait method, and each one re-checks its own predicate.
    self->m_cond.notify_all();
}

void CLinkRecorder::OnRecv(void* owner, enCommuType, const uint8_t* data, uint32_t sender,
                           int length) {
    auto* self = static_cast<CLinkRecorder*>(owner);
    std::lock_guard lock(self->m_mutex);
    self->m_chunks.push_back({Bytes(data, data + length), sender});
    self->m_cond.notify_all();
}

void CLinkRecorder::OnOscillo(void* owner, enCommuType, const uint8_t* data, uint32_t sender,
                              int length) {
    auto* self = static_cast<CLinkRecorder*>(owner);
    std::lock_guard lock(self->m_mutex);
    self->m_oscillo.push_back({Bytes(data, data + length), sender});
    self->m_cond.notify_all();
}

std::vector<enCommuState> CLinkRecorder::States() const {
    std::lock_guard lock(m_mutex);
    return m_states;
}

std::vector<CLinkRecorder::tagChunk> CLinkRecorder::Chunks() const {
    std::lock_guard lock(m_mutex);
    return m_chunks;
}

std::vector<CLinkRecorder::tagChunk> CLinkRecorder::OscilloChunks() const {
    std::lock_guard lock(m_mutex);
    return m_oscillo;
}

bool CLinkRecorder::WaitChunks(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // wait_for with a predicate checks before sleeping and returns the predicate's final value, so
    // a count already reached returns true at once.
    return m_cond.wait_for(lock, timeout, [&] { return m_chunks.size() >= n; });
}

bool CLinkRecorder::WaitBytes(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cond.wait_for(lock, timeout, [&] {
        // The bytes of all chunks are summed again on each wake, so a total spread over several
        // chunks satisfies the wait.
        size_t bytes = 0;
        for (const tagChunk& chunk : m_chunks)
            bytes += chunk.bytes.size();
        return bytes >= n;
    });
}

bool CLinkRecorder::WaitOscilloChunks(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cond.wait_for(lock, timeout, [&] { return m_oscillo.size() >= n; });
}

bool CLinkRecorder::WaitState(enCommuState state, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_cond.wait_for(lock, timeout,
                           [&] { return !m_states.empty() && m_states.back() == state; });
}

} // namespace linktest
