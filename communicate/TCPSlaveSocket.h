#pragma once

#include "EventFd.h"
#include "ThreadHandle.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CCommuEthernetTCP;

// A client stream socket whose connect, receive and close notifications arrive on a
// small thread of its own (standing in for a socket notified through window messages).
class CTCPSlaveSocket {
public:
    static constexpr int kReceiveChunk = 256;

    CTCPSlaveSocket() = default;
    virtual ~CTCPSlaveSocket();
    CTCPSlaveSocket(const CTCPSlaveSocket&) = delete;
    CTCPSlaveSocket& operator=(const CTCPSlaveSocket&) = delete;

    void SetBasePoint(CCommuEthernetTCP* pOwner) { m_pOwner = pOwner; }

    // Creates a non-blocking socket on any local port; false on failure.
    bool Create();
    // Starts connecting to dotted address and port; notifications follow on the
    // notification thread. False when the connect could not be started.
    bool Connect(const std::string& address, uint16_t nPort);
    // Ends the notifications and closes the socket; callable from a notification.
    void Close();

    int Receive(void* pBuffer, int nLength);
    int Send(const void* pData, int nLength);
    // Local IPv4 address (host order) and port of the connected socket.
    bool GetSockName(uint32_t& nAddr, uint16_t& nPort) const;
    int Handle() const;

protected:
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);
    virtual void OnReceive(int nErrorCode);

private:
    void NotifyLoop();
    // Polls for events; 0 on stop, else the poll events of the socket.
    short WaitEvents(short events);
    void DispatchReadable();

    CCommuEthernetTCP* m_pOwner = nullptr;
    mutable std::mutex m_fdMutex;
    int m_fd = -1;
    std::atomic<bool> m_closed{false};
    CEventFd m_stopEvent;
    CThreadHandle m_notifyThread;
};
