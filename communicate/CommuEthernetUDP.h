#pragma once

#include "CommuBase.h"

#include <cstdint>
#include <string>

// The UDP transport: a normal socket through which requests go out to (drive
// address, normal port) and answers come back, and an oscilloscope socket on which
// drives push sample packets. Both bind to the local address of setting.ini's
// ETH-LOCAL-IP (any when unset), so simulated drives on 127.0.0.2, ... can use the
// same port numbers on one machine.
class CCommuEthernetUDP : public CCommuBase {
public:
    static constexpr int kDefaultOscilloBufSize = 32768;

    CCommuEthernetUDP(uint16_t nPort, uint16_t nOscilloPort, void* pOwner,
                      PFN_STATE_CALLBACK pfnState, PFN_RECV_CALLBACK pfnRecv,
                      PFN_RECV_CALLBACK pfnRecvOscillo);
    ~CCommuEthernetUDP() override;

    bool Connect() override;
    void Disconnect() override;
    // A datagram never waits: it goes out on the calling thread.
    bool SendFrame(const uint8_t* pData, int nLength) override;

    // Destination of the next request (IPv4, host order).
    void SetIPAddr(uint32_t nAddr) override;
    // Local address to bind at the next Connect (IPv4, host order; 0 is any).
    void SetLocalAddr(uint32_t nAddr);

    void SetBufSize_RecvOscillo(int nSize);
    bool CreateThread_Oscillo();
    void ExitThread_Oscillo();

    // 1 for both ports equal, -1 for the same normal port with another oscilloscope
    // port, 0 for another normal port.
    int IsExist(uint16_t nPort, uint16_t nOscilloPort) const;

    uint16_t GetPort() const { return m_nPort; }
    uint16_t GetOscilloPort() const { return m_nOscilloPort; }

    int AnswerFd() const override;
    bool ReadAnswers() override;

protected:
    bool CanWaiterRead() const override { return true; }
    void ThreadProc_SendNormal() override;
    void ThreadProc_ReceiveNormal() override;

private:
    int OpenBoundSocket(uint16_t nPort) const;
    // Sends to (destination address, normal port); the caller holds m_lock.
    void SendDatagram(const uint8_t* pData, size_t nLength) const;
    void CloseSockets();
    void ThreadProc_ReceiveOscillo();
    // Waits for a datagram on fd; false on stop.
    bool WaitDatagram(int fd) const;
    // One datagram delivered; false when none could be taken.
    bool ReceiveNormal();
    void ReceiveOscillo();

    const uint16_t m_nPort;
    const uint16_t m_nOscilloPort;
    const PFN_RECV_CALLBACK m_pfnRecvOscillo;
    void* const m_pOwner;

    std::atomic<uint32_t> m_nDestAddr{0};
    uint32_t m_nLocalAddr;
    int m_socket = -1;
    int m_oscilloSocket = -1;
    // The oscilloscope thread has a lock of its own: a slow consumer must not hold up
    // the answers that the normal receive thread delivers under m_lock.
    std::mutex m_oscilloMutex;
    std::vector<uint8_t> m_oscilloBuf;
    CThreadHandle m_oscilloThread;
};
