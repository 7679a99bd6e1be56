#pragma once

#include "EventFd.h"
#include "ScopeStream.h"

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

class CSimClock;
class CSimDrive;

// A drive on a loopback address: answers request packets on its port (functions 3, 6,
// 7 and 8 with a status byte) and streams oscilloscope packets to the requester.
class CUdpDrive {
public:
    static constexpr size_t kMaxPacket = 1024;

    CUdpDrive(CSimDrive& drive, CSimClock& clock, uint16_t port, uint16_t scopePort,
              uint32_t periodMs);
    ~CUdpDrive();
    CUdpDrive(const CUdpDrive&) = delete;
    CUdpDrive& operator=(const CUdpDrive&) = delete;

    // Binds the drive's sockets; false with a message.
    bool Open(std::string& error);
    void Start();
    void Stop();

private:
    struct tagPending {
        std::chrono::steady_clock::time_point due;
        std::vector<uint8_t> packet;
        sockaddr_in to;
        bool wrongAddress;
    };

    void Run();
    void Loop();
    int WaitMs() const;
    void Receive();
    void Serve(const uint8_t* data, size_t length);
    std::vector<uint8_t> Answer(const uint8_t* data, size_t length, uint16_t& scopeCommand);
    std::vector<uint8_t> AnswerRead(const uint8_t* body, size_t bodyLength);
    std::vector<uint8_t> AnswerWrite(uint8_t function, const uint8_t* body, size_t bodyLength,
                                     uint16_t& scopeCommand);
    void Misbehave(std::vector<uint8_t>& packet);
    void SendDue();
    void SendTo(int fd, const std::vector<uint8_t>& packet, const sockaddr_in& to) const;

    CSimDrive& m_drive;
    CSimClock& m_clock;
    const uint16_t m_port;
    const uint16_t m_scopePort;
    CScopeStream m_scope;
    int m_socket = -1;
    int m_wrongSocket = -1;
    sockaddr_in m_requester{};
    sockaddr_in m_scopeTarget{}; // the requester of the running stream
    std::deque<tagPending> m_pending;
    CEventFd m_stop;
    std::thread m_thread;
};
