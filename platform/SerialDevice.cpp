/*
 * Opens a terminal device for exclusive use and sets it to raw mode from a text such as
 * "19200,n,8,1". After that it reads whatever is queued without blocking and writes with a
 * deadline and an optional stop descriptor. ParseMode splits the text into tagMode, and SpeedCode,
 * SizeFlag and ParityFlags map its fields to termios flags. ApplyMode applies only a mode whose
 * fields all map. Open must succeed before ApplyMode. Every I/O call checks m_fd and fails or
 * returns 0 when the device is closed.
 */
#include "SerialDevice.h"

#include "Logger.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Fields as parsed from the mode text; the stop bits are checked only in ApplyMode.
struct tagMode {
    int baud;
    char parity;
    int dataBits;
    int stopBits;
};

struct tagSpeed {
    int baud;
    speed_t code;
};

// Only these exact rates are accepted: 14400, for example, finds no entry and the mode is refused.
constexpr std::array<tagSpeed, 23> kSpeeds{{
    {50, B50},         {75, B75},           {110, B110},         {134, B134},
    {150, B150},       {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},     {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {921600, B921600}, {1000000, B1000000}, {2000000, B2000000},
}};

// Parses a leading decimal number and advances text past it. With no digits the result is empty
// and text is unchanged. from_chars also accepts a leading '-'.
std::optional<int> NextNumber(std::string_view& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc())
        return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return value;
}

bool Skip(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// Trace for "19200,n,8,1": baud 19200, then ',' is skipped and "n,8,1" remains, parity 'n', ',',
// data 8, ',', stop 1, and text must then be empty. The size check guarantees a parity letter plus
// one more character.
std::optional<tagMode> ParseMode(std::string_view text) {
    tagMode mode{};
    const auto baud = NextNumber(text);
    if (!baud || !Skip(text, ',') || text.size() < 2)
        return std::nullopt;
    mode.baud = *baud;
    // Lower-casing lets "E" or "N" work like "e" or "n".
    mode.parity = static_cast<char>(std::tolower(static_cast<unsigned char>(text.front())));
    text.remove_prefix(1);
    if (!Skip(text, ','))
        return std::nullopt;
    const auto data = NextNumber(text);
    if (!data || !Skip(text, ','))
        return std::nullopt;
    const auto stop = NextNumber(text);
    if (!stop || !text.empty())
        return std::nullopt;
    mode.dataBits = *data;
    mode.stopBits = *stop;
    return mode;
}

std::optional<speed_t> SpeedCode(int baud) {
    for (const tagSpeed& s : kSpeeds)
        if (s.baud == baud)
            return s.code;
    return std::nullopt;
}

std::optional<tcflag_t> SizeFlag(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    case 8:
        return CS8;
    default:
        return std::nullopt;
    }
}

std::optional<tcflag_t> ParityFlags(char parity) {
    switch (parity) {
    case 'n':
        return tcflag_t{0};
    case 'e':
        return tcflag_t{PARENB};
    case 'o':
        return tcflag_t{PARENB | PARODD};
    case 'm':
        // With CMSPAR, PARODD selects mark parity (the parity bit always 1) and its absence
        // selects space parity (always 0).
        return tcflag_t{PARENB | PARODD | CMSPAR};
    case 's':
        return tcflag_t{PARENB | CMSPAR};
    default:
        return std::nullopt;
    }
}

} // namespace

CSerialDevice::~CSerialDevice() {
    Close();
}

bool CSerialDevice::Open(const std::string& device) {
    Close();
    // O_NONBLOCK lets open return without waiting for carrier and keeps later reads and writes
    // from blocking. O_NOCTTY stops the device from becoming the controlling terminal.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ZLOG_WARN("cannot open " << device << ": " << std::strerror(errno));
        return false;
    }
    termios probe{};
    // tcgetattr fails on anything that is not a terminal, which rejects plain files and other
    // devices.
    if (tcgetattr(fd, &probe) != 0) {
        ZLOG_WARN(device << " is not a serial device");
        close(fd);
        return false;
    }
    // LOCK_NB makes a lock held by another program fail at once instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ZLOG_WARN(device << " is in use by another program");
        close(fd);
        return false;
    }
    // A refusal is only logged; the flock still keeps out programs that use the same locking.
    if (ioctl(fd, TIOCEXCL) != 0)
        ZLOG_DEBUG(device << ": exclusive mode refused");
    m_fd = fd;
    return true;
}

void CSerialDevice::Close() {
    if (m_fd < 0)
        return;
    // Clears exclusive mode before closing so the next program can open the device.
    ioctl(m_fd, TIOCNXCL);
    close(m_fd); // also drops the flock
    m_fd = -1;
}

bool CSerialDevice::ApplyMode(std::string_view text) {
    const auto mode = ParseMode(text);
    // Each lookup yields nullopt when the text did not parse, so the single check below covers
    // both cases.
    const auto speed = mode ? SpeedCode(mode->baud) : std::nullopt;
    const auto size = mode ? SizeFlag(mode->dataBits) : std::nullopt;
    const auto parity = mode ? ParityFlags(mode->parity) : std::nullopt;
    if (!speed || !size || !parity || (mode->stopBits != 1 && mode->stopBits != 2)) {
        ZLOG_WARN("unsupported serial mode '" << text << "'");
        return false;
    }
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0)
        return false;
    // cfmakeraw turns off echo, line editing, signal characters and output processing. The flags
    // are then cleared so earlier settings such as CRTSCTS hardware flow control do not survive.
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL ignores modem control lines and CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD | *size | *parity | (mode->stopBits == 2 ? CSTOPB : 0);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Input parity checking is enabled only when a parity mode is set.
    if (*parity != 0)
        tio.c_iflag |= INPCK;
    // Reads never block: a byte is read only after it was reported queued.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, *speed);
    cfsetospeed(&tio, *speed);
    // TCSANOW applies the settings at once, without waiting for queued output to drain.
    return tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

bool CSerialDevice::Purge() {
    return m_fd >= 0 && tcflush(m_fd, TCIOFLUSH) == 0;
}

bool CSerialDevice::PurgeInput() {
    return m_fd >= 0 && tcflush(m_fd, TCIFLUSH) == 0;
}

// FIONREAD reports the number of bytes received and not yet read.
int CSerialDevice::QueuedBytes() const {
    int queued = 0;
    if (m_fd < 0 || ioctl(m_fd, FIONREAD, &queued) != 0)
        return 0;
    return queued;
}

bool CSerialDevice::ReadByte(uint8_t& byte) {
    return m_fd >= 0 && read(m_fd, &byte, 1) == 1;
}

size_t CSerialDevice::Read(uint8_t* bytes, size_t capacity) {
    // With the descriptor non-blocking and VMIN and VTIME at 0, an empty queue gives 0 or -1 with
    // EAGAIN, and both become 0.
    const ssize_t n = m_fd >= 0 && capacity > 0 ? read(m_fd, bytes, capacity) : 0;
    return n > 0 ? static_cast<size_t>(n) : 0;
}

bool CSerialDevice::Write(const uint8_t* bytes, size_t length, std::chrono::milliseconds timeout,
                          int stopFd) {
    // The deadline is fixed once, so all retries share one time-out. With 500 ms, if the first
    // poll waits 200 ms, the next may wait about 300 ms.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t done = 0;
    while (m_fd >= 0 && done < length) {
        const ssize_t n = write(m_fd, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // EAGAIN means the output buffer is full, so the loop polls for room; EINTR retries, and
        // any other error fails.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
        // stopFd is polled only when it is >= 0; otherwise fds[1].revents keeps its 0. An
        // interrupted poll loops and recomputes the time left.
        if (poll(fds, stopFd >= 0 ? 2 : 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
        // A readable stop descriptor ends the write even if the port became writable at the same
        // time.
        if (fds[1].revents & POLLIN)
            return false;
    }
    // A length of 0 returns true, and a closed device returns false for any other length.
    return done == length;
}
