#pragma once

#include "CommuBase.h"
#include "CommuDefine.h"
#include "FrameCapture.h"
#include "LinkCounterTable.h"
#include "LinkWake.h"
#include "PlatformThread.h"
#include "SerialAnswerAssembler.h"
#include "ThreadHandle.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <vector>

class CCommuEthernetUDP;
class CCommuSerial;

// What a link needs to report to its manager.
struct tagLinkCallbacks {
    void* pOwner;
    PFN_STATE_CALLBACK pfnState;
    PFN_RECV_CALLBACK pfnRecv;
    PFN_RECV_CALLBACK pfnRecvOscillo;
};

// Makes the link of a manager from the manager's callbacks.
using LinkFactory = std::function<std::unique_ptr<CCommuBase>(const tagLinkCallbacks&)>;

// Owns one link and serialises every transaction on it: four task queues, one task
// in flight, a worker thread that sends, waits for the answer or the time-out,
// retries and calls the task's callback. The worker waits for its next event (a task,
// an answer, a state change, a time-out or due time, stop) instead of polling.
class CCommuManage {
public:
    static constexpr int kQueueCount = 4;

    CCommuManage(unsigned short nPort, unsigned short nOscilloPort);
    CCommuManage(unsigned long nAddr, unsigned short nPort, unsigned short nIgnored);
    explicit CCommuManage(tagSerialInfo info);
    // A manager of the given link type over a link the factory makes (a link of
    // another kind, such as a test double).
    CCommuManage(enCommuType enType, const LinkFactory& makeLink);
    virtual ~CCommuManage();
    CCommuManage(const CCommuManage&) = delete;
    CCommuManage& operator=(const CCommuManage&) = delete;

    bool UserConnect();
    void UserDisconnect();

    bool UserAddTask(tagTaskItem task);
    bool UserModifyTask(tagUserAction action, uint16_t wValue);

    bool UserGetTaskIsAllEmpty() const;
    int UserGetTaskNum(int nQueue, uint32_t nDevAddr) const;
    // Only the tasks in this state.
    int UserGetTaskNum(int nQueue, uint32_t nDevAddr, enTaskState enState) const;
    enTaskState UserGetTaskState() const;
    enCommuState UserGetCommuState() const { return m_state.load(); }
    enCommuType UserGetCommuType() const { return m_type; }

    // 1 same settings, -1 same local port (serial port number) with other settings, 0
    // otherwise or for a link of the other kind.
    int UserGetIsExist(unsigned short nPort, unsigned short nOscilloPort) const;
    int UserGetIsExist(const tagSerialInfo& info) const;

    // The consumer runs on the oscilloscope thread outside the manager lock; once this
    // returns, a consumer it replaced is no longer called. Not to be called from a task
    // callback when the consumer itself queues tasks.
    void UserSetOscilloCallBack(PFN_OSCILLO_CALLBACK pfnCallBack, void* pUser);

    // Milliseconds since local midnight.
    static unsigned long UserGetMillisecond();

    // Link health of one device (made on first use, kept for the manager's life), and
    // the devices counted so far. Reading never waits for the worker.
    std::shared_ptr<CLinkCounters> UserGetCounters(uint32_t nDevAddr) {
        return m_counters.For(nDevAddr);
    }
    std::vector<uint32_t> UserGetCountedDevices() const { return m_counters.Devices(); }
    // Counting is on from construction; off, the link runs as it did without counters.
    void UserSetCounting(bool bOn) { m_countingOn = bOn; }
    // The frame monitor's capture of this link, closed until a monitor opens it; it
    // outlives the manager in the hands of a monitor (no frames come any more).
    std::shared_ptr<CFrameCapture> UserGetFrameCapture() const { return m_capture; }

private:
    // A queued task with what the re-sort of queue 3 keeps of it.
    struct tagQueuedTask : tagTaskItem {
        int64_t nSentAt = 0; // the last send on the worker's timeline (Timeline())
        int64_t nDueKey = 0; // its key in the overdue index: last send + period
        int64_t nOrder = 0;  // ascending from head to tail of its queue
    };
    using TaskList = std::list<tagQueuedTask>;

    static void SFunCallback_State(void* pOwner, enCommuType enType, enCommuState enState);
    static void SFunCallback_RecvNormal(void* pOwner, enCommuType enType, const uint8_t* pData,
                                        uint32_t nSender, int nLength);
    static void SFunCallback_RecvOscillo(void* pOwner, enCommuType enType, const uint8_t* pData,
                                         uint32_t nSender, int nLength);

    void Serial_DealWith_RecvNormal(const uint8_t* pData, int nLength);
    void EthernetUDP_DealWith_RecvNormal(const uint8_t* pData, uint32_t nSender, int nLength);
    void EthernetUDP_DealWith_RecvOscillo(const uint8_t* pData, uint32_t nSender, int nLength);
    void TakeAnswerOutcome(const tagAnswerOutcome& outcome);

    bool CheckTaskForLink(tagTaskItem& task) const;
    static bool CarriesNewValues(const tagTaskItem& queued, const tagTaskItem& task);
    bool IsSelected(const tagUserAction& action, int nQueue, const tagTaskItem& task) const;
    tagTaskItem* FindTask(uint32_t nKey, uint32_t nDevAddr);
    template <typename Selected> int CountTasks(int nQueue, Selected selected) const;

    void ThreadProc_Manage();
    // One visit of queue q; returns the next q.
    int ServeHead(std::unique_lock<CRecursiveLock>& lock, int q);
    int ServeReady(std::unique_lock<CRecursiveLock>& lock, int q, tagQueuedTask& head);
    int SendHead(std::unique_lock<CRecursiveLock>& lock, int q, tagTaskItem& head);
    // Milliseconds until a cyclic task is due under the last transaction's result; 0 due.
    uint32_t TimeToDue(const tagTaskItem& task, uint32_t now) const;
    // With no one-shot task queued and the head of cyclic queue q not due: serves the
    // visits to the cyclic queues up to the first due head, or waits for the first task
    // to fall due after a pass that found none; returns the next q.
    int VisitCyclicQueues(std::unique_lock<CRecursiveLock>& lock, int q, uint32_t now);
    int ServeWaiting(std::unique_lock<CRecursiveLock>& lock, int q, tagTaskItem& head);
    int ServeFinished(int q, tagTaskItem& head);
    int ServeSuspended(std::unique_lock<CRecursiveLock>& lock, int q);
    size_t BuildRequest(const tagTaskItem& task);
    void RotateHead(int q);
    void PopHead(int q);
    // Moves the first task with the largest overdue time (above 0) to the head of queue 3.
    void ErgodicList();
    // Milliseconds on a clock that never runs back: the local time of day, one day added
    // each time it does (midnight, or the clock set back). Worker thread only.
    int64_t Timeline(uint32_t millisecondOfDay);
    // The tasks of queue 3 by last send + period, so that the re-sort does not walk the
    // queue; rebuilt when a caller changed a period.
    void IndexSorted(TaskList::iterator task);
    void UnindexSorted(TaskList::iterator task);
    void RebuildSortedIndex();
    void UpdateCurrentTask(enTaskState enState);
    // A request is out and its answer or time-out is awaited (lock held).
    bool InFlight() const;
    void CleanCurrentTask();

    // Waiting for the next event, never with the lock held.
    void WaitForEvent();
    void WaitForEventUntil(std::chrono::steady_clock::time_point deadline);
    bool AnyTaskInState(enTaskState enState) const;

    // Link health hooks, on the worker and receive threads under the manager lock.
    void CountSend(const tagTaskItem& head);
    void CountOutcome(const tagAnswerOutcome& outcome);
    void CaptureSent(size_t length);
    void CaptureReceived(uint32_t nDevAddr, enFrameVerdict enVerdict, uint8_t byResult,
                         std::span<const uint8_t> bytes);
    std::vector<uint8_t> TakeSerialReceived();
    bool AllQueuesEmpty() const;

    std::atomic<bool> m_stop{true};
    mutable CRecursiveLock m_lock;
    const enCommuType m_type;
    std::atomic<enCommuState> m_state{COMMU_STATE_DISCONNECTED};
    uint8_t m_result = 0;
    std::array<uint8_t, 256> m_request{};
    CSerialAnswerAssembler m_answer;
    CLinkWake m_wake; // over UDP and serial links the worker reads the answers itself
    CThreadHandle m_worker;

    std::unique_ptr<CCommuBase> m_link;
    CCommuEthernetUDP* m_pUdp = nullptr; // m_link when it is a UDP transport
    CCommuSerial* m_pSerial = nullptr;   // m_link when it is a serial transport

    std::array<TaskList, kQueueCount> m_queues;
    tagTaskItem m_current{};
    std::multimap<int64_t, TaskList::iterator> m_overdue; // queue 3
    bool m_overdueStale = false;
    int64_t m_headOrder = 0;
    int64_t m_tailOrder = 0;
    uint32_t m_lastMs = 0;
    int64_t m_dayBase = 0;

    CLinkCounterTable m_counters;
    std::atomic<bool> m_countingOn{true};
    CLinkCounters* m_flightCounters = nullptr; // of the task in flight, none when off
    uint32_t m_countersAddr = 0;               // device of m_countersCache
    CLinkCounters* m_countersCache = nullptr;
    std::chrono::steady_clock::time_point m_sentAt;
    const std::shared_ptr<CFrameCapture> m_capture = std::make_shared<CFrameCapture>();
    std::vector<uint8_t> m_serialReceived; // answer bytes of the request in flight, for the capture

    CRecursiveLock m_oscilloLock; // guards the consumer and is held while it runs
    PFN_OSCILLO_CALLBACK m_pfnOscillo = nullptr;
    void* m_pOscilloUser = nullptr;
};
