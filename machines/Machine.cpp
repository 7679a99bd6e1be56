/*
 * Runs one drive of a project over a communication manager obtained from the provider. Reconnect,
 * ConnectSerial and ConnectEthernet get or reuse a manager, and AfterConnect then queues the link
 * check, polling, fault watch and identity reads. Every task goes through AddTask, which fills the
 * timing from the settings, tags the task with this object and addresses it to m_devAddr. That
 * address is how ReleaseManager removes the tasks again. m_pManager is atomic and loaded once per
 * call because it may be cleared concurrently. SetLink must run before a connect, because the read
 * blocks and fault addresses depend on the link kind.
 */
#include "Machine.h"

#include "CommuManage.h"
#include "ConverterFile.h"
#include "KSLanHandle.h"
#include "LocalClock.h"
#include "Logger.h"
#include "MachineDefine.h"
#include "ManagerProvider.h"
#include "MessageTarget.h"
#include "ModelRegistry.h"
#include "SettingStore.h"
#include "ValueText.h"

#include <algorithm>

namespace {

// Set by SetManagerProvider; while it is null, Provider falls back to the process-wide registry.
std::atomic<IManagerProvider*> g_provider{nullptr};

constexpr uint32_t kLinkCheckPeriodMs = 180'000;
constexpr uint16_t kLinkCheckTimeOutMs = 300;
constexpr uint32_t kKeepAlivePeriodMs = 120'000;
constexpr uint16_t kKeepAliveTimeOutMs = 200;
constexpr uint8_t kLinkCheckAttempts = 3;
constexpr uint16_t kTransferTimeOutMs = 1000;
constexpr uint8_t kTransferAttempts = 3;
constexpr uint32_t kOscilloAlivePeriodMs = 100;
constexpr uint16_t kOscilloAliveTimeOutMs = 10;
constexpr uint32_t kOscilloPollPeriodMs = 90;
constexpr uint8_t kOscilloPollAttempts = 2;
// StartOscilloPolling starts a new read task for any register that lies this far or further from
// the first register of the current run.
constexpr uint32_t kOscilloBlock = 16;
// Words one task carries on each link (the managers refuse more).
constexpr uint32_t kUdpTaskWords = 100;
// WriteRegisters splits longer non-single writes into parts of this size on serial links, and of
// kUdpTaskWords on Ethernet.
constexpr uint32_t kSerialTaskWords = 16;

constexpr uint32_t kFaultWatchPeriodMs = 1000;
constexpr uint32_t kFixedCodesPeriodMs = 1000;
// ReadRegisters refuses larger counts, and AddTask also refuses anything beyond kTaskDataWords.
constexpr uint32_t kMaxReadCount = 255;
// Bits of the decoder's status word used by DriveStateText, where the fault bit is tested before
// the running bit.
constexpr uint16_t kStateRunningBit = 1u << 0;
constexpr uint16_t kStateFaultBit = 1u << 3;

// Machine list columns (values[] holds columns 1 to 14).
constexpr size_t kColStartUpEthernet = 0;
constexpr size_t kColStartUpSerial = 1;
constexpr size_t kColHexNumbering = 3;
constexpr size_t kColHiddenGroup = 4;
constexpr size_t kColModelCode = 2;

// The identification registers of a drive, as the drive search reads them.
constexpr uint32_t kModelRegister = 0x2103;
constexpr uint32_t kSerialModelRegister = 0x3016;
constexpr uint32_t kEthernetModelRegister = 0x1002;

// Ethernet drives are addressed by their IPv4 address and serial drives by their slave address.
// This one number addresses all tasks of the drive.
uint32_t DeviceAddressOf(const tagConverterInfo& info) {
    return info.nLinkType == 1 ? static_cast<uint32_t>(info.nEthernetAddress)
                               : static_cast<uint32_t>(info.nSerialAddress);
}

// With a language store the key's text is always used; the built-in fallback is used only without
// a store.
std::string Text(const CKSLanHandle* lan, const char* key, const char* fallback) {
    return lan ? lan->LoadIniString(key) : fallback;
}

} // namespace

// m_positions, m_decoder and m_faults are built from the model data and machine-list record looked
// up by model name. The record interval is the save time in seconds, at least 1 s.
CMachine::CMachine(const tagConverterInfo& info, CConverterFile* pFile,
                   const tagMachineSetup& setup)
    : m_model(info.strMachineType), m_secondName(info.strSecondName),
      m_linkKind(info.nLinkType == 1 ? kLinkEthernet : kLinkSerial),
      m_devAddr(DeviceAddressOf(info)), m_pFile(pFile), m_pTarget(setup.pTarget),
      m_data(CModelRegistry::Instance().Find(info.strMachineType, "")),
      m_record(CModelRegistry::Instance().MachineListRecord(info.strMachineType)),
      m_connectedText(Text(setup.pLan, "IDS_CMachine_str8", "Connected at %02d:%02d:%02d")),
      m_lostText(Text(setup.pLan, "IDS_CMachine_str7", "Disconnected at %02d:%02d:%02d")),
      m_modelDependentText(Text(setup.pLan, "IDS_TYPE_MACHINE", "")),
      m_runningText(Text(setup.pLan, "IDS_CMachine_str62", "Running")),
      m_stoppedText(Text(setup.pLan, "IDS_CMachine_str63", "Stopped")),
      m_faultText(Text(setup.pLan, "IDS_CMachine_str64", "Fault")),
      m_positions(PositionTable(m_data.get())), m_decoder(m_data, m_linkKind, info.strMachineType),
      m_faults(m_model, m_record, m_data.get(), m_linkKind),
      m_recordClock(static_cast<uint32_t>(std::max(1, CSettingStore::Instance().SaveTime())) *
                    1000) {
    // No manager exists yet, so this only sets link kind, address and read blocks and queues
    // nothing.
    SetLink(m_linkKind, m_devAddr);
    LoadSelection();
    // A setup without threads returns here and leaves both thread objects unstarted.
    if (!setup.bStartThreads)
        return;
    if (!m_reconnectThread.Start([this] { ReconnectThread(); }, "zor-reconnect") ||
        !m_recordThread.Start([this] { StateRecordThread(); }, "zor-record"))
        ZLOG_ERROR("the threads of drive " << m_model << " could not be started");
}

CMachine::~CMachine() {
    // The stop flag and wake-ups come before the joins, so both threads see the flag and end
    // before Disconnect releases the manager.
    m_stop = true;
    m_reconnectWake.Notify();
    m_recordWake.Notify();
    m_reconnectThread.WaitForThreadFinish();
    m_recordThread.WaitForThreadFinish();
    Disconnect();
    // Values answered just before the end still reach the drive file.
    if (m_pFile != nullptr)
        SaveGroups(m_groupsToSave.exchange(0));
}

void CMachine::SetManagerProvider(IManagerProvider* provider) {
    g_provider = provider;
}

IManagerProvider& CMachine::Provider() {
    IManagerProvider* provider = g_provider.load();
    return provider ? *provider : CCommuActionProvider::Global();
}

// Maps a task's user pointer back to a machine through the provider instead of casting it
// directly.
CMachine* CMachine::Registered(void* pUser) {
    return static_cast<CMachine*>(Provider().GetMachine(pUser));
}

bool CMachine::HexNumbering() const {
    // Column 4 of the machine list set to 1 selects hex numbering.
    return m_record && m_record->values[kColHexNumbering] == 1;
}

// ---- link -------------------------------------------------------------------------

bool CMachine::ConnectSerial(const tagSerialInfo& info) {
    CCommuManage* held = m_pManager.load();
    // A manager already open on the same serial settings is kept: the drive's tasks are set ready
    // again, and a drive not yet connected waits for its first answer as reopened.
    if (held && held->UserGetIsExist(info) == 1) {
        Modify(2, 0, TASK_STATE_READY);
        if (m_state != kMachineConnected)
            SetConnectState(kMachineReopened);
        return true;
    }
    // Otherwise the old manager and its tasks are released before a new one is requested, so no
    // task stays on the old link.
    ReleaseManager();
    return AfterConnect(Provider().GetSerialManager(info, this));
}

bool CMachine::ConnectEthernet(uint16_t nPort, uint16_t nOscilloPort) {
    CCommuManage* held = m_pManager.load();
    if (held && held->UserGetIsExist(nPort, nOscilloPort) == 1) {
        Modify(2, 0, TASK_STATE_READY);
        if (m_state != kMachineConnected)
            SetConnectState(kMachineReopened);
        return true;
    }
    ReleaseManager();
    return AfterConnect(Provider().GetEthernetUDPManager(nPort, nOscilloPort, this));
}

bool CMachine::AfterConnect(CCommuManage* manager) {
    // A refused manager leaves the drive lost and posts the open-failure notice.
    if (manager == nullptr) {
        SetConnectState(kMachineLost);
        Post(WM_MACHINE_NOTICE, kNoticeOpenFailed);
        return false;
    }
    m_pManager = manager;
    {
        std::lock_guard lock(m_linkHealthMutex);
        m_linkCounters = manager->UserGetCounters(m_devAddr);
        m_linkCapture = manager->UserGetFrameCapture();
    }
    // The time-out count restarts with every new manager.
    m_timeOuts = 0;
    // Waiting for the first good answer, which is kept (a lost drive's is not).
    if (m_state != kMachineConnected)
        SetConnectState(kMachineReopened);
    m_reconnectWake.Notify(); // a drive not answering yet is probed from now on
    m_decoder.ClearReadFlags();
    if (m_model == "RTA180" || m_model == "MQL310")
        m_modelValue = m_linkKind == kLinkEthernet ? 122 : 127;
    // Ethernet drives get a cyclic write of 1 to the keep-alive register every 120 s with a 200 ms
    // time-out. Serial drives get a cyclic read of register 0 every 180 s with a 300 ms time-out.
    // Both use three attempts.
    if (m_linkKind == kLinkEthernet) {
        const uint32_t reg = m_model == "VX7100" ? kKeepAliveRegisterVx7100 : kKeepAliveRegister;
        const uint16_t one = 1;
        AddTask(TASK_TYPE_CYCLE, kLinkCheckKey + reg, FUNC_WRITE_REGISTER, reg, 1,
                kKeepAlivePeriodMs, &SFunCallback_LinkCheck, &one, kKeepAliveTimeOutMs,
                kLinkCheckAttempts);
    } else {
        AddTask(TASK_TYPE_CYCLE, kLinkCheckKey, FUNC_READ_REGISTERS, 0, 1, kLinkCheckPeriodMs,
                &SFunCallback_LinkCheck, nullptr, kLinkCheckTimeOutMs, kLinkCheckAttempts);
    }
    // These need m_pManager, which is set above; AddTask queues nothing without it.
    SetUpPolling();
    SetUpModelReads();
    QueueFaultWatch();
    QueueStartUpRead();
    QueueModelCheck();
    return true;
}

void CMachine::QueueModelCheck() {
    {
        std::lock_guard lock(m_modelMutex);
        m_modelChecked = false;
        m_mismatch.reset();
    }
    // Models whose code column is not positive are never checked, so ModelMismatch stays empty.
    if (m_record == nullptr || m_record->values[kColModelCode] <= 0)
        return;
    // The registers the drive search identifies a drive by.
    const uint32_t linkRegister =
        m_linkKind == kLinkEthernet ? kEthernetModelRegister : kSerialModelRegister;
    // Each register is read once as one word, keyed by kIdentityKeyBase plus its address, so the
    // two answers can be told apart.
    for (uint32_t reg : {kModelRegister, linkRegister})
        AddTask(TASK_TYPE_ONCE, kIdentityKeyBase + reg, FUNC_READ_REGISTERS, reg, 1, 0,
                &SFunCallback_Identity);
}

std::optional<tagModelMismatch> CMachine::ModelMismatch() const {
    std::lock_guard lock(m_modelMutex);
    return m_mismatch;
}

std::shared_ptr<CLinkCounters> CMachine::LinkCounters() const {
    std::lock_guard lock(m_linkHealthMutex);
    return m_linkCounters;
}

std::shared_ptr<CFrameCapture> CMachine::LinkCapture() const {
    std::lock_guard lock(m_linkHealthMutex);
    return m_linkCapture;
}

bool CMachine::ReleaseManager() {
    // exchange lets only one caller get the manager, so removal and release happen once; a second
    // call returns false.
    CCommuManage* manager = m_pManager.exchange(nullptr);
    if (manager == nullptr)
        return false;
    // Taking the manager's lock here also waits for a callback of ours in progress;
    // tasks marked for removal get no further callbacks, also on a shared manager.
    const tagUserAction action{2, 0, 0, m_devAddr, 0, 0};
    manager->UserModifyTask(action, TASK_STATE_REMOVE);
    Provider().RemoveManager(manager, this);
    m_oscilloRelay.Stop();
    // What the transfer still waited for will not come: its progress ends now, not
    // after the progress dialog's time-out.
    if (TransferUnderWay())
        StopTransfer();
    // Split and single writes awaiting an answer are dropped, because the old link will not answer
    // them.
    std::lock_guard lock(m_pendingMutex);
    m_splitWrites.clear();
    m_pendingWrite.bPending = false;
    return true;
}

bool CMachine::Reconnect(const tagConverterInfo& info) {
    const int linkKind = info.nLinkType == 1 ? kLinkEthernet : kLinkSerial;
    const uint32_t address = DeviceAddressOf(info);
    // Only a change of link kind or address drops the old link first. The same address goes on to
    // the connect, which keeps a manager with matching settings.
    if (linkKind != m_linkKind || address != m_devAddr) {
        // The tasks of the old address go with the old link.
        Disconnect();
        SetLink(linkKind, address);
    }
    if (linkKind == kLinkEthernet)
        return ConnectEthernet(static_cast<uint16_t>(info.nEthernetPort1),
                               static_cast<uint16_t>(info.nEthernetPort2));
    return ConnectSerial(
        {info.nSerialPort, info.nBaudRate, info.nDataBits, info.nStopBits, info.cParity});
}

void CMachine::SetLink(int linkKind, uint32_t address) {
    m_linkKind = linkKind;
    m_devAddr = address;
    m_decoder.SetLinkKind(linkKind);
    m_faults.SetLinkKind(linkKind);
    m_readBlocks.clear();
    // Without model data there are no read blocks, so ReadAllParameters queues nothing.
    if (m_data)
        m_readBlocks = CPollPlan::ReadBlocks(*m_data, linkKind, ModelHiddenGroup());
}

int CMachine::ModelHiddenGroup() const {
    // -1 when there is no machine-list record.
    return m_record ? m_record->values[kColHiddenGroup] : -1;
}

void CMachine::Disconnect() {
    // Only a call that actually released a manager changes state, and a drive already lost gets no
    // released notice.
    if (!ReleaseManager())
        return;
    if (m_state != kMachineLost)
        Post(WM_MACHINE_NOTICE, kNoticeReleased);
    SetConnectState(kMachineLost);
    m_decoder.ClearReadFlags();
}

void CMachine::SetUpPolling() {
    if (!m_data || !m_data->status)
        return;
    // Runs with period 0 are not queued here.
    for (const tagPollRun& run : CPollPlan::RunParameterRuns(*m_data->status, m_linkKind))
        if (run.nPeriod > 0)
            AddTask(TASK_TYPE_CYCLE_SORTED, run.nKey, FUNC_READ_REGISTERS, run.nRegister,
                    run.nCount, run.nPeriod, &SFunCallback_Answer);
}

void CMachine::SetUpModelReads() {
    if (!m_data)
        return;
    // RTA150A is left out. Each parameter is read every second, and only when the model has it and
    // it has an address on this link.
    if (m_linkKind == kLinkEthernet && m_model != "RTA150A") {
        // P00.07 and P02.05 are followed on Ethernet drives.
        for (const auto& [group, number] : {std::pair{0, 7}, std::pair{2, 5}}) {
            const int position = CPollPlan::Position(*m_data, group, number);
            const int32_t reg = m_data->ParameterAddress(group, position, m_linkKind);
            if (position >= 0 && reg >= 0)
                ReadRegisters(static_cast<uint32_t>(reg), kFixedCodesPeriodMs, 1);
        }
    }
    QueueRefreshReads();
    if (m_model == "VX7100") {
        // VX7100 unit registers are read once, in blocks of 100 words on Ethernet or 16 on serial.
        // Each block holds its first register in the high 16 bits and its count in the low 16.
        const uint32_t size = m_linkKind == kLinkEthernet ? 100 : 16;
        for (uint32_t block :
             CPollPlan::SplitRange(CMachineDecoder::kUnitFirst, CMachineDecoder::kUnitLast, size))
            ReadRegisters(block >> 16, 0, block & 0xFFFF);
        ReadRegisters(CMachineDecoder::kPresenceFirst, 0, CMachineDecoder::kPresenceWords);
        ReadRegisters(1, 0, 1);
    }
}

void CMachine::QueueRefreshReads() {
    // Only an RTA180 on Ethernet with a manager refreshes its parameter blocks; every other case
    // returns before touching any task.
    if (m_model != "RTA180" || m_linkKind != kLinkEthernet || m_pManager.load() == nullptr)
        return;
    const int32_t funcodeTime = CSettingStore::Instance().FuncodeTime();
    const bool on = m_refresh && funcodeTime > 0;
    // Periods of 5 to 60 s; the manager changes a period by a 16-bit value.
    const auto period = static_cast<uint16_t>(std::clamp(funcodeTime, 1, 65) * 1000);
    CCommuManage* manager = m_pManager.load();
    for (uint32_t block : m_readBlocks) {
        const uint32_t reg = block >> 16;
        const uint32_t count = block & 0xFFFF;
        const uint32_t key = MachineTaskKey(TASK_TYPE_CYCLE_SORTED, count, reg);
        // With refresh off, each block's cyclic read is removed by the same key it was queued
        // under.
        if (!on) {
            Modify(3, 0, TASK_STATE_REMOVE, key);
            continue;
        }
        // Every block, as at the connect (where no code is read yet). Asking again
        // re-arms a queued read, which keeps its old period until told.
        ReadRegisters(reg, period, count);
        manager->UserModifyTask(tagUserAction{3, 0, 1, m_devAddr, key, 0}, period);
    }
}

void CMachine::SetRefresh(bool refresh) {
    // exchange makes a call that repeats the current value queue nothing.
    if (m_refresh.exchange(refresh) != refresh)
        QueueRefreshReads();
}

void CMachine::ApplySettings() {
    SetRecordInterval(static_cast<uint32_t>(std::max(1, CSettingStore::Instance().SaveTime())) *
                      1000);
    QueueRefreshReads();
}

void CMachine::SetRecordInterval(uint32_t intervalMs) {
    // An interval of 0 is raised to 1 ms.
    m_recordClock.SetInterval(std::max<uint32_t>(1, intervalMs));
    m_recordWake.Notify(); // a record may be due sooner
}

void CMachine::QueueStartUpRead() {
    if (!m_record)
        return;
    // Column 1 holds the start-up register on Ethernet and column 2 on serial; a negative value
    // means none is read.
    const int32_t reg =
        m_record->values[m_linkKind == kLinkEthernet ? kColStartUpEthernet : kColStartUpSerial];
    if (reg >= 0)
        ReadRegisters(static_cast<uint32_t>(reg), 0, 1);
}

void CMachine::QueueFaultWatch() {
    const int32_t reg = m_faults.FaultRegister();
    // Reads every word of the fault register each second; a model without one (-1) is not polled.
    if (reg >= 0)
        ReadRegisters(static_cast<uint32_t>(reg), kFaultWatchPeriodMs, m_faults.FaultWordCount());
}

// ---- tasks ------------------------------------------------------------------------

bool CMachine::AddTask(enTaskType queue, uint32_t key, uint8_t func, uint32_t reg, uint32_t count,
                       uint32_t period, PFN_TASK_CALLBACK callback, const uint16_t* values,
                       uint16_t timeOut, uint8_t retry, uint32_t extra) {
    CCommuManage* manager = m_pManager.load();
    // A count above kTaskDataWords is refused before anything is copied, so copy_n stays inside
    // wData.
    if (manager == nullptr || count > kTaskDataWords)
        return false;
    const CSettingStore& settings = CSettingStore::Instance();
    const bool udp = m_linkKind == kLinkEthernet;
    // The manager refuses a task without time-out or attempts; a setting of 0 counts as 1.
    const int32_t settingTimeOut = udp ? settings.EthTimeOut() : settings.ComTimeOut();
    const int32_t settingRetry = udp ? settings.EthRetry() : settings.ComRetry();
    tagTaskItem task{};
    task.enType = queue;
    task.enState = TASK_STATE_READY;
    task.nKey = key;
    task.nCycleTime = period;
    // A caller's 0 takes the setting, clamped to range: a ComTimeOut of 0 becomes 1 and 70000
    // becomes 65535.
    task.wTimeOut = timeOut ? timeOut : static_cast<uint16_t>(std::clamp(settingTimeOut, 1, 65535));
    task.byRetry = retry ? retry : static_cast<uint8_t>(std::clamp(settingRetry, 1, 255));
    task.pfnCallBack = callback;
    task.pUser = this;
    task.nDevAddr = m_devAddr;
    task.byFunCode = func;
    task.nRegAddr = reg;
    task.nCount = count;
    task.nExtra = extra;
    if (values)
        std::copy_n(values, count, task.wData);
    return manager->UserAddTask(task);
}

void CMachine::Modify(int mode, int queue, uint16_t value, uint32_t keyFrom, uint32_t keyTo) {
    CCommuManage* manager = m_pManager.load();
    if (manager)
        manager->UserModifyTask(tagUserAction{mode, queue, 0, m_devAddr, keyFrom, keyTo}, value);
}

bool CMachine::ReadRegisters(uint32_t reg, uint32_t period, uint32_t count) {
    // A count of 0 succeeds without queuing a task.
    if (count == 0)
        return true;
    if (count > kMaxReadCount || reg > 0xFFFF)
        return false;
    // Period 0 gives a single read and any other period a sorted cyclic read. The key comes from
    // queue, count and register, so repeating a block repeats its key.
    const enTaskType queue = period == 0 ? TASK_TYPE_ONCE : TASK_TYPE_CYCLE_SORTED;
    return AddTask(queue, MachineTaskKey(queue, count, reg), FUNC_READ_REGISTERS, reg, count,
                   period, &SFunCallback_Answer);
}

bool CMachine::WriteParameter(uint32_t reg, uint16_t value) {
    if (reg > 0xFFFF || m_pManager.load() == nullptr)
        return false;
    const int slot = m_decoder.SlotOfRegister(reg);
    {
        std::lock_guard lock(m_pendingMutex);
        // The old slot value is kept with the register, and the write only counts as pending when
        // the register has a decoder slot. The slot then shows the new value at once, before any
        // answer.
        m_pendingWrite = {reg, m_decoder.SlotValue(slot), slot >= 0};
    }
    m_decoder.SetSlotValue(slot, value);
    return AddTask(TASK_TYPE_ONCE_FIRST, MachineTaskKey(0, 1, reg), FUNC_WRITE_REGISTER, reg, 1, 0,
                   &SFunCallback_Answer, &value);
}

bool CMachine::WriteRegisters(uint32_t reg, uint32_t count, const uint16_t* values,
                              uint8_t byFunCode) {
    // The end check refuses a range past 0xFFFF, e.g. register 0xFFF0 with 32 words.
    if (values == nullptr || count == 0 || count > kTaskDataWords || reg + count - 1 > 0xFFFF)
        return false;
    // A single register is written by function 6 on either link.
    const uint32_t part = byFunCode == FUNC_WRITE_REGISTER ? 1
                          : m_linkKind == kLinkEthernet    ? kUdpTaskWords
                                                           : kSerialTaskWords;
    // Example: 40 words to a serial drive with a multi-register function go as parts of 16, 16 and
    // 8.
    if (count <= part)
        return AddTask(TASK_TYPE_ONCE_FIRST, MachineTaskKey(0, 1, reg), byFunCode, reg, count, 0,
                       &SFunCallback_WriteDone, values);
    return WriteSplit(reg, count, values, byFunCode, part);
}

bool CMachine::WriteSplit(uint32_t reg, uint32_t count, const uint16_t* values, uint8_t func,
                          uint32_t part) {
    if (m_pManager.load() == nullptr)
        return false;
    // The parts are keyed with their own counts, so that a one-register write to the
    // same address is not merged into a part still queued.
    const auto partKey = [&](uint32_t done) {
        return MachineTaskKey(0, std::min(part, count - done), reg + done);
    };
    tagSplitWrite split{reg, {}};
    for (uint32_t done = 0; done < count; done += part)
        split.keys.push_back(partKey(done));
    {
        // Listed first: the first part may be answered before the last is queued.
        std::lock_guard lock(m_pendingMutex);
        // A newer split write from the same first register replaces the entry of the older one.
        std::erase_if(m_splitWrites, [&](const tagSplitWrite& w) { return w.nFirst == reg; });
        m_splitWrites.push_back(split);
    }
    for (uint32_t done = 0; done < count; done += part) {
        // Each part carries kSplitWriteFlag with the first register in its extra field, tying its
        // answer to the entry listed above.
        if (AddTask(TASK_TYPE_ONCE_FIRST, partKey(done), func, reg + done,
                    std::min(part, count - done), 0, &SFunCallback_WriteDone, values + done, 0, 0,
                    kSplitWriteFlag | reg))
            continue;
        // Nothing of it is reported: the caller learns of the failure here.
        for (uint32_t key : split.keys)
            Modify(3, 0, TASK_STATE_REMOVE, key);
        std::lock_guard lock(m_pendingMutex);
        std::erase_if(m_splitWrites, [&](const tagSplitWrite& w) { return w.nFirst == reg; });
        return false;
    }
    return true;
}

bool CMachine::ReadAllParameters() {
    if (m_pManager.load() == nullptr)
        return false;
    bool queued = false;
    // Success means at least one block was queued.
    for (uint32_t block : m_readBlocks)
        queued |= QueueTransfer(FUNC_READ_REGISTERS, block >> 16, block & 0xFFFF, nullptr);
    return queued;
}

bool CMachine::WriteParameterList(const std::vector<tagDownloadItem>& items) {
    if (m_pManager.load() == nullptr || !m_data)
        return false;
    // Ethernet downloads use the UDP several-register function and serial downloads
    // single-register writes.
    const uint8_t func = m_linkKind == kLinkEthernet ? FUNC_WRITE_SEVERAL_UDP : FUNC_WRITE_REGISTER;
    bool queued = false;
    for (const tagDownloadWrite& write : CPollPlan::DownloadWrites(*m_data, m_linkKind, items))
        queued |= QueueTransfer(func, write.nRegister, static_cast<uint32_t>(write.values.size()),
                                write.values.data());
    return queued;
}

bool CMachine::QueueTransfer(uint8_t func, uint32_t reg, uint32_t count, const uint16_t* values) {
    // Listed before it is queued, since the answer may come before UserAddTask returns;
    // the log's lock is never held while the manager's lock is taken.
    m_transfers.Add(reg, count, BlockParameters(reg, count, values));
    if (AddTask(func == FUNC_READ_REGISTERS ? TASK_TYPE_ONCE : TASK_TYPE_ONCE_FIRST,
                TransferKey(count, reg), func, reg, count, 0, &SFunCallback_Upload, values,
                kTransferTimeOutMs, kTransferAttempts))
        return true;
    // A refused block is taken off the log again, so the transfer does not wait for its answer.
    if (m_transfers.Take(reg, count))
        m_transfers.Forget(count);
    // The last block of a transfer refused: its answered blocks are saved now.
    if (!TransferUnderWay() && m_groupsToSave != 0)
        m_recordWake.Notify();
    return false;
}

bool CMachine::KeepOscilloAlive() {
    // A 100 ms cyclic announcement with count 0, no callback, a 10 ms time-out and one attempt.
    return AddTask(TASK_TYPE_CYCLE, kOscilloAliveKey, FUNC_ANNOUNCE_UDP, 0, 0,
                   kOscilloAlivePeriodMs, nullptr, nullptr, kOscilloAliveTimeOutMs, 1);
}

bool CMachine::StopOscilloAlive() {
    // On a serial line the key is the link check's, and there is no keep-alive to end.
    if (m_pManager.load() == nullptr || m_linkKind != kLinkEthernet)
        return false;
    // The UDP manager keys every announcement 0 (its answer carries no key); a manager
    // that keeps the key finds it under its own. No other task of the object has either.
    Modify(3, 0, TASK_STATE_REMOVE, kAnnounceKeyOnLink);
    Modify(3, 0, TASK_STATE_REMOVE, kOscilloAliveKey);
    return true;
}

bool CMachine::StopOscilloPolling() {
    m_oscilloRelay.Stop();
    if (m_pManager.load() == nullptr)
        return false;
    // The key range covers every key StartOscilloPolling can hand out.
    Modify(4, 0, TASK_STATE_REMOVE, kOscilloPollKeyBase, kOscilloPollKeyBase + 0xFFFF);
    return true;
}

bool CMachine::StartOscilloPolling(const std::vector<uint32_t>& registers, OscilloSink sink) {
    if (m_pManager.load() == nullptr || !m_oscilloRelay.Start(std::move(sink)))
        return false;
    // Registers are sorted and deduplicated, then grouped into runs. Example: 10, 12 and 30 give
    // one read of 10 to 12 (count 3) and one of 30, each every 90 ms under consecutive keys.
    std::vector<uint32_t> sorted(registers);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const uint16_t timeOut =
        static_cast<uint16_t>(std::clamp(CSettingStore::Instance().ComTimeOut(), 1, 65535));
    uint32_t key = kOscilloPollKeyBase;
    bool queued = !sorted.empty();
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] - sorted[i] < kOscilloBlock)
            ++j;
        const uint32_t count = sorted[j] - sorted[i] + 1;
        // Any refused run makes the result false, but the later runs are still queued.
        queued &= AddTask(TASK_TYPE_CYCLE_SORTED, key++, FUNC_READ_REGISTERS, sorted[i], count,
                          kOscilloPollPeriodMs, &SFunCallback_Answer, nullptr, timeOut,
                          kOscilloPollAttempts);
        i = j + 1;
    }
    return queued;
}

// ---- state ------------------------------------------------------------------------

void CMachine::SetConnectState(int32_t state) {
    // exchange makes a repeated state a no-op: no new text, no message and no wake-up.
    if (m_state.exchange(state) == state)
        return;
    const tagLocalTime now = CLocalClock::Now();
    {
        std::lock_guard lock(m_textMutex);
        m_stateText =
            CValueText::TimeText(state == kMachineConnected ? m_connectedText : m_lostText,
                                 now.nHour, now.nMinute, now.nSecond);
    }
    Post(WM_MACHINE_LINK_STATE, state);
    if (state == kMachineConnected)
        Post(WM_MACHINE_NOTICE, kNoticeLinkUp);
    // Both threads are woken, so each reacts to the new state without waiting out its period.
    m_recordWake.Notify();
    m_reconnectWake.Notify();
}

std::string CMachine::DriveStateText() const {
    const uint16_t word = m_decoder.StatusWord();
    // An unknown status word gives an empty text.
    if (word == CMachineDecoder::kUnknown)
        return "";
    if (word & kStateFaultBit)
        return m_faultText;
    return (word & kStateRunningBit) ? m_runningText : m_stoppedText;
}

std::string CMachine::GetStateText() const {
    std::lock_guard lock(m_textMutex);
    return m_stateText;
}

void CMachine::LoseLink() {
    // Cyclic sorted tasks are only suspended, so a later connect on the same manager can set them
    // ready again.
    Modify(1, TASK_TYPE_CYCLE_SORTED, TASK_STATE_SUSPENDED);
    SetConnectState(kMachineLost);
}

void CMachine::Post(uint32_t message, intptr_t argument) const {
    // This object's address is the message's first argument, so the target can tell drives apart.
    if (m_pTarget)
        m_pTarget->PostMessage(message, reinterpret_cast<uintptr_t>(this), argument);
}

std::vector<uint32_t> CMachine::ReadBlocks() const {
    return m_readBlocks;
}

size_t CMachine::PendingCount() const {
    return m_transfers.PendingBlocks();
}

std::vector<int16_t> CMachine::PositionTable(const CModelData* data) {
    std::vector<int16_t> positions(CMachineDecoder::kSlots, -1);
    // Each group is walked backwards, so when a number appears twice the earlier position is
    // written last and wins. Numbers outside the table stay -1.
    for (int group = 0; data != nullptr && group < CMachineDecoder::kGroups; ++group) {
        // The first parameter of a number counts, as a search of the group finds it.
        for (int position = data->ParameterCount(group) - 1; position >= 0; --position) {
            const int number = data->Parameter(group, position)->nNumber;
            if (number >= 0 && number < CMachineDecoder::kSlotsPerGroup)
                positions[static_cast<size_t>(group * CMachineDecoder::kSlotsPerGroup + number)] =
                    static_cast<int16_t>(position);
        }
    }
    return positions;
}

int CMachine::ParameterPosition(int group, int number) const {
    if (!m_data)
        return -1;
    // A group or number outside the table is looked up by searching the model data.
    if (group < 0 || group >= CMachineDecoder::kGroups || number < 0 ||
        number >= CMachineDecoder::kSlotsPerGroup)
        return CPollPlan::Position(*m_data, group, number);
    return m_positions[static_cast<size_t>(group * CMachineDecoder::kSlotsPerGroup + number)];
}

std::string CMachine::ParameterText(int group, int number, uint16_t value) const {
    const int position = ParameterPosition(group, number);
    const tagParameter* parameter = position < 0 ? nullptr : m_data->Parameter(group, position);
    // A parameter that is not found is shown as the raw value with scale 1.
    if (parameter == nullptr)
        return CValueText::Scaled(1, value, HexNumbering());
    return CValueText::Parameter(*parameter, value, HexNumbering(), m_modelDependentText);
}

std::string CMachine::StatusText(int entry) const {
    if (!m_data || !m_data->status || entry < 0 ||
        static_cast<size_t>(entry) >= m_data->status->entries.size())
        return "";
    return CValueText::Status(m_data->status->entries[static_cast<size_t>(entry)],
                              m_decoder.MonitoredValue(entry), HexNumbering());
}

std::string CMachine::StatusText(int entry, const tagMachineReadings& readings) const {
    // Unlike the overload above, the value comes from the snapshot, and an entry beyond the
    // snapshot's values gives an empty text.
    if (!m_data || !m_data->status || entry < 0 ||
        static_cast<size_t>(entry) >= m_data->status->entries.size() ||
        static_cast<size_t>(entry) >= readings.monitored.size())
        return "";
    const auto index = static_cast<size_t>(entry);
    return CValueText::Status(m_data->status->entries[index], readings.monitored[index],
                              HexNumbering());
}

tagMachineReadings CMachine::Readings() const {
    tagMachineReadings readings;
    std::lock_guard lock(m_readingsMutex);
    // The decoder values, pending fault and connect state are all gathered while m_readingsMutex
    // is held.
    m_decoder.CopyReadings(readings);
    readings.nPendingFault = m_faults.PendingFault();
    readings.nConnectState = m_state.load();
    return readings;
}
