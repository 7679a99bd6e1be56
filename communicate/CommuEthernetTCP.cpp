/*
 * Keeps a client TCP connection to one drive address and port for its state only. Connect starts
 * the socket and leaves the link connecting; SlaveConnect with 0 records the local endpoint and
 * marks it connected, while a failed connect, SlaveClose or Disconnect close it through
 * CloseSocket. Received bytes are read and dropped, and the thread procedures do nothing.
 */
#include "CommuEthernetTCP.h"

#include "Logger.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

std::string DottedAddress(uint32_t addr) {
    // htonl because inet_ntop reads the address in network order.
    in_addr a{htonl(addr)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

} // namespace

CCommuEthernetTCP::CCommuEthernetTCP(uint32_t nAddr, uint16_t nPort, void* pOwner,
                                     PFN_STATE_CALLBACK pfnState, PFN_RECV_CALLBACK pfnRecv)
    : CCommuBase(COMMU_TYPE_TCP, pOwner, pfnState, pfnRecv), m_nAddr(nAddr), m_nPort(nPort) {
    m_socket.SetBasePoint(this);
}

CCommuEthernetTCP::~CCommuEthernetTCP() {
    Disconnect();
}

bool CCommuEthernetTCP::Connect() {
    // A connect in progress counts as busy too, so no second socket is started.
    if (GetCommuState() != COMMU_STATE_DISCONNECTED)
        return false;
    SetCurCommuState(COMMU_STATE_CONNECTING);
    // Success here only means the connect started; the state stays connecting until SlaveConnect
    // reports 0.
    if (!m_socket.Create() || !m_socket.Connect(DottedAddress(m_nAddr), m_nPort)) {
        m_socket.Close();
        SetCurCommuState(COMMU_STATE_DISCONNECTED);
        return false;
    }
    return true;
}

void CCommuEthernetTCP::Disconnect() {
    if (GetCommuState() == COMMU_STATE_DISCONNECTED)
        return;
    CloseSocket();
}

void CCommuEthernetTCP::SlaveConnect(int nErrorCode) {
    if (nErrorCode != 0) {
        ZLOG_WARN("TCP connection to " << DottedAddress(m_nAddr) << ":" << m_nPort
                                       << " failed: error " << nErrorCode);
        CloseSocket();
        return;
    }
    uint32_t addr = 0;
    uint16_t port = 0;
    // Kept in atomics so other threads read the local endpoint without a lock.
    m_socket.GetSockName(addr, port);
    m_nLocalAddr = addr;
    m_nLocalPort = port;
    m_hSocket = m_socket.Handle();
    SetCurCommuState(COMMU_STATE_CONNECTED);
}

void CCommuEthernetTCP::SlaveClose() {
    if (IsConnected())
        CloseSocket();
}

void CCommuEthernetTCP::SlaveRecv() {
    // Reads one chunk to drain the socket; the bytes are discarded.
    char discard[CTCPSlaveSocket::kReceiveChunk];
    m_socket.Receive(discard, sizeof discard);
}

int CCommuEthernetTCP::SlaveSend(const void* pData, int nLength) {
    return m_socket.Send(pData, nLength);
}

void CCommuEthernetTCP::CloseSocket() {
    m_socket.Close();
    // Reset before the state change, so a state callback reading GetSocketHandle sees -1.
    m_hSocket = -1;
    SetCurCommuState(COMMU_STATE_DISCONNECTED);
}
