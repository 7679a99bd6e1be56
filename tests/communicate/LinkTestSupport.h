#pragma once

// Helpers for tests over real links: pseudo-terminal pairs, a settings file mapping
// COM numbers to them, free loopback UDP ports and a recorder of transport callbacks.

#include "CommuBase.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace linktest {

using Bytes = std::vector<uint8_t>;

inline constexpr std::chrono::seconds kPatience{20}; // generous bound for a loaded machine

inline constexpr uint32_t Loopback(uint8_t last) {
    return 0x7F000000u | last;
}

// A pseudo-terminal pair: the test holds the master, the link opens the slave path.
class CPtyPair {
public:
    CPtyPair();
    ~CPtyPair();
    const std::string& SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }
    void Write(const Bytes& bytes) const;
    // Reads exactly n bytes from the master (empty on time-out).
    Bytes Read(size_t n, std::chrono::milliseconds timeout = kPatience) const;
    // True when nothing arrives within the time.
    bool Silent(std::chrono::milliseconds time) const;

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

// Two linked pseudo-terminals made by socat (raw, no echo) as paths end A and end B;
// the process is ended by its id when the pair goes.
class CSocatPair {
public:
    CSocatPair();
    ~CSocatPair();
    bool Ready() const { return m_ready; }
    std::string EndA() const { return (m_dir / "a").string(); }
    std::string EndB() const { return (m_dir / "b").string(); }

private:
    std::filesystem::path m_dir;
    int m_pid = -1;
    bool m_ready = false;
};

// A settings file in a scratch folder, installed as the links' settings file.
class CScratchSettings {
public:
    CScratchSettings();
    ~CScratchSettings();
    void MapPort(int nPort, const std::string& device) const;
    const std::string& Path() const { return m_path; }

private:
    std::filesystem::path m_dir;
    std::string m_path;
};

// A UDP port number that is free on 127.0.0.1 right now.
uint16_t FreeUdpPort();
// A UDP socket bound to addr:port (host order); -1 on failure.
int BoundUdpSocket(uint32_t addr, uint16_t port);
void SendDatagram(int fd, uint32_t addr, uint16_t port, const Bytes& bytes);
// Receives one datagram (empty on time-out); sender gets its address in host order.
Bytes ReceiveDatagram(int fd, uint32_t* sender = nullptr,
                      std::chrono::milliseconds timeout = kPatience);

// Records what a transport reports through its callbacks.
class CLinkRecorder {
public:
    struct tagChunk {
        Bytes bytes;
        uint32_t sender;
    };

    static void OnState(void* owner, enCommuType type, enCommuState state);
    static void OnRecv(void* owner, enCommuType type, const uint8_t* data, uint32_t sender,
                       int length);
    static void OnOscillo(void* owner, enCommuType type, const uint8_t* data, uint32_t sender,
                          int length);

    std::vector<enCommuState> States() const;
    std::vector<tagChunk> Chunks() const;
    std::vector<tagChunk> OscilloChunks() const;
    bool WaitChunks(size_t n, std::chrono::milliseconds timeout = kPatience) const;
    // Until the chunks hold n bytes in all.
    bool WaitBytes(size_t n, std::chrono::milliseconds timeout = kPatience) const;
    bool WaitOscilloChunks(size_t n, std::chrono::milliseconds timeout = kPatience) const;
    bool WaitState(enCommuState state, std::chrono::milliseconds timeout = kPatience) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    std::vector<enCommuState> m_states;
    std::vector<tagChunk> m_chunks;
    std::vector<tagChunk> m_oscillo;
};

} // namespace linktest
