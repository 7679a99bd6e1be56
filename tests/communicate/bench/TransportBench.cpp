// Throughput of the transports against raw descriptors measured in the same run:
//  - bytes/s of a byte stream arriving on a pseudo-terminal (delivered as it is read)
//  - request/answer exchanges per second on a pseudo-terminal (8-byte request, 7-byte answer)
//  - request/answer exchanges per second over loopback UDP (24-byte request, 30-byte answer)
// Run by hand: build-dir/tests/bench/TransportBench [seconds per measurement]

#include "CommuEthernetUDP.h"
#include "CommuSerial.h"
#include "LinkTestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace linktest;
using Clock = std::chrono::steady_clock;

namespace {

// Length of each measurement in seconds; main replaces it with argv[1] when one is given.
double g_seconds = 2.0;

// The serial port number. CScratchSettings::MapPort points it at the slave side of each pty.
constexpr int kPort = 5;
const tagSerialInfo kSerial{kPort, 115200, 8, 1, 'n'};
// A fixed 8-byte request and 7-byte answer. PtyEcho only counts request bytes and never looks at
// their content.
const Bytes kRequest{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
const Bytes kAnswer{0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33};

double Elapsed(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The ratio is transport over raw, so a value below 1 means the transport is slower. A raw rate of
// zero prints 0 instead of dividing by it.
void Report(const char* what, const char* unit, double transport, double raw) {
    std::printf("%-34s transport %12.0f %s   raw %12.0f %s   ratio %.2f\n", what, transport, unit,
                raw, unit, raw > 0 ? transport / raw : 0.0);
}

// Counts deliveries and wakes a waiter at a target.
struct tagCounter {
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> chunks{0};
    CWakeSignal wake;
    // Byte total at which OnRecv wakes the waiter; it is set again before each request.
    uint64_t target = 0;

    // Called by the transport for each delivered chunk. The total is taken from the atomic add
    // itself, so the check against target sees this delivery even when others race with it.
    static void OnRecv(void* owner, enCommuType, const uint8_t*, uint32_t, int length) {
        auto* self = static_cast<tagCounter*>(owner);
        const uint64_t total = self->bytes += static_cast<uint64_t>(length);
        ++self->chunks;
        if (total >= self->target)
            self->wake.Notify();
    }
};

int OpenRawSlave(const std::string& path) {
    // Raw mode stops the terminal line discipline from buffering by line or changing bytes, so the
    // raw side reads exactly what the master writes.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// The writer side of a stream: pushes chunks into the master until stop.
std::thread StreamWriter(const CPtyPair& pty, std::atomic<bool>& stop) {
    return std::thread([&pty, &stop] {
        const Bytes chunk(256, 0x55);
        while (!stop) {
            const ssize_t n = write(pty.Master(), chunk.data(), chunk.size());
            // When the master's buffer is full the write fails or returns zero. Waiting up to 10
            // ms for room keeps the loop from spinning.
            if (n <= 0) {
                pollfd p{pty.Master(), POLLOUT, 0};
                poll(&p, 1, 10);
            }
        }
    });
}

double PtyStreamTransport() {
    CPtyPair pty;
    CScratchSettings settings;
    settings.MapPort(kPort, pty.SlavePath());
    tagCounter counter;
    // No target is ever reached, so the stream is only counted and no waiter is woken.
    counter.target = UINT64_MAX;
    CCommuSerial link(kSerial, &counter, nullptr, tagCounter::OnRecv);
    if (!link.Connect())
        return 0;
    std::atomic<bool> stop{false};
    std::thread writer = StreamWriter(pty, stop);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(g_seconds));
    const double rate = static_cast<double>(counter.bytes.load()) / Elapsed(start);
    // The order is stop the writer, disconnect the link, then join. The writer ends after at most
    // one blocked write or 10 ms poll, and the link stops reading before the pty goes away.
    stop = true;
    link.Disconnect();
    writer.join();
    return rate;
}

// The same discipline by hand: poll, ask how many bytes are queued, read one.
double PtyStreamRaw() {
    CPtyPair pty;
    const int fd = OpenRawSlave(pty.SlavePath());
    std::atomic<bool> stop{false};
    std::thread writer = StreamWriter(pty, stop);
    uint64_t bytes = 0;
    const auto start = Clock::now();
    while (Elapsed(start) < g_seconds) {
        // FIONREAD reports how many bytes are queued. Reading only when at least one is queued
        // copies one byte at a time, matching the per-delivery handling of the transport.
        int queued = 0;
        ioctl(fd, FIONREAD, &queued);
        if (queued < 1) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
            continue;
        }
        uint8_t b = 0;
        if (read(fd, &b, 1) == 1)
            ++bytes;
    }
    const double rate = static_cast<double>(bytes) / Elapsed(start);
    stop = true;
    writer.join();
    close(fd);
    return rate;
}

// The drive side of a pty exchange: answers every 8-byte request with 7 bytes.
std::thread PtyEcho(const CPtyPair& pty, std::atomic<bool>& stop) {
    return std::thread([&pty, &stop] {
        size_t have = 0;
        while (!stop) {
            uint8_t buf[64];
            pollfd p{pty.Master(), POLLIN, 0};
            if (poll(&p, 1, 50) != 1)
                continue;
            const ssize_t n = read(pty.Master(), buf, sizeof buf);
            // have carries bytes across reads, so requests split over reads still get answered.
            // For example, reading 12 bytes sends one answer and keeps 4 bytes toward the next
            // request.
            for (have += n > 0 ? static_cast<size_t>(n) : 0; have >= kRequest.size();
                 have -= kRequest.size())
                pty.Write(kAnswer);
        }
    });
}

double PtyExchangeTransport() {
    CPtyPair pty;
    CScratchSettings settings;
    settings.MapPort(kPort, pty.SlavePath());
    tagCounter counter;
    CCommuSerial link(kSerial, &counter, nullptr, tagCounter::OnRecv);
    if (!link.Connect())
        return 0;
    std::atomic<bool> stop{false};
    std::thread echo = PtyEcho(pty, stop);
    uint64_t exchanges = 0;
    const auto start = Clock::now();
    while (Elapsed(start) < g_seconds) {
        // The target is set before sending, so an answer that arrives before the wait starts is
        // already counted.
        counter.target = counter.bytes.load() + kAnswer.size();
        link.SendFrame(kRequest.data(), static_cast<int>(kRequest.size()));
        // The 100 ms timeout re-checks the byte count, so a wake-up that comes before the wait
        // only costs that delay.
        while (counter.bytes.load() < counter.target)
            counter.wake.WaitFor(std::chrono::milliseconds(100));
        ++exchanges;
    }
    const double rate = static_cast<double>(exchanges) / Elapsed(start);
    stop = true;
    link.Disconnect();
    echo.join();
    return rate;
}

double PtyExchangeRaw() {
    CPtyPair pty;
    const int fd = OpenRawSlave(pty.SlavePath());
    std::atomic<bool> stop{false};
    std::thread echo = PtyEcho(pty, stop);
    uint64_t exchanges = 0;
    const auto start = Clock::now();
    while (Elapsed(start) < g_seconds) {
        // Discards any leftover input so that each exchange counts only its own answer.
        tcflush(fd, TCIFLUSH);
        if (write(fd, kRequest.data(), kRequest.size()) != static_cast<ssize_t>(kRequest.size()))
            break;
        size_t got = 0;
        while (got < kAnswer.size()) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
            uint8_t b = 0;
            if (read(fd, &b, 1) == 1)
                ++got;
        }
        ++exchanges;
    }
    const double rate = static_cast<double>(exchanges) / Elapsed(start);
    stop = true;
    echo.join();
    close(fd);
    return rate;
}

// A drive on 127.0.0.2 answers every datagram with 30 bytes.
double UdpExchange(bool raw) {
    const uint16_t port = FreeUdpPort();
    const uint16_t oscPort = FreeUdpPort();
    const int drive = BoundUdpSocket(Loopback(2), port);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        const Bytes answer(30, 0x11);
        while (!stop) {
            uint32_t from = 0;
            if (!ReceiveDatagram(drive, &from, std::chrono::milliseconds(50)).empty())
                SendDatagram(drive, from, port, answer);
        }
    });
    const Bytes request(24, 0x22);
    uint64_t exchanges = 0;
    Clock::time_point start;
    if (raw) {
        const int fd = BoundUdpSocket(Loopback(1), port);
        start = Clock::now();
        while (Elapsed(start) < g_seconds) {
            SendDatagram(fd, Loopback(2), port, request);
            if (!ReceiveDatagram(fd, nullptr, std::chrono::milliseconds(1000)).empty())
                ++exchanges;
        }
        close(fd);
    } else {
        tagCounter counter;
        CCommuEthernetUDP link(port, oscPort, &counter, nullptr, tagCounter::OnRecv, nullptr);
        // Addresses are set before Connect so that the link sends to the drive and receives on
        // loopback 1.
        link.SetLocalAddr(Loopback(1));
        link.SetIPAddr(Loopback(2));
        if (link.Connect()) {
            start = Clock::now();
            while (Elapsed(start) < g_seconds) {
                // Every datagram is answered with 30 bytes, so one exchange is complete when 30
                // more bytes have been delivered.
                counter.target = counter.bytes.load() + 30;
                link.SendFrame(request.data(), static_cast<int>(request.size()));
                while (counter.bytes.load() < counter.target)
                    counter.wake.WaitFor(std::chrono::milliseconds(100));
                ++exchanges;
            }
        }
    }
    const double rate = static_cast<double>(exchanges) / Elapsed(start);
    stop = true;
    echo.join();
    close(drive);
    return rate;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        g_seconds = std::atof(argv[1]);
    std::printf("%.1f s per measurement\n", g_seconds);
    Report("pty stream (bytes/s)", "B/s", PtyStreamTransport(), PtyStreamRaw());
    Report("pty exchange (transactions/s)", "/s", PtyExchangeTransport(), PtyExchangeRaw());
    // Each call creates its own drive and ports, and the transport is measured before the raw
    // socket.
    Report("UDP exchange (transactions/s)", "/s", UdpExchange(false), UdpExchange(true));
    return 0;
}
