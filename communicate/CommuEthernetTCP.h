#pragma once

#include "CommuBase.h"
#include "TCPSlaveSocket.h"

#include <cstdint>

// A client TCP connection to one drive. It only establishes and tracks the
// connection: there is no request path, and whatever arrives is discarded.
class CCommuEthernetTCP : public CCommuBase {
public:
    CCommuEthernetTCP(uint32_t nAddr, uint16_t nPort, void* pOwner, PFN_STATE_CALLBACK pfnState,
                      PFN_RECV_CALLBACK pfnRecv);
    ~CCommuEthernetTCP() override;

    bool Connect() override;
    void Disconnect() override;

    // Connect notification: nErrorCode 0 connects, anything else closes the socket.
    void SlaveConnect(int nErrorCode);
    // The peer closed the connection or it broke.
    void SlaveClose();
    void SlaveRecv();
    int SlaveSend(const void* pData, int nLength);

    uint32_t GetLocalAddr() const { return m_nLocalAddr.load(); }
    uint16_t GetLocalPort() const { return m_nLocalPort.load(); }
    int GetSocketHandle() const { return m_hSocket.load(); }

protected:
    void ThreadProc_SendNormal() override {}
    void ThreadProc_ReceiveNormal() override {}

private:
    void CloseSocket();

    const uint32_t m_nAddr;
    const uint16_t m_nPort;
    CTCPSlaveSocket m_socket;
    std::atomic<uint32_t> m_nLocalAddr{0};
    std::atomic<uint16_t> m_nLocalPort{0};
    std::atomic<int> m_hSocket{-1};
};
