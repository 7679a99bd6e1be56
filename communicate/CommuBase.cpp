/*
 * Implements the common transport core: SendData puts one frame in a single-slot buffer, and the
 * send thread takes it with WaitForPendingFrame, writes it and frees it with ReleaseSendSlot. One
 * condition variable on m_slotMutex wakes both sides and also wakes on state changes and on stop,
 * which every wait predicate checks. CreateThread_Base and ExitThread_Base start and join the send
 * and receive threads; the stop event wakes threads blocked on the wire.
 */
#include "CommuBase.h"

#include "Logger.h"

#include <cstring>

CCommuBase::CCommuBase(enCommuType enType, void* pOwner, PFN_STATE_CALLBACK pfnState,
                       PFN_RECV_CALLBACK pfnRecv)
    : m_type(enType), m_pOwner(pOwner), m_pfnState(pfnState), m_pfnRecv(pfnRecv),
      m_sendBuf(kDefaultSendBufSize), m_recvBuf(kDefaultRecvBufSize) {}

CCommuBase::~CCommuBase() {
    ExitThread_Base();
}

bool CCommuBase::SendData(const char* pData, int nLength) {
    if (pData == nullptr || nLength <= 0)
        return false;
    std::unique_lock lock(m_slotMutex);
    // Checked again after the wait, since the link can drop while a previous frame is still
    // pending.
    if (!IsConnected())
        return false;
    if (static_cast<size_t>(nLength) > m_sendBuf.size()) {
        ZLOG_ERROR("frame of " << nLength << " bytes does not fit the send buffer");
        return false;
    }
    // Blocks while a previous frame is in the slot; wakes when the send thread frees it, the link
    // leaves connected or stop is asked.
    m_slotCond.wait(lock, [this] { return m_pending == 0 || !IsConnected() || m_stop.load(); });
    if (!IsConnected() || m_stop.load())
        return false;
    std::memcpy(m_sendBuf.data(), pData, static_cast<size_t>(nLength));
    // A non-zero m_pending marks the slot full; WaitForPendingFrame waits for it.
    m_pending = nLength;
    lock.unlock();
    m_slotCond.notify_all();
    return true;
}

bool CCommuBase::SendFrame(const uint8_t* pData, int nLength) {
    return SendData(reinterpret_cast<const char*>(pData), nLength);
}

bool CCommuBase::LetWaiterRead() {
    if (!CanWaiterRead())
        return false;
    // Only read by CreateThread_Base, so it must be set before Connect to skip the receive thread.
    m_waiterReads = true;
    return true;
}

void CCommuBase::SetBufSize_SendNormal(int nSize) {
    std::lock_guard lock(m_lock);
    std::lock_guard slot(m_slotMutex);
    // A frame still pending is dropped with the old buffer.
    m_sendBuf.assign(nSize > 0 ? static_cast<size_t>(nSize) : 0, 0);
    m_pending = 0;
}

void CCommuBase::SetBufSize_RecvNormal(int nSize) {
    std::lock_guard lock(m_lock);
    m_recvBuf.assign(nSize > 0 ? static_cast<size_t>(nSize) : 0, 0);
}

bool CCommuBase::CreateThread_Base() {
    // Cleared and reset first so a link can start threads again after ExitThread_Base without
    // their poll seeing the old stop.
    m_stop = false;
    m_stopEvent.Reset();
    if (!m_stopEvent.IsValid() ||
        (!m_waiterReads.load() &&
         !m_recvThread.Start([this] { ThreadProc_ReceiveNormal(); }, "zor-link-recv")) ||
        !m_sendThread.Start([this] { ThreadProc_SendNormal(); }, "zor-link-send")) {
        // Joins whichever thread did start before reporting failure.
        ExitThread_Base();
        return false;
    }
    return true;
}

void CCommuBase::ExitThread_Base() {
    m_stop = true;
    m_stopEvent.Signal();
    // Wakes threads blocked in the slot waits; they see m_stop and return.
    NotifySlot();
    WaitForThreadFinish(m_sendThread);
    WaitForThreadFinish(m_recvThread);
}

void CCommuBase::SetCurCommuState(enCommuState enState) {
    std::lock_guard lock(m_lock);
    // A repeated state is ignored, so the state callback fires once per change.
    if (m_state.load() == enState)
        return;
    m_state = enState;
    // A state change can satisfy a slot wait: SendData leaves when disconnected, WaitConnected and
    // WaitForPendingFrame resume when connected.
    NotifySlot();
    if (m_pfnState)
        m_pfnState(m_pOwner, m_type, enState);
}

void CCommuBase::WaitForThreadFinish(CThreadHandle& thread) {
    thread.WaitForThreadFinish();
}

bool CCommuBase::WaitForPendingFrame() {
    std::unique_lock lock(m_slotMutex);
    m_slotCond.wait(lock, [this] { return m_stop.load() || (m_pending > 0 && IsConnected()); });
    return !m_stop.load();
}

int CCommuBase::PendingLength() const {
    std::lock_guard lock(m_slotMutex);
    return m_pending;
}

void CCommuBase::ReleaseSendSlot() {
    {
        std::lock_guard lock(m_slotMutex);
        m_pending = 0;
    }
    m_slotCond.notify_all();
}

bool CCommuBase::WaitConnected() {
    std::unique_lock lock(m_slotMutex);
    m_slotCond.wait(lock, [this] { return m_stop.load() || IsConnected(); });
    return !m_stop.load();
}

void CCommuBase::Deliver(const uint8_t* pData, uint32_t nSender, int nLength) {
    std::lock_guard lock(m_lock);
    if (m_pfnRecv)
        m_pfnRecv(m_pOwner, m_type, pData, nSender, nLength);
}

void CCommuBase::NotifySlot() {
    { std::lock_guard lock(m_slotMutex); }
    m_slotCond.notify_all();
}
