// CMachine: the task callbacks and the two threads of a machine object.
#include "Machine.h"

#include "CommuManage.h"
#include "ConverterFile.h"
#include "FindMachine.h"
#include "LocalClock.h"
#include "Logger.h"
#include "MachineDefine.h"
#include "ManagerProvider.h"
#include "ModelData.h"
#include "ModelRegistry.h"
#include "SettingStore.h"

#include <algorithm>

namespace {

constexpr size_t kColAccessRefused = 6; // machine list column 7
constexpr size_t kColModelCode = 2;     // machine list column 3
// The longest a thread of the object sleeps without a reason to wake.
constexpr auto kLongestWait = std::chrono::seconds(60);
constexpr int kReadingsBeforeRecords = 2;

bool IsWrite(uint8_t func) {
    return func == FUNC_WRITE_REGISTER || func == FUNC_WRITE_REGISTERS ||
           func == FUNC_WRITE_SEVERAL_UDP;
}

intptr_t RegisterResult(uint32_t reg, uint8_t result) {
    return static_cast<intptr_t>((reg << 16) + result);
}

} // namespace

// ---- callbacks --------------------------------------------------------------------

void CMachine::SFunCallback_Answer(void* pUser, uint32_t nKey, uint32_t, uint8_t byFunCode,
                                   uint32_t nRegAddr, uint32_t nCount, uint16_t* pData, uint32_t,
                                   enCommuType, enCommuState, uint8_t byResult) {
    if (CMachine* machine = Registered(pUser))
        machine->OnAnswer(nKey, byFunCode, nRegAddr, nCount, pData, byResult);
}

void CMachine::SFunCallback_LinkCheck(void* pUser, uint32_t, uint32_t, uint8_t, uint32_t, uint32_t,
                                      uint16_t*, uint32_t, enCommuType, enCommuState,
                                      uint8_t byResult) {
    if (CMachine* machine = Registered(pUser))
        machine->OnLinkCheck(byResult);
}

void CMachine::SFunCallback_Upload(void* pUser, uint32_t, uint32_t, uint8_t, uint32_t nRegAddr,
                                   uint32_t nCount, uint16_t* pData, uint32_t, enCommuType,
                                   enCommuState, uint8_t byResult) {
    if (CMachine* machine = Registered(pUser))
        machine->OnUpload(nRegAddr, nCount, pData, byResult);
}

void CMachine::SFunCallback_Identity(void* pUser, uint32_t, uint32_t, uint8_t, uint32_t,
                                     uint32_t nCount, uint16_t* pData, uint32_t, enCommuType,
                                     enCommuState, uint8_t byResult) {
    if (CMachine* machine = Registered(pUser))
        machine->OnIdentity(nCount, pData, byResult);
}

void CMachine::SFunCallback_WriteDone(void* pUser, uint32_t nKey, uint32_t, uint8_t,
                                      uint32_t nRegAddr, uint32_t, uint16_t*, uint32_t nExtra,
                                      enCommuType, enCommuState, uint8_t byResult) {
    if (CMachine* machine = Registered(pUser))
        machine->OnWriteDone(nRegAddr, nKey, nExtra, byResult);
}

void CMachine::PostWriteDone(uint32_t reg, uint8_t result) {
    Post(WM_MACHINE_WRITE_DONE, RegisterResult(reg, result));
    if (result != RESULT_ACCEPTED)
        Post(WM_MACHINE_NOTICE, RegisterResult(reg, result));
}

void CMachine::OnWriteDone(uint32_t reg, uint32_t key, uint32_t extra, uint8_t result) {
    if ((extra & kSplitWriteFlag) == 0) {
        PostWriteDone(reg, result);
        return;
    }
    // A part of a split write: the whole is reported once, with its first register.
    const uint32_t first = extra & 0xFFFF;
    std::vector<uint32_t> unsent;
    {
        std::lock_guard lock(m_pendingMutex);
        const auto it = std::find_if(m_splitWrites.begin(), m_splitWrites.end(),
                                     [&](const tagSplitWrite& w) { return w.nFirst == first; });
        if (it == m_splitWrites.end())
            return; // reported already, or given up with the link
        std::erase(it->keys, key);
        if (result == RESULT_ACCEPTED && !it->keys.empty())
            return;
        unsent = std::move(it->keys);
        m_splitWrites.erase(it);
    }
    // The rest of a refused block would leave the drive half configured anyway.
    for (uint32_t part : unsent)
        Modify(3, 0, TASK_STATE_REMOVE, part);
    PostWriteDone(first, result);
}

// ---- answers ----------------------------------------------------------------------

void CMachine::OnAnswer(uint32_t key, uint8_t func, uint32_t reg, uint32_t count,
                        const uint16_t* data, uint8_t result) {
    const bool write = IsWrite(func);
    if (write) {
        std::lock_guard lock(m_pendingMutex);
        if (m_pendingWrite.bPending && m_pendingWrite.nRegister == reg) {
            // The views showed the new value already; a refused write puts the old one back.
            if (result != RESULT_ACCEPTED)
                m_decoder.SetSlotValue(m_decoder.SlotOfRegister(reg), m_pendingWrite.wOldValue);
            m_pendingWrite.bPending = false;
        }
    }
    if (result != RESULT_ACCEPTED && m_state != kMachineLost)
        Post(WM_MACHINE_NOTICE, RegisterResult(reg, result));
    if (key == kFaultRecordKeyBase && result != RESULT_ACCEPTED) {
        CompleteFault(nullptr, 0); // the fault is recorded even without its parameters
        return;
    }
    if (result == RESULT_NO_ANSWER) {
        CountTimeOut();
        return;
    }
    m_timeOuts = 0;
    if (result == RESULT_CHECKSUM_ERROR) {
        if (m_firstLoad)
            Modify(1, TASK_TYPE_ONCE, TASK_STATE_REMOVE);
        return;
    }
    if (!write && m_record && result == m_record->values[kColAccessRefused]) {
        OnAccessRefused(reg);
        return;
    }
    if (result != RESULT_ACCEPTED)
        return;
    // The first answer after a loss only proves the link; its data may be stale.
    if (!Regain())
        Decode(key, func, reg, count, data);
}

bool CMachine::Regain() {
    m_timeOuts = 0;
    const bool wasLost = m_state == kMachineLost;
    if (wasLost)
        Modify(2, 0, TASK_STATE_READY);
    SetConnectState(kMachineConnected);
    return wasLost;
}

void CMachine::CountTimeOut() {
    // The keep-alive and the link check come minutes apart: polling that stays unanswered
    // shows the loss long before them.
    const CSettingStore& settings = CSettingStore::Instance();
    const int32_t limit =
        std::max(1, m_linkKind == kLinkEthernet ? settings.EthRetry() : settings.ComRetry());
    if (++m_timeOuts >= limit && m_state != kMachineLost)
        LoseLink();
}

void CMachine::OnAccessRefused(uint32_t reg) {
    m_decoder.ClearReadFlags();
    m_firstLoad = false;
    Modify(1, TASK_TYPE_ONCE, TASK_STATE_REMOVE);
    if (m_faults.IsBitMapped() || static_cast<int32_t>(reg) != m_faults.FaultRegister())
        return;
    AddRecord(&CConverterFile::AddFault, m_faults.RefusedRecord(CLocalClock::MillisecondOfDay()));
    Post(WM_MACHINE_FAULT_RECORD, 1);
}

void CMachine::Decode(uint32_t key, uint8_t func, uint32_t reg, uint32_t count,
                      const uint16_t* data) {
    if (IsWrite(func)) {
        MarkGroupsToSave(
            m_decoder.StoreParameters(reg, func == FUNC_WRITE_REGISTER ? 1 : count, data).nChanged);
        return;
    }
    const intptr_t range = static_cast<intptr_t>((count << 16) + reg);
    if (IsRunKey(key)) {
        if (m_decoder.StoreRun(reg, count, data)) {
            Post(WM_MACHINE_POLL_STORED, range);
            CheckStatusWord();
            // Only the first readings can make a record due; later ones wait for the interval.
            if (m_decoder.RunAnswers() <= kReadingsBeforeRecords)
                m_recordWake.Notify();
        }
        return;
    }
    if (key == kFaultRecordKeyBase) {
        CompleteFault(data, count);
        return;
    }
    if (key >= kOscilloPollKeyBase && key < kOscilloPollKeyBase + 0x10000) {
        m_oscilloRelay.Push(reg, count, data);
        return;
    }
    if (static_cast<int32_t>(reg) == m_faults.FaultRegister() &&
        count == m_faults.FaultWordCount()) {
        OnFaultRegister(count, data);
        return;
    }
    if (m_model == "VX7100" && m_decoder.StoreUnitWords(reg, count, data)) {
        Post(WM_MACHINE_POLL_STORED, range);
        return;
    }
    const CMachineDecoder::tagStored stored = m_decoder.StoreParameters(reg, count, data);
    if (stored.nTouched != 0)
        Post(WM_MACHINE_POLL_STORED, range);
    MarkGroupsToSave(stored.nChanged);
}

void CMachine::CheckStatusWord() {
    if (m_decoder.StatusWord() == 0)
        Post(WM_MACHINE_STATUS_ZERO, 1);
}

void CMachine::OnFaultRegister(uint32_t count, const uint16_t* data) {
    const uint32_t now = CLocalClock::MillisecondOfDay();
    std::optional<tagValueInfo> alarmRecord;
    std::optional<int32_t> code;
    {
        std::lock_guard lock(m_readingsMutex);
        if (m_faults.IsBitMapped())
            m_decoder.StoreFaultWords(count, data);
        alarmRecord = m_faults.AlarmHandleRecord(data, count, now);
        code = m_faults.Observe(data, count, now);
    }
    if (alarmRecord) {
        AddRecord(&CConverterFile::AddAlarmHandle, *alarmRecord);
        Post(WM_MACHINE_FAULT_RECORD, 0);
    }
    if (!code)
        return;
    Post(WM_MACHINE_NOTICE, (static_cast<intptr_t>(*code) << 16) + kNoticeFaultLow);
    // The record is completed once the fault-record parameters are read.
    const int32_t first = m_faults.RecordRegister();
    if (first < 0 || m_faults.RecordCount() == 0 ||
        !AddTask(TASK_TYPE_ONCE, kFaultRecordKeyBase, FUNC_READ_REGISTERS,
                 static_cast<uint32_t>(first), m_faults.RecordCount(), 0, &SFunCallback_Answer))
        CompleteFault(nullptr, 0);
}

void CMachine::CompleteFault(const uint16_t* data, uint32_t count) {
    std::vector<uint16_t> parameters;
    if (data)
        parameters.assign(data, data + count);
    AddRecord(&CConverterFile::AddFault, m_faults.FaultRecord(parameters));
    Post(WM_MACHINE_FAULT_RECORD, 0);
}

void CMachine::OnLinkCheck(uint8_t result) {
    if (result < RESULT_NO_ANSWER) {
        if (Regain())
            QueueStartUpRead();
    } else if (result == RESULT_NO_ANSWER) {
        LoseLink();
    }
}

void CMachine::OnIdentity(uint32_t count, const uint16_t* data, uint8_t result) {
    if (result != RESULT_ACCEPTED || count == 0 || data == nullptr || m_record == nullptr)
        return;
    // As in the drive search, the first word that names a model decides; a word that
    // names none (older firmware answers 0) leaves the question open.
    const std::string model = CFindMachine::ModelOfCode(data[0], m_linkKind == kLinkEthernet);
    const tagMachineListRecord* named = CModelRegistry::Instance().MachineListRecord(model);
    if (model.empty() || named == nullptr)
        return;
    const int32_t expected = m_record->values[kColModelCode];
    {
        std::lock_guard lock(m_modelMutex);
        if (m_modelChecked)
            return;
        m_modelChecked = true;
        if (named->values[kColModelCode] == expected)
            return;
        m_mismatch = tagModelMismatch{static_cast<uint16_t>(expected), data[0]};
    }
    ZLOG_WARN("drive " << m_devAddr << " answers model " << model << " instead of " << m_model);
    Post(WM_MACHINE_NOTICE, (static_cast<intptr_t>(data[0]) << 16) + kNoticeModelMismatchLow);
}

void CMachine::OnUpload(uint32_t reg, uint32_t count, const uint16_t* data, uint8_t result) {
    std::optional<std::vector<tagTransferResult>> block = m_transfers.Take(reg, count);
    if (result == RESULT_ACCEPTED) {
        Regain();
        // The upload's set goes to the file even where the values were known already.
        MarkGroupsToSave(m_decoder.StoreParameters(reg, count, data).nTouched);
    }
    // A block counts as answered (0x507) only once its values are stored and its
    // results listed, after its refusal or the transfer's end are posted.
    if (block) {
        CompleteBlock(*block, data, result);
        m_transfers.Record(*block);
    }
    if (result == RESULT_NO_ANSWER) {
        // The drive shows lost before the end of the transfer is posted; the rest of
        // the transfer would only time out as well.
        if (Provider().UserCount(m_pManager.load()) == 1 ||
            CSettingStore::Instance().RetryConnect())
            LoseLink();
        StopTransfer();
    } else if (result != RESULT_ACCEPTED) {
        Post(WM_MACHINE_NOTICE, RegisterResult(reg, result));
    }
    if (block && m_transfers.PendingBlocks() == 0) {
        m_transferEnded = true;
        m_recordWake.Notify();
    }
    if (block)
        Post(WM_MACHINE_UPLOAD_BLOCK, static_cast<intptr_t>(count));
}

bool CMachine::TransferUnderWay() const {
    return m_transfers.PendingBlocks() > 0;
}

void CMachine::StopTransfer() {
    Modify(4, 0, TASK_STATE_REMOVE, TransferKey(0, 0), 0xFFFFFFFF);
    // What it still waited for is listed as not answered.
    m_transfers.Abandon(RESULT_NO_ANSWER);
    m_transferEnded = true;
    m_recordWake.Notify();
    Post(WM_MACHINE_UPLOAD_STOPPED, 0);
}

void CMachine::MarkGroupsToSave(uint32_t groups) {
    if (groups == 0 || m_pFile == nullptr)
        return;
    m_groupsToSave |= groups;
    // During a transfer the record thread saves only at its end, which wakes it: a wake
    // for every answered block would cost a switch of threads per transaction.
    if (!TransferUnderWay())
        m_recordWake.Notify();
}

bool CMachine::SaveConfigPass() {
    // Every answered block of a transfer changes groups: they go out once at its end.
    if (m_groupsToSave == 0 || TransferUnderWay())
        return false;
    const uint32_t now = CLocalClock::MillisecondOfDay();
    if (!m_transferEnded.exchange(false) && !m_saveClock.IsDue(now))
        return false;
    m_saveClock.Recorded(now);
    SaveGroups(m_groupsToSave.exchange(0));
    return true;
}

void CMachine::SaveGroups(uint32_t groups) {
    if (groups == 0)
        return;
    // One write from the first to the last changed group; the groups between keep what
    // the file holds (unknown beyond its end, as a write of each group would leave them).
    int first = 0;
    while ((groups & (1u << first)) == 0)
        ++first;
    int last = CMachineDecoder::kGroups - 1;
    while ((groups & (1u << last)) == 0)
        --last;
    const int count = last - first + 1;
    std::vector<uint16_t> values(static_cast<size_t>(count) * CMachineDecoder::kSlotsPerGroup,
                                 CMachineDecoder::kUnknown);
    std::lock_guard lock(m_recordLock);
    for (int group = first; group <= last; ++group) {
        uint16_t* block = values.data() + (group - first) * CMachineDecoder::kSlotsPerGroup;
        if ((groups & (1u << group)) != 0) {
            const auto known = m_decoder.GroupValues(group);
            std::copy(known.begin(), known.end(), block);
        } else {
            m_pFile->getConfig(group, block);
        }
    }
    if (m_pFile->SaveConfigGroups(values.data(), first, count))
        Post(WM_MACHINE_CONFIG_SAVED, 0);
    else
        ZLOG_WARN("parameter groups " << first << " to " << last << " of drive " << m_model
                                      << " could not be saved");
}

void CMachine::AddRecord(bool (CConverterFile::*add)(const tagValueInfo&),
                         const tagValueInfo& record) {
    if (m_pFile == nullptr)
        return;
    std::lock_guard lock(m_recordLock);
    if (!(m_pFile->*add)(record))
        ZLOG_WARN("a record of drive " << m_model << " could not be stored");
}

// ---- threads ----------------------------------------------------------------------

bool CMachine::ReconnectPass() {
    CCommuManage* manager = m_pManager.load();
    const CSettingStore& settings = CSettingStore::Instance();
    if (manager == nullptr)
        return false;
    if (m_state == kMachineConnected || !settings.RetryConnect())
        return false;
    const uint32_t now = CLocalClock::MillisecondOfDay();
    const auto retryTime = static_cast<uint32_t>(std::max(0, settings.RetryTime()));
    const bool due = m_reconnect.IsAttemptDue(now, Provider().UserCount(manager), retryTime);
    ++m_checks;
    if (!due)
        return false;
    m_reconnect.Attempted(now);
    ++m_attempts;
    const uint16_t one = 1;
    return AddTask(TASK_TYPE_ONCE_FIRST, MachineTaskKey(0, 1, kReconnectRegister),
                   FUNC_WRITE_REGISTER, kReconnectRegister, 1, 0, &SFunCallback_LinkCheck, &one);
}

bool CMachine::StateRecordPass() {
    if (m_pFile == nullptr || m_pManager.load() == nullptr || m_state != kMachineConnected ||
        m_decoder.RunAnswers() < kReadingsBeforeRecords)
        return false;
    const uint32_t now = CLocalClock::MillisecondOfDay();
    if (!m_recordClock.IsDue(now))
        return false;
    AddRecord(&CConverterFile::AddState, StateSnapshot(now));
    m_recordClock.Recorded(now);
    Post(WM_MACHINE_STATE_RECORD, 0);
    return true;
}

tagValueInfo CMachine::StateSnapshot(uint32_t nowMs) const {
    tagValueInfo record;
    record.nValue[0] = static_cast<int32_t>(nowMs);
    std::vector<uint16_t> recorded;
    if (m_data && m_data->status) {
        const std::vector<uint16_t> values = m_decoder.MonitoredValues();
        const auto& entries = m_data->status->entries;
        for (size_t i = 0; i < entries.size() && i < values.size(); ++i)
            if (entries[i].wRecord == 1)
                recorded.push_back(values[i]);
    }
    // Two values per slot, the earlier one in the high half.
    const size_t slots = std::min<size_t>((recorded.size() + 1) / 2, kMaxTipItems - 1);
    for (size_t s = 0; s < slots; ++s) {
        const uint32_t high = recorded[2 * s];
        const uint32_t low = 2 * s + 1 < recorded.size() ? recorded[2 * s + 1] : 0;
        record.nValue[s + 1] = static_cast<int32_t>((high << 16) | low);
    }
    record.nValueNum = static_cast<int32_t>(slots + 1);
    return record;
}

void CMachine::ReconnectThread() {
    while (!m_stop) {
        ReconnectPass();
        m_reconnectWake.WaitFor(ReconnectWait());
    }
}

std::chrono::milliseconds CMachine::ReconnectWait() const {
    // A connected drive, or one without a link, has nothing to probe until its state or
    // its link changes, and both wake the thread; 32 drives would otherwise wake it 160
    // times a second for nothing.
    if (m_pManager.load() == nullptr || m_state == kMachineConnected)
        return kLongestWait;
    return std::chrono::milliseconds(CReconnectPolicy::kPassMs);
}

void CMachine::StateRecordThread() {
    while (!m_stop) {
        SaveConfigPass();
        StateRecordPass();
        m_recordWake.WaitFor(std::min(RecordWait(), SaveWait()));
    }
}

std::chrono::milliseconds CMachine::SaveWait() const {
    // A transfer's end, and a change of groups, notify.
    if (m_groupsToSave == 0 || TransferUnderWay())
        return kLongestWait;
    const uint32_t wait = m_saveClock.MsUntilDue(CLocalClock::MillisecondOfDay());
    return std::clamp(std::chrono::milliseconds(wait), std::chrono::milliseconds(1),
                      std::chrono::milliseconds(kLongestWait));
}

std::chrono::milliseconds CMachine::RecordWait() const {
    // Without the conditions of a record only a new reading or a state change (both
    // notify) can make one due.
    const bool ready = m_pFile != nullptr && m_pManager.load() != nullptr &&
                       m_state == kMachineConnected &&
                       m_decoder.RunAnswers() >= kReadingsBeforeRecords;
    if (!ready)
        return kLongestWait;
    const uint32_t wait = m_recordClock.MsUntilDue(CLocalClock::MillisecondOfDay());
    return std::clamp(std::chrono::milliseconds(wait), std::chrono::milliseconds(1),
                      std::chrono::milliseconds(kLongestWait));
}
