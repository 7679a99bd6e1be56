/*
 * Wraps a non-blocking IPv4 stream socket and turns its readiness into OnConnect, OnReceive and
 * OnClose calls on a thread of its own. These are forwarded to the owning CCommuEthernetTCP when
 * one is set. Create makes the socket and Connect starts the connection and the thread. NotifyLoop
 * first waits for writability to report the connect result, then waits for readability and
 * dispatches each round. A mutex guards the descriptor, so Receive, Send and Close may come from
 * other threads. Close ends the thread through the stop flag and event before closing the
 * descriptor.
 */
#include "TCPSlaveSocket.h"

#include "CommuEthernetTCP.h"
#include "Logger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CTCPSlaveSocket::~CTCPSlaveSocket() {
    Close();
}

bool CTCPSlaveSocket::Create() {
    // Any earlier socket and its thread are closed first; resetting the stop event keeps the new
    // socket's waits from ending at once.
    Close();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ZLOG_ERROR("no TCP socket: " << std::strerror(errno));
        return false;
    }
    std::lock_guard lock(m_fdMutex);
    m_fd = fd;
    m_closed = false;
    m_stopEvent.Reset();
    return true;
}

bool CTCPSlaveSocket::Connect(const std::string& address, uint16_t nPort) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(nPort);
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1)
        return false;
    const int fd = Handle();
    if (fd < 0)
        return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
        errno != EINPROGRESS) {
        ZLOG_WARN("connect to " << address << ":" << nPort
                                << " not started: " << std::strerror(errno));
        return false;
    }
    // Joins a thread left from an earlier connection before starting the new one.
    m_notifyThread.WaitForThreadFinish(); // one left over from an earlier connection
    return m_notifyThread.Start([this] { NotifyLoop(); }, "zor-tcp-notify");
}

void CTCPSlaveSocket::Close() {
    // The flag and the stop event are set before the join, so both waits of NotifyLoop return.
    m_closed = true;
    m_stopEvent.Signal();
    // A notification that closes its own socket cannot wait for its thread; the thread
    // ends right after the notification and is released by the next Close or Connect.
    if (!m_notifyThread.IsCurrentThread())
        m_notifyThread.WaitForThreadFinish();
    std::lock_guard lock(m_fdMutex);
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

int CTCPSlaveSocket::Receive(void* pBuffer, int nLength) {
    std::lock_guard lock(m_fdMutex);
    return m_fd < 0
               ? -1
               : static_cast<int>(recv(m_fd, pBuffer, static_cast<size_t>(nLength), MSG_DONTWAIT));
}

int CTCPSlaveSocket::Send(const void* pData, int nLength) {
    std::lock_guard lock(m_fdMutex);
    return m_fd < 0 ? -1
                    : static_cast<int>(send(m_fd, pData, static_cast<size_t>(nLength),
                                            MSG_DONTWAIT | MSG_NOSIGNAL));
}

bool CTCPSlaveSocket::GetSockName(uint32_t& nAddr, uint16_t& nPort) const {
    std::lock_guard lock(m_fdMutex);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (m_fd < 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return false;
    nAddr = ntohl(local.sin_addr.s_addr);
    nPort = ntohs(local.sin_port);
    return true;
}

int CTCPSlaveSocket::Handle() const {
    std::lock_guard lock(m_fdMutex);
    return m_fd;
}

void CTCPSlaveSocket::OnConnect(int nErrorCode) {
    if (m_pOwner)
        m_pOwner->SlaveConnect(nErrorCode);
}

void CTCPSlaveSocket::OnClose(int /*nErrorCode*/) {
    if (m_pOwner)
        m_pOwner->SlaveClose();
}

void CTCPSlaveSocket::OnReceive(int /*nErrorCode*/) {
    if (m_pOwner)
        m_pOwner->SlaveRecv();
}

void CTCPSlaveSocket::NotifyLoop() {
    const short connected = WaitEvents(POLLOUT);
    if (connected == 0)
        return;
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the non-blocking connect; 0 means connected, and any other
    // value ends the thread after OnConnect.
    if (getsockopt(Handle(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    OnConnect(error);
    if (error != 0)
        return;
    while (!m_closed) {
        const short events = WaitEvents(POLLIN);
        if (events == 0)
            return;
        DispatchReadable();
    }
}

short CTCPSlaveSocket::WaitEvents(short events) {
    // The stop event is polled beside the socket, so Close can end a wait that has no timeout.
    pollfd fds[2] = {{Handle(), events, 0}, {m_stopEvent.Fd(), POLLIN, 0}};
    while (!m_closed) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        if (fds[1].revents & POLLIN)
            return 0;
        // Hang-up and error count as events too, so a dead peer reaches DispatchReadable or the
        // connect check.
        if (fds[0].revents != 0)
            return fds[0].revents;
    }
    return 0;
}

void CTCPSlaveSocket::DispatchReadable() {
    char probe = 0;
    int fd = Handle();
    // A one-byte peek tells data from end of stream without consuming anything, leaving the bytes
    // to the owner's Receive.
    const ssize_t n = fd < 0 ? -1 : recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        OnReceive(0);
        return;
    }
    // No data yet or an interrupted call: go back to waiting.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero bytes means the peer closed in order and is reported as 0; otherwise errno is passed.
    // Setting m_closed ends the loop.
    OnClose(n == 0 ? 0 : errno);
    m_closed = true;
}
