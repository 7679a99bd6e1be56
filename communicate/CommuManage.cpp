/*
 * Runs every transaction of one link (UDP, TCP or serial) through four task queues indexed by task
 * type, with one request in flight at a time. User calls add, merge or modify tasks under m_lock
 * and wake the worker. The worker thread, started by UserConnect and joined by UserDisconnect,
 * visits the queue heads in turn: it sends a ready head, waits for its answer or time-out,
 * retries, calls the task's callback, then drops a one-shot task or rotates a cyclic one. Answers
 * arrive on the link's threads through the static callbacks, are matched against m_current under
 * the same lock, and are written back to the queue head by UpdateCurrentTask, which wakes the
 * worker. The sorted cyclic queue keeps an overdue index, so that after each cyclic task the most
 * overdue one moves to its head; oscilloscope packets bypass the queues and reach their consumer
 * under a lock of their own.
 */
#include "CommuManage.h"

#include "CommuEthernetTCP.h"
#include "CommuEthernetUDP.h"
#include "CommuSerial.h"
#include "LocalClock.h"
#include "Logger.h"
#include "ModbusFrame.h"
#include "UdpPacket.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// Largest register count a UDP read or multi-register write task may carry; CheckTaskForLink
// rejects more.
constexpr uint32_t kUdpMaxWords = 100;
// The same limit for serial read and multi-register write tasks.
constexpr uint32_t kSerialMaxWords = 16;

// Milliseconds from then to now, across one midnight.
int64_t ElapsedSince(uint32_t now, uint32_t then) {
    // A negative difference means midnight passed. Example: then is one second before midnight and
    // now is 500, so the difference is 1500 less one day, and adding a day gives 1500.
    int64_t elapsed = int64_t(now) - int64_t(then);
    if (elapsed < 0)
        elapsed += CLocalClock::kMillisecondsPerDay;
    return elapsed;
}

// Only these two types go back into their queue after finishing; every other type is one-shot,
// popped when done, and UserModifyTask will not suspend it.
bool IsCyclic(int q) {
    return q == TASK_TYPE_CYCLE || q == TASK_TYPE_CYCLE_SORTED;
}

// Turns an answer outcome into the verdict the frame capture records. None, where the frame
// settles nothing yet, is Ignored. A finished answer whose result lies strictly between 0 and
// RESULT_NO_ANSWER is an Exception, and any other finished answer is Accepted. A failure is
// CrcError only for RESULT_CHECKSUM_ERROR, otherwise Mismatch.
enFrameVerdict FrameVerdictOf(const tagAnswerOutcome& outcome) {
    switch (outcome.enVerdict) {
    case enAnswerVerdict::None:
        return enFrameVerdict::Ignored;
    case enAnswerVerdict::Finished:
        return outcome.byResult > 0 && outcome.byResult < RESULT_NO_ANSWER
                   ? enFrameVerdict::Exception
                   : enFrameVerdict::Accepted;
    case enAnswerVerdict::Failed:
        break;
    }
    return outcome.byResult == RESULT_CHECKSUM_ERROR ? enFrameVerdict::CrcError
                                                     : enFrameVerdict::Mismatch;
}

// The key field of an oscilloscope packet as sent: the drive numbers its packets there.
uint32_t SequenceKeyOf(const uint8_t* pPacket) {
    // Reads the four bytes at offset 4 in host byte order; memcpy avoids an unaligned load. It is
    // called only after ParseOscilloPacket has accepted the packet.
    uint32_t key = 0;
    std::memcpy(&key, pPacket + 4, sizeof key);
    return key;
}

} // namespace

// The factory lambdas capture the constructor's parameters by reference. That holds because the
// delegated constructor calls the factory before it returns.
CCommuManage::CCommuManage(unsigned short nPort, unsigned short nOscilloPort)
    : CCommuManage(COMMU_TYPE_UDP, [&](const tagLinkCallbacks& c) {
          return std::make_unique<CCommuEthernetUDP>(nPort, nOscilloPort, c.pOwner, c.pfnState,
                                                     c.pfnRecv, c.pfnRecvOscillo);
      }) {}

// The third parameter is unused, and a TCP link gets no oscilloscope callback.
CCommuManage::CCommuManage(unsigned long nAddr, unsigned short nPort, unsigned short /*nIgnored*/)
    : CCommuManage(COMMU_TYPE_TCP, [&](const tagLinkCallbacks& c) {
          return std::make_unique<CCommuEthernetTCP>(static_cast<uint32_t>(nAddr), nPort, c.pOwner,
                                                     c.pfnState, c.pfnRecv);
      }) {}

CCommuManage::CCommuManage(tagSerialInfo info)
    : CCommuManage(COMMU_TYPE_SERIAL, [&](const tagLinkCallbacks& c) {
          return std::make_unique<CCommuSerial>(info, c.pOwner, c.pfnState, c.pfnRecv);
      }) {}

// CleanCurrentTask first leaves m_current FINISHED, so the receive handlers, which act only while
// it is SENT, treat any early frame as unsolicited. The dynamic_casts leave m_pUdp or m_pSerial
// null for a link of another kind, and the matching UserGetIsExist then returns 0.
CCommuManage::CCommuManage(enCommuType enType, const LinkFactory& makeLink) : m_type(enType) {
    CleanCurrentTask();
    m_link = makeLink(tagLinkCallbacks{this, SFunCallback_State, SFunCallback_RecvNormal,
                                       SFunCallback_RecvOscillo});
    m_pUdp = dynamic_cast<CCommuEthernetUDP*>(m_link.get());
    m_pSerial = dynamic_cast<CCommuSerial*>(m_link.get());
    m_wake.Watch(m_link.get());
}

CCommuManage::~CCommuManage() {
    // Disconnecting joins the worker before the link and the queues are destroyed.
    UserDisconnect();
    // The link's threads are gone, so nothing calls back into this manager any more.
    m_link.reset();
}

// m_stop must be cleared before the worker starts, or its loop would end at once. If the thread
// cannot start, the link is closed again and the stop flag restored, which returns the manager to
// its disconnected state.
bool CCommuManage::UserConnect() {
    if (!m_link || !m_link->Connect())
        return false;
    m_stop = false;
    if (!m_worker.Start([this] { ThreadProc_Manage(); }, "zor-manage")) {
        m_link->Disconnect();
        m_stop = true;
        return false;
    }
    return true;
}

// The flag is set before the notify, so a worker woken from WaitForEvent sees it; the join then
// waits for the current loop pass to end. Without the notify the worker could sleep until its
// deadline or the ten-second bound.
void CCommuManage::UserDisconnect() {
    if (m_link)
        m_link->Disconnect();
    m_stop = true;
    m_wake.Notify();
    m_worker.WaitForThreadFinish();
}

// Rejects a type outside the four queues, a cyclic task with period 0, a task that is not fresh
// (READY and never sent), and a zero time-out or retry count. A one-shot task's period is forced
// to 0. byRetryInit keeps the retry count a cyclic task gets back after each pass.
bool CCommuManage::UserAddTask(tagTaskItem task) {
    if (task.enType < TASK_TYPE_ONCE_FIRST || task.enType > TASK_TYPE_CYCLE_SORTED)
        return false;
    if (!IsCyclic(task.enType))
        task.nCycleTime = 0;
    else if (task.nCycleTime == 0)
        return false;
    if (task.enState != TASK_STATE_READY || task.nLastTime != 0 || task.wTimeOut == 0 ||
        task.byRetry == 0)
        return false;
    task.byRetryInit = task.byRetry;
    if (!CheckTaskForLink(task))
        return false;

    std::lock_guard lock(m_lock);
    // A task with the same key and device already queued is updated in place rather than queued
    // twice, even when it sits in another queue; its time-out, retries and period stay as they
    // were. Example: a write of 5 waits READY and the same key arrives with 7, so 7 replaces 5 and
    // only 7 goes out. Had the 5 already been SENT, the 7 would be queued as a task of its own.
    tagTaskItem* queued = FindTask(task.nKey, task.nDevAddr);
    // Sent, or answered with its callback still due: the drive has the older values.
    const bool answering = queued != nullptr && (queued->enState == TASK_STATE_SENT ||
                                                 queued->enState == TASK_STATE_FINISHED);
    if (queued == nullptr || (answering && CarriesNewValues(*queued, task))) {
        // The newer values go out in a task of their own after it.
        TaskList& queue = m_queues[task.enType];
        queue.push_back(tagQueuedTask{task});
        // nOrder rises from head to tail in each queue; ErgodicList uses it to break ties between
        // equally overdue tasks.
        queue.back().nOrder = ++m_tailOrder;
        // Only the sorted cyclic queue has entries in the overdue index.
        if (task.enType == TASK_TYPE_CYCLE_SORTED)
            IndexSorted(std::prev(queue.end()));
    } else {
        if (CarriesNewValues(*queued, task)) {
            queued->nCount = task.nCount;
            std::copy_n(task.wData, task.nCount, queued->wData);
        }
        if (queued->enState == TASK_STATE_REMOVE) {
            // Its old owner gave it up and may be gone: the answer goes to the new one.
            queued->pfnCallBack = task.pfnCallBack;
            queued->pUser = task.pUser;
            queued->nExtra = task.nExtra;
        }
        // A suspended or removed task comes back READY; a task in flight or awaiting its callback
        // keeps its state.
        if (queued->enState == TASK_STATE_SUSPENDED || queued->enState == TASK_STATE_REMOVE)
            queued->enState = TASK_STATE_READY;
    }
    // A task in flight holds the worker until its answer or time-out, and it looks at the
    // queues again after either: waking it now for a new task would only cost a switch.
    if (!InFlight())
        m_wake.Notify();
    return true;
}

// A write asked for again with other values must not be merged into the queued one
// unchanged: the user's last value would never reach the drive.
bool CCommuManage::CarriesNewValues(const tagTaskItem& queued, const tagTaskItem& task) {
    // Reads never count as carrying new values, so a repeated read is always merged into the
    // queued one. A write whose word count or any word differs does count.
    const bool write = task.byFunCode == FUNC_WRITE_REGISTER ||
                       task.byFunCode == FUNC_WRITE_REGISTERS ||
                       task.byFunCode == FUNC_WRITE_SEVERAL_UDP;
    return write && (queued.nCount != task.nCount ||
                     !std::equal(task.wData, task.wData + task.nCount, queued.wData));
}

// Checks the function code and word count against the link kind, and may rewrite the task. An
// announce over UDP gets key and register address 0, so a second announce to the same device finds
// the first through FindTask and merges with it. A TCP manager accepts every task here.
bool CCommuManage::CheckTaskForLink(tagTaskItem& task) const {
    switch (m_type) {
    case COMMU_TYPE_UDP:
        if (!m_link)
            return false;
        switch (task.byFunCode) {
        case FUNC_READ_REGISTERS:
        case FUNC_WRITE_SEVERAL_UDP:
            return task.nCount <= kUdpMaxWords;
        case FUNC_WRITE_REGISTER:
            return task.nCount == 1;
        case FUNC_ANNOUNCE_UDP:
            task.nKey = 0;
            task.nRegAddr = 0;
            return true;
        default:
            return false;
        }
    case COMMU_TYPE_SERIAL:
        if (!m_link)
            return false;
        switch (task.byFunCode) {
        case FUNC_READ_REGISTERS:
        case FUNC_WRITE_REGISTERS:
            return task.nCount <= kSerialMaxWords;
        case FUNC_WRITE_REGISTER:
            return task.nCount == 1;
        default:
            return false;
        }
    case COMMU_TYPE_TCP:
        return true;
    }
    return false;
}

// A write queued behind its own frame in flight shares its key; the later one counts.
tagTaskItem* CCommuManage::FindTask(uint32_t nKey, uint32_t nDevAddr) {
    // Scans every queue and keeps the last match in queue order; the caller holds m_lock.
    tagTaskItem* found = nullptr;
    for (TaskList& queue : m_queues)
        for (tagTaskItem& task : queue)
            if (task.nKey == nKey && task.nDevAddr == nDevAddr)
                found = &task;
    return found;
}

// nField picks what changes: 0 the state, 1 the period, 2 the time-out, 3 the retry count. A state
// above TASK_STATE_REMOVE is refused, and fields 1 to 3 refuse 0.
bool CCommuManage::UserModifyTask(tagUserAction action, uint16_t wValue) {
    if (action.nField == 0 && wValue > TASK_STATE_REMOVE)
        return false;
    if (action.nField < 0 || action.nField > 3 || (action.nField > 0 && wValue == 0))
        return false;
    // Attempts keep only the low byte; a value like 256 would leave a task that
    // "finishes" every cycle without being sent.
    if (action.nField == 3 && static_cast<uint8_t>(wValue) == 0)
        return false;
    // IsSelected reads the mode; mode 4 needs a key range whose nKeyFrom is not above nKeyTo.
    if (action.nMode < 0 || action.nMode > 4 ||
        (action.nMode == 4 && action.nKeyTo < action.nKeyFrom))
        return false;

    std::lock_guard lock(m_lock);
    // Every matching task in every queue changes, including one in flight. A new retry count takes
    // effect only when ServeFinished restores byRetry after the task's next pass, not on the
    // attempts already under way.
    for (int q = 0; q < kQueueCount; ++q) {
        for (tagTaskItem& task : m_queues[q]) {
            if (!IsSelected(action, q, task))
                continue;
            switch (action.nField) {
            case 0:
                // One-shot tasks cannot be suspended.
                if (wValue != TASK_STATE_SUSPENDED || IsCyclic(q))
                    task.enState = static_cast<enTaskState>(wValue);
                break;
            case 1:
                task.nCycleTime = wValue;
                // A new period changes the keys of the sorted queue; the index is rebuilt at the
                // next ErgodicList rather than here.
                m_overdueStale = true;
                break;
            case 2:
                task.wTimeOut = wValue;
                break;
            default:
                task.byRetryInit = static_cast<uint8_t>(wValue);
                break;
            }
        }
    }
    // The worker is woken even when nothing was selected. A worker resting on suspended tasks
    // needs this wake to see a task that was resumed.
    m_wake.Notify();
    return true;
}

// Mode 0 selects everything, 1 one queue of one device, 2 one device, 3 one key of a device, and 4
// a key range of a device with both ends included. UserModifyTask has already refused any other
// mode.
bool CCommuManage::IsSelected(const tagUserAction& a, int nQueue, const tagTaskItem& task) const {
    switch (a.nMode) {
    case 0:
        return true;
    case 1:
        return nQueue == a.nTaskType && task.nDevAddr == a.nDevAddr;
    case 2:
        return task.nDevAddr == a.nDevAddr;
    case 3:
        return task.nDevAddr == a.nDevAddr && task.nKey == a.nKeyFrom;
    default:
        return task.nDevAddr == a.nDevAddr && task.nKey >= a.nKeyFrom && task.nKey <= a.nKeyTo;
    }
}

bool CCommuManage::UserGetTaskIsAllEmpty() const {
    std::lock_guard lock(m_lock);
    return AllQueuesEmpty();
}

// The caller holds m_lock; the recursive lock lets both UserGetTaskIsAllEmpty and the worker take
// it before calling.
bool CCommuManage::AllQueuesEmpty() const {
    return std::all_of(m_queues.begin(), m_queues.end(),
                       [](const TaskList& queue) { return queue.empty(); });
}

// A queue index out of range counts 0 without taking the lock.
template <typename Selected> int CCommuManage::CountTasks(int nQueue, Selected selected) const {
    if (nQueue < 0 || nQueue >= kQueueCount)
        return 0;
    std::lock_guard lock(m_lock);
    return static_cast<int>(
        std::count_if(m_queues[nQueue].begin(), m_queues[nQueue].end(), selected));
}

int CCommuManage::UserGetTaskNum(int nQueue, uint32_t nDevAddr) const {
    return CountTasks(nQueue, [&](const tagTaskItem& t) { return t.nDevAddr == nDevAddr; });
}

int CCommuManage::UserGetTaskNum(int nQueue, uint32_t nDevAddr, enTaskState enState) const {
    return CountTasks(nQueue, [&](const tagTaskItem& t) {
        return t.nDevAddr == nDevAddr && t.enState == enState;
    });
}

// SENT after a send; FINISHED once an answer has been taken, because CleanCurrentTask leaves
// m_current in that state.
enTaskState CCommuManage::UserGetTaskState() const {
    std::lock_guard lock(m_lock);
    return m_current.enState;
}

// 0 when the link is not UDP.
int CCommuManage::UserGetIsExist(unsigned short nPort, unsigned short nOscilloPort) const {
    return m_pUdp ? m_pUdp->IsExist(nPort, nOscilloPort) : 0;
}

// 0 when the link is not serial.
int CCommuManage::UserGetIsExist(const tagSerialInfo& info) const {
    return m_pSerial ? m_pSerial->IsExist(info) : 0;
}

// Both fields change under m_oscilloLock, which the receive path holds while the consumer runs. So
// once this returns, no call to the old consumer is still in progress.
void CCommuManage::UserSetOscilloCallBack(PFN_OSCILLO_CALLBACK pfnCallBack, void* pUser) {
    std::lock_guard lock(m_oscilloLock);
    m_pfnOscillo = pfnCallBack;
    m_pOscilloUser = pUser;
}

// The value restarts at midnight; ElapsedSince and Timeline account for that.
unsigned long CCommuManage::UserGetMillisecond() {
    return CLocalClock::MillisecondOfDay();
}

// Runs on a link thread. The state is stored atomically and the worker woken, because it waits for
// as long as the link is not connected.
void CCommuManage::SFunCallback_State(void* pOwner, enCommuType, enCommuState enState) {
    auto* self = static_cast<CCommuManage*>(pOwner);
    self->m_state = enState;
    self->m_wake.Notify();
}

// Only UDP and serial frames are matched. A frame from any other link type is dropped here, as is
// a null or empty one.
void CCommuManage::SFunCallback_RecvNormal(void* pOwner, enCommuType enType, const uint8_t* pData,
                                           uint32_t nSender, int nLength) {
    auto* self = static_cast<CCommuManage*>(pOwner);
    if (!self->m_link || pData == nullptr || nLength <= 0)
        return;
    if (enType == COMMU_TYPE_UDP)
        self->EthernetUDP_DealWith_RecvNormal(pData, nSender, nLength);
    else if (enType == COMMU_TYPE_SERIAL)
        self->Serial_DealWith_RecvNormal(pData, nLength);
}

void CCommuManage::SFunCallback_RecvOscillo(void* pOwner, enCommuType, const uint8_t* pData,
                                            uint32_t nSender, int nLength) {
    auto* self = static_cast<CCommuManage*>(pOwner);
    if (self->m_link && pData != nullptr && nLength > 0)
        self->EthernetUDP_DealWith_RecvOscillo(pData, nSender, nLength);
}

// Feeds the chunk byte by byte to the assembler, which writes into m_current.wData. The loop stops
// at the byte that settles the answer, because TakeAnswerOutcome clears m_current to FINISHED, and
// later bytes of the chunk are dropped. Bytes are kept for the capture only while it is open, and
// only up to the assembler's buffer size.
void CCommuManage::Serial_DealWith_RecvNormal(const uint8_t* pData, int nLength) {
    std::lock_guard lock(m_lock);
    for (int i = 0; i < nLength && m_current.enState == TASK_STATE_SENT; ++i) {
        if (m_capture->IsOpen() && m_serialReceived.size() < CSerialAnswerAssembler::kBufferSize)
            m_serialReceived.push_back(pData[i]);
        const tagAnswerOutcome outcome =
            m_answer.Feed(pData[i], std::span<uint16_t>(m_current.wData, kTaskDataWords));
        if (outcome.enVerdict == enAnswerVerdict::Failed)
            m_link->ClearComBuf();
        // The capture goes first because TakeAnswerOutcome clears m_current, and the device
        // address with it.
        if (outcome.enVerdict != enAnswerVerdict::None)
            CaptureReceived(m_current.nDevAddr, FrameVerdictOf(outcome), outcome.byResult,
                            TakeSerialReceived());
        TakeAnswerOutcome(outcome);
    }
}

// A UDP answer arrives as one packet; with nothing in flight it is only captured, as Ignored.
void CCommuManage::EthernetUDP_DealWith_RecvNormal(const uint8_t* pData, uint32_t nSender,
                                                   int nLength) {
    std::lock_guard lock(m_lock);
    const std::span<const uint8_t> packet(pData, static_cast<size_t>(nLength));
    if (m_current.enState != TASK_STATE_SENT) {
        CaptureReceived(nSender, enFrameVerdict::Ignored, 0, packet);
        return;
    }
    const tagAnswerOutcome outcome = CheckUdpAnswer(
        m_current, nSender, packet, m_result, std::span<uint16_t>(m_current.wData, kTaskDataWords));
    CaptureReceived(nSender, FrameVerdictOf(outcome), outcome.byResult, packet);
    TakeAnswerOutcome(outcome);
}

// Both receive handlers call this with m_lock held, and UpdateCurrentTask locks again, which the
// recursive lock allows. The outcome's result becomes m_result, which the task callback and
// TimeToDue read.
void CCommuManage::TakeAnswerOutcome(const tagAnswerOutcome& outcome) {
    if (outcome.enVerdict == enAnswerVerdict::None)
        return;
    CountOutcome(outcome);
    m_result = outcome.byResult;
    UpdateCurrentTask(outcome.enVerdict == enAnswerVerdict::Finished ? TASK_STATE_FINISHED
                                                                     : TASK_STATE_FAILED);
}

// Runs on the oscilloscope receive thread. A packet that ParseOscilloPacket rejects is dropped
// before counting; counters are kept per sender, using the packet's sequence key.
void CCommuManage::EthernetUDP_DealWith_RecvOscillo(const uint8_t* pData, uint32_t nSender,
                                                    int nLength) {
    const auto packet =
        ParseOscilloPacket(std::span<const uint8_t>(pData, static_cast<size_t>(nLength)));
    if (!packet)
        return;
    if (m_countingOn.load(std::memory_order_relaxed))
        m_counters.For(nSender)->CountStreamPacket(SequenceKeyOf(pData));
    // Not under the manager lock: a consumer that takes its time (writing a recording)
    // must not hold up answers. Its own lock keeps a replaced consumer from being called
    // once UserSetOscilloCallBack has returned.
    std::lock_guard lock(m_oscilloLock);
    if (m_pfnOscillo)
        m_pfnOscillo(m_pOscilloUser, nSender, packet->nBlocks, packet->wMode, packet->nKey,
                     packet->pFirst);
}

// Writes the outcome back to the head of the task's queue, taken to be the task that was sent.
// Only a head still SENT, FAILED or FINISHED gets the state and the answer words, capped at
// kTaskDataWords; a head suspended or removed in the meantime keeps its own. The worker is then
// woken to serve the head.
void CCommuManage::UpdateCurrentTask(enTaskState enState) {
    std::lock_guard lock(m_lock);
    m_current.enState = enState;
    if (m_current.enType >= 0 && m_current.enType < kQueueCount) {
        TaskList& queue = m_queues[m_current.enType];
        if (!queue.empty()) {
            tagTaskItem& head = queue.front();
            if (head.enState == TASK_STATE_SENT || head.enState == TASK_STATE_FAILED ||
                head.enState == TASK_STATE_FINISHED) {
                head.enState = enState;
                const size_t words = std::min<size_t>(m_current.nCount, kTaskDataWords);
                std::memcpy(head.wData, m_current.wData, words * sizeof(uint16_t));
            }
        }
    }
    CleanCurrentTask();
    m_wake.Notify();
}

// Both must agree: m_current is SENT and so is the head of its queue.
bool CCommuManage::InFlight() const {
    const int q = m_current.enType;
    return m_current.enState == TASK_STATE_SENT && q >= 0 && q < kQueueCount &&
           !m_queues[q].empty() && m_queues[q].front().enState == TASK_STATE_SENT;
}

// An m_current in FINISHED is the idle state the receive handlers test against.
void CCommuManage::CleanCurrentTask() {
    std::lock_guard lock(m_lock);
    m_current = tagTaskItem{};
    m_current.enState = TASK_STATE_FINISHED;
}

// Visits the queues round-robin. q is the next queue to visit, and each Serve step returns q to
// revisit it or q + 1 to move on. The lock is taken fresh on each pass and released before any
// wait, so users and receive handlers can get in between visits.
void CCommuManage::ThreadProc_Manage() {
    int q = 0;
    while (!m_stop) {
        if (m_state.load() != COMMU_STATE_CONNECTED) {
            WaitForEvent();
            continue;
        }
        // One lock per visit: a pass over hundreds of cyclic tasks makes many visits.
        std::unique_lock lock(m_lock);
        if (AllQueuesEmpty()) {
            lock.unlock();
            WaitForEvent();
            continue;
        }
        if (q >= kQueueCount)
            q = 0;
        if (m_queues[q].empty()) {
            ++q;
            continue;
        }
        q = ServeHead(lock, q);
    }
}

// A FAILED head goes back to READY and the same queue is revisited, so the retry goes out on the
// next visit while byRetry lasts. Example: byRetry 3 gives three sends; after a third time-out
// SendHead finds 0, marks the head FINISHED, and the callback reports RESULT_NO_ANSWER.
int CCommuManage::ServeHead(std::unique_lock<CRecursiveLock>& lock, int q) {
    tagQueuedTask& head = m_queues[q].front();
    switch (head.enState) {
    case TASK_STATE_READY:
        return ServeReady(lock, q, head);
    case TASK_STATE_SENT:
        return ServeWaiting(lock, q, head);
    case TASK_STATE_FAILED:
        head.enState = TASK_STATE_READY;
        return q;
    case TASK_STATE_FINISHED:
        return ServeFinished(q, head);
    case TASK_STATE_SUSPENDED:
        return ServeSuspended(lock, q);
    case TASK_STATE_REMOVE:
    default:
        PopHead(q);
        return q + 1;
    }
}

// A cyclic head that is not yet due gives way to work waiting in either one-shot queue; with none
// waiting, VisitCyclicQueues looks for a due cyclic head or waits. A due or one-shot head has its
// send time stamped on both clocks. A sorted-queue head is taken out of the index and put back,
// because its key is derived from nSentAt.
int CCommuManage::ServeReady(std::unique_lock<CRecursiveLock>& lock, int q, tagQueuedTask& head) {
    const uint32_t now = static_cast<uint32_t>(UserGetMillisecond());
    if (IsCyclic(q) && TimeToDue(head, now) > 0) {
        if (!m_queues[TASK_TYPE_ONCE_FIRST].empty() || !m_queues[TASK_TYPE_ONCE].empty()) {
            RotateHead(q);
            return q + 1;
        }
        return VisitCyclicQueues(lock, q, now);
    }
    if (q == TASK_TYPE_CYCLE_SORTED)
        UnindexSorted(m_queues[q].begin());
    head.nLastTime = now;
    head.nSentAt = Timeline(now);
    if (q == TASK_TYPE_CYCLE_SORTED)
        IndexSorted(m_queues[q].begin());
    return SendHead(lock, q, head);
}

// m_result belongs to the manager: it is the result of the last transaction on the link, not of
// this task. Example: period 100, last send at 1000, now 1030 and an accepted answer leave 70 ms.
// Across midnight, now minus nLastTime wraps to a large unsigned value, so the task counts as due.
uint32_t CCommuManage::TimeToDue(const tagTaskItem& task, uint32_t now) const {
    if (task.nLastTime == 0)
        return 0;
    // After a time-out the task rests its time-out, after an accepted answer its period;
    // after any other result it goes again at once.
    uint32_t interval = 0;
    if (m_result == RESULT_ACCEPTED)
        interval = task.nCycleTime;
    else if (m_result == RESULT_NO_ANSWER)
        interval = task.wTimeOut;
    const uint32_t elapsed = now - task.nLastTime;
    return elapsed < interval ? interval - elapsed : 0;
}

// Returns the queue whose head is due, or whose head is in a state other than READY, SUSPENDED or
// REMOVE, and leaves that head to the next ServeHead visit. Suspended heads are rotated and
// removed ones popped along the way. soonest holds the shortest time to due seen; when there is
// none, because every head was suspended or removed, the worker waits for the next event.
int CCommuManage::VisitCyclicQueues(std::unique_lock<CRecursiveLock>& lock, int q, uint32_t now) {
    // The visits the worker would make in turn to the heads of the two cyclic queues,
    // rotating the heads that are not due, made in one go under one lock and one
    // reading of the clock, until each queue's head has been seen as often as the queue
    // holds tasks (the shorter queue may go round more than once, as it would in turn).
    std::array<size_t, kQueueCount> unseen{};
    for (int cyclic : {int(TASK_TYPE_CYCLE), int(TASK_TYPE_CYCLE_SORTED)})
        unseen[cyclic] = m_queues[cyclic].size();
    std::optional<uint32_t> soonest;
    for (int cur = q; unseen[TASK_TYPE_CYCLE] + unseen[TASK_TYPE_CYCLE_SORTED] > 0;
         cur = cur == TASK_TYPE_CYCLE ? TASK_TYPE_CYCLE_SORTED : TASK_TYPE_CYCLE) {
        TaskList& queue = m_queues[cur];
        if (queue.empty())
            continue;
        if (unseen[cur] > 0)
            --unseen[cur];
        tagTaskItem& head = queue.front();
        switch (head.enState) {
        case TASK_STATE_READY:
            if (const uint32_t left = TimeToDue(head, now); left > 0) {
                soonest = std::min(soonest.value_or(left), left);
                RotateHead(cur);
                break;
            }
            return cur; // due: the next visit serves it
        case TASK_STATE_SUSPENDED:
            RotateHead(cur);
            break;
        case TASK_STATE_REMOVE:
            PopHead(cur);
            break;
        default:
            return cur;
        }
    }
    // Every cyclic task was seen not due.
    lock.unlock();
    if (!soonest)
        WaitForEvent();
    else
        WaitForEventUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(*soonest));
    return q;
}

// With no attempts left, the head finishes unsent and its callback reports whatever m_result
// holds. m_result is preset before the answer arrives. CountSend runs before the decrement, so the
// first send, with byRetry still equal to byRetryInit, is not counted as a retry. m_current is the
// copy that the receive handlers fill. Both states become SENT before the lock is released, so an
// answer arriving right after SendFrame finds the task in flight.
int CCommuManage::SendHead(std::unique_lock<CRecursiveLock>& lock, int q, tagTaskItem& head) {
    if (head.byRetry == 0) {
        head.enState = TASK_STATE_FINISHED;
        return q;
    }
    m_result = m_type == COMMU_TYPE_SERIAL ? RESULT_ACCEPTED : RESULT_NO_ANSWER;
    CountSend(head);
    --head.byRetry;
    m_current = head;
    const size_t length = BuildRequest(m_current);
    CaptureSent(length);
    head.enState = TASK_STATE_SENT;
    m_current.enState = TASK_STATE_SENT;
    if (m_type == COMMU_TYPE_UDP)
        m_link->SetIPAddr(head.nDevAddr);
    // Sending takes the link's lock (and a hand-over may wait for the slot): an answer
    // handler waiting for this lock inside the link's lock must be able to finish.
    lock.unlock();
    // When nothing goes out, the task waits out its time-out in ServeWaiting.
    if (length > 0 && m_type != COMMU_TYPE_TCP)
        m_link->SendFrame(m_request.data(), static_cast<int>(length));
    return q;
}

// Builds the request into the shared m_request buffer and returns its length, or 0 when no frame
// is built for the function. On serial the assembler is begun for this task first, while the
// worker holds the lock, so no byte can reach it before then.
size_t CCommuManage::BuildRequest(const tagTaskItem& task) {
    size_t length = 0;
    if (m_type == COMMU_TYPE_SERIAL) {
        m_answer.Begin(task);
        length = BuildSerialRequest(task, m_request);
    } else if (m_type == COMMU_TYPE_UDP) {
        length = BuildUdpRequest(task, m_request);
    }
    if (length == 0 && m_type != COMMU_TYPE_TCP)
        ZLOG_ERROR("no request frame for function " << int(task.byFunCode));
    return length;
}

// ElapsedSince copes with a send just before midnight. Example: time-out 200, sent at 1000, now
// 1150, so the worker waits 50 ms, or less if an answer wakes it. At time-out the head turns
// FAILED, and any partial serial bytes are captured with a Timeout verdict.
int CCommuManage::ServeWaiting(std::unique_lock<CRecursiveLock>& lock, int q, tagTaskItem& head) {
    const int64_t elapsed =
        ElapsedSince(static_cast<uint32_t>(UserGetMillisecond()), head.nLastTime);
    if (elapsed >= head.wTimeOut) {
        head.enState = TASK_STATE_FAILED;
        m_result = RESULT_NO_ANSWER;
        if (m_flightCounters)
            m_flightCounters->CountFailure(RESULT_NO_ANSWER);
        CaptureReceived(head.nDevAddr, enFrameVerdict::Timeout, RESULT_NO_ANSWER,
                        TakeSerialReceived());
        return q;
    }
    const auto left = std::chrono::milliseconds(head.wTimeOut - elapsed);
    lock.unlock();
    WaitForEventUntil(std::chrono::steady_clock::now() + left);
    return q;
}

// Runs the callback with m_lock held, so on this thread the callback can add or modify tasks
// through the recursive lock. One-shot tasks leave the queue. Cyclic ones get their retries back,
// rotate to the tail and clear m_result, and ErgodicList then pulls the most overdue sorted task
// forward.
int CCommuManage::ServeFinished(int q, tagTaskItem& head) {
    if (head.pfnCallBack)
        head.pfnCallBack(head.pUser, head.nKey, head.nDevAddr, head.byFunCode, head.nRegAddr,
                         head.nCount, head.wData, head.nExtra, m_type, m_state.load(), m_result);
    if (!IsCyclic(q)) {
        // One-shot queues are never indexed, so a plain pop is enough.
        m_queues[q].pop_front();
        return q;
    }
    head.byRetry = head.byRetryInit;
    // A suspension or removal that the callback asked for stands.
    if (head.enState == TASK_STATE_FINISHED)
        head.enState = TASK_STATE_READY;
    RotateHead(q);
    m_result = 0;
    ErgodicList();
    return q + 1;
}

// The suspended head goes to the tail. When no task anywhere is READY or marked REMOVE, the worker
// sleeps until a user change or a state event wakes it, rather than rotating suspended tasks in a
// loop.
int CCommuManage::ServeSuspended(std::unique_lock<CRecursiveLock>& lock, int q) {
    RotateHead(q);
    // Only suspended tasks left: nothing happens until someone changes a task.
    if (!AnyTaskInState(TASK_STATE_READY) && !AnyTaskInState(TASK_STATE_REMOVE)) {
        lock.unlock();
        WaitForEvent();
    }
    return q + 1;
}

// The rotated task gets an nOrder above every other, which keeps the order ascending. splice
// relinks the node, so the iterators held in the overdue index stay valid.
void CCommuManage::RotateHead(int q) {
    TaskList& queue = m_queues[q];
    queue.front().nOrder = ++m_tailOrder;
    queue.splice(queue.end(), queue, queue.begin());
}

// The index entry must go first, because it holds an iterator to the node about to be erased.
void CCommuManage::PopHead(int q) {
    if (q == TASK_TYPE_CYCLE_SORTED)
        UnindexSorted(m_queues[q].begin());
    m_queues[q].pop_front();
}

// Keys are last send plus period on the timeline, so a key below now is overdue and the smallest
// key is the most overdue. Example: keys 900 (nOrder 5), 900 (nOrder 2) and 1200 at now 1000, so
// the 900 task with nOrder 2 moves to the head. Its new nOrder, taken from m_headOrder counting
// down, is below every other, so the order still rises from head to tail.
void CCommuManage::ErgodicList() {
    TaskList& queue = m_queues[TASK_TYPE_CYCLE_SORTED];
    if (queue.size() <= 1)
        return;
    if (m_overdueStale)
        RebuildSortedIndex();
    const int64_t now = Timeline(static_cast<uint32_t>(UserGetMillisecond()));
    // The largest overdue time is the smallest key; of equal ones the first in the queue.
    if (m_overdue.empty() || m_overdue.begin()->first >= now)
        return;
    const auto [from, to] = m_overdue.equal_range(m_overdue.begin()->first);
    const auto first = std::min_element(from, to, [](const auto& a, const auto& b) {
                           return a.second->nOrder < b.second->nOrder;
                       })->second;
    first->nOrder = --m_headOrder;
    queue.splice(queue.begin(), queue, first);
}

// Example: the last reading was 10 ms before midnight and this one is 5, so m_dayBase grows by one
// day and the result is one day plus 5. Any backward step adds a whole day, including a clock set
// back by a second.
int64_t CCommuManage::Timeline(uint32_t millisecondOfDay) {
    if (millisecondOfDay < m_lastMs)
        m_dayBase += CLocalClock::kMillisecondsPerDay;
    m_lastMs = millisecondOfDay;
    return m_dayBase + millisecondOfDay;
}

// The multimap keeps list iterators, which stay valid for as long as the node stays in the list.
void CCommuManage::IndexSorted(TaskList::iterator task) {
    // A task never sent counts from midnight, as its time of day 0 says.
    task->nDueKey = (task->nLastTime == 0 ? m_dayBase : task->nSentAt) + task->nCycleTime;
    m_overdue.emplace(task->nDueKey, task);
}

// Looks up by the stored nDueKey rather than a recomputed one, so the entry is found even after
// the period changed. Several tasks can share a key, hence the search by iterator.
void CCommuManage::UnindexSorted(TaskList::iterator task) {
    const auto [from, to] = m_overdue.equal_range(task->nDueKey);
    const auto entry =
        std::find_if(from, to, [&](const auto& indexed) { return indexed.second == task; });
    if (entry != to)
        m_overdue.erase(entry);
}

// Every key is recomputed from the current periods, and the flag is cleared.
void CCommuManage::RebuildSortedIndex() {
    m_overdue.clear();
    m_overdueStale = false;
    TaskList& queue = m_queues[TASK_TYPE_CYCLE_SORTED];
    for (auto it = queue.begin(); it != queue.end(); ++it)
        IndexSorted(it);
}

// Linear over all queues; the caller holds m_lock.
bool CCommuManage::AnyTaskInState(enTaskState enState) const {
    for (const TaskList& queue : m_queues)
        for (const tagTaskItem& task : queue)
            if (task.enState == enState)
                return true;
    return false;
}

void CCommuManage::WaitForEvent() {
    // Every event notifies; the bound only guards against a lost notification.
    m_wake.WaitFor(std::chrono::seconds(10));
}

void CCommuManage::WaitForEventUntil(std::chrono::steady_clock::time_point deadline) {
    m_wake.WaitUntil(deadline);
}

// m_flightCounters is cleared on every send, so that with counting off this request's outcome is
// not booked to the previous device. The cached pointer comes from a table that keeps each
// device's counters for the manager's life. m_sentAt starts the round-trip time that CountOutcome
// measures.
void CCommuManage::CountSend(const tagTaskItem& head) {
    m_flightCounters = nullptr;
    if (!m_countingOn.load(std::memory_order_relaxed))
        return;
    // Polling one device after another finds its entry here most of the time.
    if (m_countersCache == nullptr || m_countersAddr != head.nDevAddr) {
        m_countersCache = m_counters.For(head.nDevAddr).get();
        m_countersAddr = head.nDevAddr;
    }
    m_flightCounters = m_countersCache;
    m_flightCounters->CountSent(head.byRetry < head.byRetryInit);
    m_sentAt = std::chrono::steady_clock::now();
}

// Time-outs are booked in ServeWaiting. Here failures are counted by result, and answers by result
// and round-trip time in microseconds.
void CCommuManage::CountOutcome(const tagAnswerOutcome& outcome) {
    if (m_flightCounters == nullptr)
        return;
    if (outcome.enVerdict == enAnswerVerdict::Failed) {
        m_flightCounters->CountFailure(outcome.byResult);
        return;
    }
    const auto rtt = std::chrono::steady_clock::now() - m_sentAt;
    m_flightCounters->CountAnswer(
        outcome.byResult,
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(rtt).count()));
}

void CCommuManage::CaptureSent(size_t length) {
    // Cleared on every send, whether the capture is open or not, so the next capture holds only
    // this request's answer.
    m_serialReceived.clear();
    if (!m_capture->IsOpen() || length == 0)
        return;
    tagCapturedFrame frame;
    frame.bSent = true;
    frame.nDevAddr = m_current.nDevAddr;
    frame.bytes.assign(m_request.begin(), m_request.begin() + static_cast<ptrdiff_t>(length));
    m_capture->Add(std::move(frame));
}

void CCommuManage::CaptureReceived(uint32_t nDevAddr, enFrameVerdict enVerdict, uint8_t byResult,
                                   std::span<const uint8_t> bytes) {
    // Nothing is copied while the capture is closed.
    if (!m_capture->IsOpen())
        return;
    tagCapturedFrame frame;
    frame.nDevAddr = nDevAddr;
    frame.enVerdict = enVerdict;
    frame.byResult = byResult;
    frame.bytes.assign(bytes.begin(), bytes.end());
    m_capture->Add(std::move(frame));
}

// Hands over the buffer and leaves it empty, so each captured frame holds only the bytes since the
// last take.
std::vector<uint8_t> CCommuManage::TakeSerialReceived() {
    return std::exchange(m_serialReceived, {});
}
