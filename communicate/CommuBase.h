#pragma once

#include "CommuDefine.h"
#include "EventFd.h"
#include "PlatformThread.h"
#include "ThreadHandle.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// State change of a transport: (owner, link type, new state).
using PFN_STATE_CALLBACK = void (*)(void* pOwner, enCommuType enType, enCommuState enState);
// Bytes received: (owner, link type, bytes, sender IPv4 address in host order or
// kSenderSerial, length).
using PFN_RECV_CALLBACK = void (*)(void* pOwner, enCommuType enType, const uint8_t* pData,
                                   uint32_t nSender, int nLength);

inline constexpr uint32_t kSenderSerial = 0xFFFFFFFF;

// The common part of the transports: a one-frame hand-over slot from the manager to
// the send thread, a receive buffer, the send and receive threads, the link state and
// the callbacks into the owning manager. A link whose waiter reads (LetWaiterRead) has
// no receive thread: the manager's worker reads and delivers while it waits.
//
// Locks: m_lock (recursive) guards the buffers, state changes, each write to the wire
// and each delivery, so the manager's answer handlers run inside it (order: transport,
// then manager). The hand-over slot has a lock of its own that is never held while
// another is taken, so a manager may hand a frame over while it holds its own lock.
class CCommuBase {
public:
    static constexpr int kDefaultSendBufSize = 256;
    static constexpr int kDefaultRecvBufSize = 1024;

    CCommuBase(enCommuType enType, void* pOwner, PFN_STATE_CALLBACK pfnState,
               PFN_RECV_CALLBACK pfnRecv);
    virtual ~CCommuBase();
    CCommuBase(const CCommuBase&) = delete;
    CCommuBase& operator=(const CCommuBase&) = delete;

    // Opens the link and starts its threads; false when it cannot be opened.
    virtual bool Connect() = 0;
    // Ends the threads and closes the link; the state becomes disconnected.
    virtual void Disconnect() = 0;
    // Destination of the next frame (IPv4, host order) on links that have one.
    virtual void SetIPAddr(uint32_t /*nAddr*/) {}
    // Discards what the link holds in both directions, where it holds anything.
    virtual bool ClearComBuf() { return true; }

    // Hands a frame to the send thread. Dropped (false) when the link is not connected
    // or the frame does not fit; otherwise waits until the slot is free.
    bool SendData(const char* pData, int nLength);
    // Sends a frame: on the calling thread where the link can write it without waiting
    // (a datagram, a non-blocking descriptor), else through the send thread as SendData.
    // Takes the transport lock, so never call it with a lock that answers need.
    virtual bool SendFrame(const uint8_t* pData, int nLength);

    // Lets the thread that waits for the answers (a manager's worker) read them itself
    // through AnswerFd and ReadAnswers; the link then starts no receive thread. Before
    // Connect; false for a link that cannot be read so.
    bool LetWaiterRead();
    // The descriptor on which answers arrive while connected, else -1.
    virtual int AnswerFd() const { return -1; }
    // Reads what has arrived in one call and delivers it on the calling thread; false
    // when the link reported readable but could not be read (it went away).
    virtual bool ReadAnswers() { return false; }

    void SetBufSize_SendNormal(int nSize);
    void SetBufSize_RecvNormal(int nSize);

    bool CreateThread_Base();
    void ExitThread_Base();

    void SetCurCommuState(enCommuState enState);
    enCommuState GetCommuState() const { return m_state.load(); }
    enCommuType GetCommuType() const { return m_type; }
    bool IsConnected() const { return m_state.load() == COMMU_STATE_CONNECTED; }

    // Waits for a thread while the pump hook keeps a user-interface thread responsive.
    static void WaitForThreadFinish(CThreadHandle& thread);

protected:
    // Whether the link can be read by its waiter (LetWaiterRead).
    virtual bool CanWaiterRead() const { return false; }
    virtual void ThreadProc_SendNormal() = 0;
    virtual void ThreadProc_ReceiveNormal() = 0;

    bool StopRequested() const { return m_stop.load(); }
    // Readable once stop is asked for; send and receive threads poll it beside the wire.
    int StopFd() const { return m_stopEvent.Fd(); }

    // For the send thread: waits until a frame is pending on a connected link (true) or
    // stop is asked for (false).
    bool WaitForPendingFrame();
    // The pending frame; only valid between WaitForPendingFrame and ReleaseSendSlot,
    // read while m_lock is held.
    const uint8_t* PendingData() const { return m_sendBuf.data(); }
    int PendingLength() const;
    // Frees the slot for the next SendData.
    void ReleaseSendSlot();

    // For the receive threads: waits until the link is connected (true) or stop (false).
    bool WaitConnected();

    // Delivers bytes through the receive callback under m_lock.
    void Deliver(const uint8_t* pData, uint32_t nSender, int nLength);

    // The receive buffer (resized under m_lock).
    std::vector<uint8_t>& RecvBuffer() { return m_recvBuf; }

    mutable CRecursiveLock m_lock;

private:
    void NotifySlot();

    const enCommuType m_type;
    void* const m_pOwner;
    const PFN_STATE_CALLBACK m_pfnState;
    const PFN_RECV_CALLBACK m_pfnRecv;

    std::atomic<enCommuState> m_state{COMMU_STATE_DISCONNECTED};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_waiterReads{false};
    CEventFd m_stopEvent;

    mutable std::mutex m_slotMutex;
    std::condition_variable m_slotCond;
    std::vector<uint8_t> m_sendBuf;
    int m_pending = 0;

    std::vector<uint8_t> m_recvBuf;

    CThreadHandle m_sendThread;
    CThreadHandle m_recvThread;
};
