/*
 * Implements the UDP link with two sockets bound to one local address: the normal one sends
 * requests to the destination address on the normal port and takes answers, the oscilloscope one
 * only receives. Frames go out on the caller's thread through SendFrame, or through SendData and
 * the send thread. Answers are read by the receive thread or, after LetWaiterRead, by the waiter
 * through AnswerFd and ReadAnswers; oscilloscope packets by their own thread under m_oscilloMutex.
 * Threads block in poll on their socket and the stop event, so Disconnect ends them before closing
 * the sockets.
 */
#include "CommuEthernetUDP.h"

#include "LinkSettings.h"
#include "Logger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Only chooses the log message when bind fails with EACCES.
constexpr uint16_t kFirstUnprivilegedPort = 1024;

std::string DottedAddress(uint32_t addr) {
    in_addr a{htonl(addr)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

} // namespace

CCommuEthernetUDP::CCommuEthernetUDP(uint16_t nPort, uint16_t nOscilloPort, void* pOwner,
                                     PFN_STATE_CALLBACK pfnState, PFN_RECV_CALLBACK pfnRecv,
                                     PFN_RECV_CALLBACK pfnRecvOscillo)
    : CCommuBase(COMMU_TYPE_UDP, pOwner, pfnState, pfnRecv), m_nPort(nPort),
      m_nOscilloPort(nOscilloPort), m_pfnRecvOscillo(pfnRecvOscillo), m_pOwner(pOwner),
      m_nLocalAddr(UdpBindAddress()), m_oscilloBuf(kDefaultOscilloBufSize) {}

CCommuEthernetUDP::~CCommuEthernetUDP() {
    Disconnect();
}

bool CCommuEthernetUDP::Connect() {
    // A repeated Connect on an open link returns false without rebinding the ports.
    if (IsConnected() && m_socket >= 0 && m_oscilloSocket >= 0)
        return false;
    SetCurCommuState(COMMU_STATE_CONNECTING);
    {
        std::lock_guard lock(m_lock);
        m_socket = OpenBoundSocket(m_nPort);
        // The oscilloscope socket opens only after the normal one; a failure of either leaves
        // m_oscilloSocket below zero for the next check.
        m_oscilloSocket = m_socket >= 0 ? OpenBoundSocket(m_nOscilloPort) : -1;
    }
    // Disconnect joins any thread already started and closes any socket already opened.
    if (m_oscilloSocket < 0 || !CreateThread_Base() || !CreateThread_Oscillo()) {
        Disconnect();
        return false;
    }
    // Threads started above wait in WaitConnected, so nothing is read before this.
    SetCurCommuState(COMMU_STATE_CONNECTED);
    return true;
}

void CCommuEthernetUDP::Disconnect() {
    // Threads end first (the stop event wakes their poll), so no socket number is
    // closed while a thread may still use it.
    ExitThread_Base();
    ExitThread_Oscillo();
    CloseSockets();
    SetCurCommuState(COMMU_STATE_DISCONNECTED);
}

void CCommuEthernetUDP::SetIPAddr(uint32_t nAddr) {
    m_nDestAddr = nAddr;
}

void CCommuEthernetUDP::SetLocalAddr(uint32_t nAddr) {
    std::lock_guard lock(m_lock);
    m_nLocalAddr = nAddr;
}

void CCommuEthernetUDP::SetBufSize_RecvOscillo(int nSize) {
    std::lock_guard lock(m_oscilloMutex);
    m_oscilloBuf.assign(nSize > 0 ? static_cast<size_t>(nSize) : 0, 0);
}

bool CCommuEthernetUDP::CreateThread_Oscillo() {
    return m_oscilloThread.Start([this] { ThreadProc_ReceiveOscillo(); }, "zor-oscillo");
}

void CCommuEthernetUDP::ExitThread_Oscillo() {
    // The stop event of ExitThread_Base also wakes this thread.
    WaitForThreadFinish(m_oscilloThread);
}

int CCommuEthernetUDP::IsExist(uint16_t nPort, uint16_t nOscilloPort) const {
    if (nPort != m_nPort)
        return 0;
    // Example: a link on 5000 and 5001 answers 1 for (5000, 5001), -1 for (5000, 5002) and 0 for
    // (6000, 5001).
    return nOscilloPort == m_nOscilloPort ? 1 : -1;
}

int CCommuEthernetUDP::OpenBoundSocket(uint16_t nPort) const {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ZLOG_ERROR("no UDP socket: " << std::strerror(errno));
        return -1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(nPort);
    local.sin_addr.s_addr = htonl(m_nLocalAddr);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        if (error == EACCES && nPort < kFirstUnprivilegedPort)
            ZLOG_ERROR("UDP port " << nPort << " is below 1024 and needs privileges on Linux "
                                   << "(run with CAP_NET_BIND_SERVICE or choose a port from 1024)");
        else
            ZLOG_ERROR("UDP port " << DottedAddress(m_nLocalAddr) << ":" << nPort
                                   << " cannot be bound: " << std::strerror(error));
        close(fd);
        return -1;
    }
    return fd;
}

void CCommuEthernetUDP::CloseSockets() {
    std::lock_guard lock(m_lock);
    for (int* fd : {&m_socket, &m_oscilloSocket}) {
        // Set to -1 after closing, so a second Disconnect closes nothing twice.
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

bool CCommuEthernetUDP::SendFrame(const uint8_t* pData, int nLength) {
    if (pData == nullptr || nLength <= 0)
        return false;
    std::lock_guard lock(m_lock);
    if (!IsConnected() || m_socket < 0)
        return false;
    // Under m_lock it cannot interleave with the send thread or a CloseSockets; a failed send is
    // only logged and still returns true.
    SendDatagram(pData, static_cast<size_t>(nLength));
    return true;
}

void CCommuEthernetUDP::SendDatagram(const uint8_t* pData, size_t nLength) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Requests go to the same port number the normal socket is bound to locally.
    to.sin_port = htons(m_nPort);
    to.sin_addr.s_addr = htonl(m_nDestAddr.load());
    if (sendto(m_socket, pData, nLength, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        ZLOG_DEBUG("datagram to " << DottedAddress(m_nDestAddr.load())
                                  << " not sent: " << std::strerror(errno));
}

void CCommuEthernetUDP::ThreadProc_SendNormal() {
    while (WaitForPendingFrame()) {
        {
            std::lock_guard lock(m_lock);
            // Read under m_lock while the slot is still full, so SendData cannot overwrite the
            // frame before ReleaseSendSlot.
            SendDatagram(PendingData(), static_cast<size_t>(PendingLength()));
        }
        ReleaseSendSlot();
    }
}

void CCommuEthernetUDP::ThreadProc_ReceiveNormal() {
    // Ends when WaitConnected or WaitDatagram reports stop.
    while (WaitConnected() && WaitDatagram(m_socket))
        ReceiveNormal();
}

void CCommuEthernetUDP::ThreadProc_ReceiveOscillo() {
    while (WaitConnected() && WaitDatagram(m_oscilloSocket))
        ReceiveOscillo();
}

namespace {

// One waiting datagram into buffer (cut to its size); its length, 0 when none.
// received tells whether a datagram (even an empty one) was taken.
size_t ReceiveInto(int fd, std::vector<uint8_t>& buffer, uint32_t& sender, bool& received) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_DONTWAIT makes a wake with nothing left return -1 at once; a datagram longer than the
    // buffer is cut to its size.
    const ssize_t n = recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    // Meaningful only when a datagram was taken; otherwise from stays zeroed and sender is 0.
    sender = ntohl(from.sin_addr.s_addr);
    received = n >= 0;
    return n > 0 ? static_cast<size_t>(n) : 0;
}

} // namespace

int CCommuEthernetUDP::AnswerFd() const {
    std::lock_guard lock(m_lock);
    // -1 unless connected, so a waiter never polls a closed socket.
    return IsConnected() ? m_socket : -1;
}

bool CCommuEthernetUDP::ReadAnswers() {
    return ReceiveNormal();
}

bool CCommuEthernetUDP::ReceiveNormal() {
    std::lock_guard lock(m_lock);
    uint32_t sender = 0;
    bool received = false;
    const size_t n = ReceiveInto(m_socket, RecvBuffer(), sender, received);
    // An empty datagram is taken but not delivered.
    if (n > 0)
        Deliver(RecvBuffer().data(), sender, static_cast<int>(n));
    // False only when recvfrom failed, which ReadAnswers reports as a link that went away.
    return received;
}

void CCommuEthernetUDP::ReceiveOscillo() {
    std::lock_guard lock(m_oscilloMutex);
    uint32_t sender = 0;
    bool received = false;
    const size_t n = ReceiveInto(m_oscilloSocket, m_oscilloBuf, sender, received);
    if (n > 0 && m_pfnRecvOscillo)
        m_pfnRecvOscillo(m_pOwner, COMMU_TYPE_UDP, m_oscilloBuf.data(), sender,
                         static_cast<int>(n));
}

bool CCommuEthernetUDP::WaitDatagram(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {StopFd(), POLLIN, 0}};
    // A poll interrupted by a signal is retried; any other error ends the thread as a stop does.
    while (poll(fds, 2, -1) < 0) {
        if (errno != EINTR)
            return false;
    }
    // Stop wins when both descriptors are readable, so the thread leaves instead of reading.
    return (fds[1].revents & POLLIN) == 0;
}
