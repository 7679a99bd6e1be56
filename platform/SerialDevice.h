#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A serial device driven through termios: opened exclusively, set from a mode string
// "baud,parity,data bits,stop bits" such as "19200,n,8,1", read byte by byte after
// asking how many bytes are queued, written with a time-out. Pseudo-terminals open
// like real ports. Not thread-safe: its owner serialises the calls.
class CSerialDevice {
public:
    CSerialDevice() = default;
    ~CSerialDevice();
    CSerialDevice(const CSerialDevice&) = delete;
    CSerialDevice& operator=(const CSerialDevice&) = delete;

    // Opens the device for reading and writing and locks it the way Linux serial tools
    // do (flock, plus TIOCEXCL against plain opens), so a second open fails.
    bool Open(const std::string& device);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Raw mode with the given speed, parity ('n', 'o', 'e', 'm', 's'), data bits (5 to
    // 8) and stop bits (1 or 2), no flow control. False for anything else.
    bool ApplyMode(std::string_view mode);

    // Discards what is queued in both directions.
    bool Purge();
    // Discards received bytes not yet read; bytes still going out are kept.
    bool PurgeInput();

    // Bytes received and not yet read; 0 on error.
    int QueuedBytes() const;

    // Reads one queued byte; false when none is there.
    bool ReadByte(uint8_t& byte);
    // Reads what is queued, up to capacity bytes, in one call; 0 when nothing is there.
    size_t Read(uint8_t* bytes, size_t capacity);

    // Writes all bytes unless the time-out passes or stopFd (when >= 0) becomes readable.
    bool Write(const uint8_t* bytes, size_t length, std::chrono::milliseconds timeout, int stopFd);

private:
    int m_fd = -1;
};
