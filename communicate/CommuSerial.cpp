#include "CommuSerial.h"

#include "LinkSettings.h"
#include "Logger.h"

#include <chrono>
#include <cstdio>
#include <poll.h>

namespace {

// The port's one time-out of the original settings (1000 ms for every read and write
// time-out); reads never block here, so it bounds each frame written.
constexpr std::chrono::milliseconds kWriteTimeout{1000};
// A port whose other end went away reports an error at once: look again after this
// pause instead of spinning.
constexpr int kErrorPauseMs = 20;

} // namespace

CCommuSerial::CCommuSerial(const tagSerialInfo& info, void* pOwner, PFN_STATE_CALLBACK pfnState,
                           PFN_RECV_CALLBACK pfnRecv)
    : CCommuBase(COMMU_TYPE_SERIAL, pOwner, pfnState, pfnRecv), m_info(info) {}

CCommuSerial::~CCommuSerial() {
    Disconnect();
}

std::string CCommuSerial::ModeString(const tagSerialInfo& info) {
    char mode[64];
    std::snprintf(mode, sizeof mode, "%d,%c,%d,%d", info.nBaudRate, info.cParity, info.nDataBits,
                  info.nStopBits);
    return mode;
}

bool CCommuSerial::Connect() {
    if (IsConnected())
        return false;
    SetCurCommuState(COMMU_STATE_CONNECTING);
    const std::string device = SerialDeviceOfPort(m_info.nPort);
    bool opened = false;
    {
        std::lock_guard lock(m_lock);
        opened = !device.empty() && m_port.Open(device);
    }
    if (!opened) {
        ZLOG_WARN("COM" << m_info.nPort << " (" << (device.empty() ? "no device" : device)
                        << ") cannot be opened");
        SetCurCommuState(COMMU_STATE_DISCONNECTED);
        return false;
    }
    bool ready = false;
    {
        std::lock_guard lock(m_lock);
        ready = m_port.ApplyMode(ModeString(m_info)) && m_port.Purge();
    }
    if (!ready || !CreateThread_Base()) {
        Disconnect();
        return false;
    }
    SetCurCommuState(COMMU_STATE_CONNECTED);
    return true;
}

void CCommuSerial::Disconnect() {
    ExitThread_Base();
    {
        std::lock_guard lock(m_lock);
        m_port.Purge();
        m_port.Close();
    }
    SetCurCommuState(COMMU_STATE_DISCONNECTED);
}

bool CCommuSerial::ClearComBuf() {
    std::lock_guard lock(m_lock);
    return m_port.Purge();
}

int CCommuSerial::IsExist(const tagSerialInfo& info) const {
    if (info.nPort != m_info.nPort)
        return 0;
    const bool same = info.nBaudRate == m_info.nBaudRate && info.nDataBits == m_info.nDataBits &&
                      info.nStopBits == m_info.nStopBits && info.cParity == m_info.cParity;
    return same ? 1 : -1;
}

bool CCommuSerial::SendFrame(const uint8_t* pData, int nLength) {
    if (pData == nullptr || nLength <= 0)
        return false;
    std::lock_guard lock(m_lock);
    if (!IsConnected() || !m_port.IsOpen())
        return false;
    WriteFrame(pData, static_cast<size_t>(nLength));
    return true;
}

void CCommuSerial::WriteFrame(const uint8_t* pData, size_t nLength) {
    // Drops answer bytes of an earlier request that came too late. Only the input:
    // clearing the output too would cut off a frame still going out.
    m_port.PurgeInput();
    if (!m_port.Write(pData, nLength, kWriteTimeout, StopFd()))
        ZLOG_DEBUG("COM" << m_info.nPort << ": frame not written completely");
}

void CCommuSerial::ThreadProc_SendNormal() {
    while (WaitForPendingFrame()) {
        {
            std::lock_guard lock(m_lock);
            WriteFrame(PendingData(), static_cast<size_t>(PendingLength()));
        }
        ReleaseSendSlot();
    }
}

void CCommuSerial::ThreadProc_ReceiveNormal() {
    while (WaitConnected()) {
        const short events = WaitReadable();
        if ((events & POLLIN) && ReadAvailable() > 0)
            continue;
        if (events & (POLLERR | POLLHUP | POLLNVAL)) {
            // The other end went away: look again after a pause instead of spinning.
            pollfd stop{StopFd(), POLLIN, 0};
            poll(&stop, 1, kErrorPauseMs);
        }
    }
}

int CCommuSerial::AnswerFd() const {
    std::lock_guard lock(m_lock);
    return IsConnected() ? m_port.Fd() : -1;
}

bool CCommuSerial::ReadAnswers() {
    return ReadAvailable() > 0;
}

size_t CCommuSerial::ReadAvailable() {
    std::lock_guard lock(m_lock);
    std::vector<uint8_t>& buffer = RecvBuffer();
    if (buffer.empty()) {
        // Without a receive buffer the bytes are still read (and dropped), never left queued.
        uint8_t spill[64];
        return m_port.Read(spill, sizeof spill);
    }
    const size_t n = m_port.Read(buffer.data(), buffer.size());
    if (n > 0)
        Deliver(buffer.data(), kSenderSerial, static_cast<int>(n));
    return n;
}

short CCommuSerial::WaitReadable() const {
    pollfd fds[2] = {{m_port.Fd(), POLLIN, 0}, {StopFd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
        return 0;
    return fds[0].revents;
}
