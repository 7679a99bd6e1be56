#pragma once

#include "CommuDefine.h"
#include "FaultWatch.h"
#include "FileBaseDefine.h"
#include "MachineDecoder.h"
#include "OscilloRelay.h"
#include "PollPlan.h"
#include "ReconnectPolicy.h"
#include "RecordClock.h"
#include "ThreadHandle.h"
#include "TransferLog.h"
#include "WakeSignal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CCommuManage;
class CFrameCapture;
class CLinkCounters;
class CConverterFile;
class CKSLanHandle;
class CModelData;
class IManagerProvider;
class IMessageTarget;
struct tagMachineListRecord;

// The model code the machine list gives the drive record's model, and the one the
// drive answered in its identification registers.
struct tagModelMismatch {
    uint16_t wExpected = 0;
    uint16_t wReceived = 0;
};

// How a machine object is set up besides its drive record.
struct tagMachineSetup {
    IMessageTarget* pTarget = nullptr;  // the main frame; nothing is posted when null
    const CKSLanHandle* pLan = nullptr; // texts of the connection states and values
    bool bStartThreads = true;          // tests run the threads' passes by hand
};

// The program's object for one drive of the open project: owns the drive's share of a
// link manager, turns the views' wishes into tasks, decodes the answers into its tables,
// keeps the connection state, probes a lost drive and records state snapshots into the
// drive file. Reports only through posted messages (MachineDefine.h).
//
// Threads: operations run on the user-interface thread; the task callbacks on the
// manager's worker; the reconnect and state record threads are the object's own.
class CMachine {
public:
    // The drive file may be null (no records then); its owner keeps it alive longer.
    CMachine(const tagConverterInfo& info, CConverterFile* pFile, const tagMachineSetup& setup);
    // Ends both threads first, then disconnects.
    ~CMachine();
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    // Where every machine object gets its managers; nullptr restores g_CommuAction.
    static void SetManagerProvider(IManagerProvider* provider);

    bool ConnectSerial(const tagSerialInfo& info);
    bool ConnectEthernet(uint16_t nPort, uint16_t nOscilloPort);
    void Disconnect();
    // Takes the link part of a changed drive record (link kind, addresses, line settings,
    // ports) and connects with it: unchanged settings only resume the tasks, otherwise
    // the old manager is released first. What the connect gave.
    bool Reconnect(const tagConverterInfo& info);

    // Period 0 reads once (queue 1), otherwise cyclically (queue 3). Count 0 succeeds
    // and queues nothing; more than 255 registers, or no link, gives false.
    bool ReadRegisters(uint32_t reg, uint32_t period, uint32_t count);
    bool WriteParameter(uint32_t reg, uint16_t value);
    // A write whose completion is posted as 0x446 (and 0x50A when it failed). More
    // words than one task of the link carries (100 on Ethernet, 16 on a serial line; the
    // oscilloscope's configuration block has 128) go in consecutive writes, in order,
    // completed together: one 0x446 with the first register, after the last part or the
    // first refused one (whose later parts are then not sent).
    bool WriteRegisters(uint32_t reg, uint32_t count, const uint16_t* values, uint8_t byFunCode);
    // The full parameter upload, block by block (0x507 per block with the number of
    // parameters it handled, 0x505 on a time-out).
    bool ReadAllParameters();
    bool WriteParameterList(const std::vector<tagDownloadItem>& items);
    bool KeepOscilloAlive();
    // Ends the keep-alive of the oscilloscope stream; false without a link.
    bool StopOscilloAlive();
    // Cyclic reads of the channel registers, at most 16 registers per task. The words go
    // to the sink on a thread of its own, never inside the manager's or the object's
    // locks, in the order the answers came.
    using OscilloSink = COscilloRelay::Sink;
    bool StartOscilloPolling(const std::vector<uint32_t>& registers, OscilloSink sink);
    // Removes the polling reads and ends the sink's thread (no call of the sink after
    // it returns, unless called from the sink itself); false without a link.
    bool StopOscilloPolling();

    // ---- parameter views ----
    // One-shot reads of every code of a group (0x500 per answered block); false without
    // a link or when the group has no code on the link.
    bool ReadGroup(int group);
    // The groups (bit g for group g) whose codes lie in a register range, such as the
    // range a 0x500 names, so a grid knows whether its group got new values.
    uint32_t GroupsOfRange(uint32_t reg, uint32_t count) const;
    // The address of a code on the drive's link, -1 when the model has none.
    int32_t CodeRegister(int group, int number) const;
    // WriteParameter to the code's address on the drive's link.
    bool WriteCode(int group, int number, uint16_t value);
    // The group the parameter views leave out, -1 when none or while the extended mode
    // (process-wide, set by the main frame) is on.
    int HiddenGroup() const;
    static void SetExtendedMode(bool on);
    static bool ExtendedMode();
    // The drive password parameter as group * 256 + number (machine list column 6:
    // P29.00 on VX7100, else P07.00).
    int PasswordCode() const;
    // The selection view's parameters, kept as the drive file's marks (value 0 holds
    // group * 65536 + number). True when the selection changed and its mark was stored.
    bool SetSelected(int group, int number, bool selected);
    bool IsSelected(int group, int number) const;
    // group * 65536 + number of every selected parameter, ascending.
    std::vector<int32_t> SelectedCodes() const;
    // The modification history: adds a record, first dropping the oldest ones so that at
    // most kMaxModifyRecords are kept; the records oldest first.
    static constexpr int kMaxModifyRecords = 100;
    bool AddModifyRecord(const tagValueInfo& record);
    std::vector<tagValueInfo> ModifyRecords() const;
    // The records of a day file (CConverterFile::DAY_*) from index first on, copied
    // while the object's threads may add to it; false when the file cannot be read.
    bool RecordsOfDay(int type, int month, int day, std::vector<tagValueInfo>& records,
                      int first = 0) const;
    // The number of records of a day file, -1 when it cannot be read.
    int RecordCountOfDay(int type, int month, int day) const;

    // ---- upload and download ----
    // The parameters an upload reads (the progress total).
    uint32_t ParameterCount() const;
    // The parameters of the transfer blocks queued since the transfer state was cleared.
    uint32_t TransferTotal() const { return m_transfers.Total(); }
    // One entry per parameter answered or given up since the state was cleared.
    // The texts of the values are made here, not while the transfer runs.
    std::vector<tagTransferResult> TransferResults() const;
    size_t TransferFailures() const { return m_transfers.FailedCount(); }
    // Drops the results and whatever of the transfer is still queued.
    void ClearTransfer();
    // Writes the values held as a parameter data file (.dat) of the drive's model, the
    // hidden group left out as the upload leaves it; the container's error otherwise.
    enErrorMessage SaveParameterFile(const std::string& path) const;
    // Function codes not read yet are read cyclically (RTA180 on Ethernet, period
    // FUNCODE-TIME) while set; a running link takes the change at once.
    void SetRefresh(bool refresh);
    // Takes the settings that may have changed while the object runs (the settings
    // dialog's OK): the record interval from SAVE-TIME, and the function-code refresh
    // from FUNCODE-TIME, whose queued reads are dropped and queued with the new period.
    void ApplySettings();
    // Milliseconds between state records (at least 1).
    void SetRecordInterval(uint32_t intervalMs);
    uint32_t RecordInterval() const { return m_recordClock.Interval(); }
    // The views' first loading of the groups is under way.
    void SetFirstLoad(bool firstLoad) { m_firstLoad = firstLoad; }

    int32_t GetConnectState() const { return m_state.load(); }
    CCommuManage* Manager() const { return m_pManager.load(); }
    // The link health of this drive and the frame capture of its link, from the link it
    // had last (they stay readable after the link goes); null before the first link.
    std::shared_ptr<CLinkCounters> LinkCounters() const;
    std::shared_ptr<CFrameCapture> LinkCapture() const;
    // Probes of a lost drive since creation, and the reconnect passes that found the
    // drive not connected with reconnecting on (whether or not they probed).
    int ReconnectAttempts() const { return m_attempts.load(); }
    int ReconnectChecks() const { return m_checks.load(); }
    std::string GetStateText() const;
    uint32_t DeviceAddress() const { return m_devAddr; }
    int LinkKind() const { return m_linkKind; }
    const std::string& ModelName() const { return m_model; }
    // The drive record's second name (the sub-type the oscilloscope channels carry).
    const std::string& SecondName() const { return m_secondName; }
    bool HexNumbering() const;
    uint16_t ModelValue() const { return m_modelValue.load(); }
    const CMachineDecoder& Data() const { return m_decoder; }
    // The device tables of the drive's model; null when the model is not known.
    const std::shared_ptr<const CModelData>& ModelData() const { return m_data; }
    int32_t PendingFault() const { return m_faults.PendingFault(); }
    // The monitored values, state word, fault, unit and presence words, the pending fault
    // and the connection state as one set: a fault's words and its pending code are
    // changed together, under the lock this copy takes.
    tagMachineReadings Readings() const;
    // Set once an identification register read at connect named another model than the
    // drive record's (posted as 0x50A with (received << 16) + 0xFD00); the drive stays
    // usable. Empty while they agree, while nothing was read, for a model without a
    // code of its own, and after the next connect until the drive answers again.
    std::optional<tagModelMismatch> ModelMismatch() const;
    std::vector<uint32_t> ReadBlocks() const;
    size_t PendingCount() const;

    // Value texts of the parameter and status views.
    std::string ParameterText(int group, int number, uint16_t value) const;
    std::string StatusText(int entry) const;
    // The same text from a set of readings.
    std::string StatusText(int entry, const tagMachineReadings& readings) const;

    // Text of the drive's state word (running, stopped, fault), "" while not read.
    std::string DriveStateText() const;

    // One pass of the reconnect thread and of the state record thread (true when a
    // record was written), and the record thread's saving of changed parameter groups
    // into the drive file (true when they were saved): once when an upload or download
    // ends, otherwise at most once a second, all changed groups in one write.
    bool ReconnectPass();
    bool StateRecordPass();
    bool SaveConfigPass();

    // Task callbacks (manager worker thread). pUser is the machine object; a callback for
    // one that is no longer registered does nothing.
    static void SFunCallback_Answer(void* pUser, uint32_t nKey, uint32_t nDevAddr,
                                    uint8_t byFunCode, uint32_t nRegAddr, uint32_t nCount,
                                    uint16_t* pData, uint32_t nExtra, enCommuType enType,
                                    enCommuState enState, uint8_t byResult);
    static void SFunCallback_LinkCheck(void* pUser, uint32_t nKey, uint32_t nDevAddr,
                                       uint8_t byFunCode, uint32_t nRegAddr, uint32_t nCount,
                                       uint16_t* pData, uint32_t nExtra, enCommuType enType,
                                       enCommuState enState, uint8_t byResult);
    static void SFunCallback_Upload(void* pUser, uint32_t nKey, uint32_t nDevAddr,
                                    uint8_t byFunCode, uint32_t nRegAddr, uint32_t nCount,
                                    uint16_t* pData, uint32_t nExtra, enCommuType enType,
                                    enCommuState enState, uint8_t byResult);
    static void SFunCallback_Identity(void* pUser, uint32_t nKey, uint32_t nDevAddr,
                                      uint8_t byFunCode, uint32_t nRegAddr, uint32_t nCount,
                                      uint16_t* pData, uint32_t nExtra, enCommuType enType,
                                      enCommuState enState, uint8_t byResult);
    static void SFunCallback_WriteDone(void* pUser, uint32_t nKey, uint32_t nDevAddr,
                                       uint8_t byFunCode, uint32_t nRegAddr, uint32_t nCount,
                                       uint16_t* pData, uint32_t nExtra, enCommuType enType,
                                       enCommuState enState, uint8_t byResult);

private:
    struct tagPendingWrite {
        uint32_t nRegister = 0;
        uint16_t wOldValue = 0;
        bool bPending = false;
    };
    // A write split into parts, listed until it is reported: its first register and the
    // keys of its parts not answered yet.
    struct tagSplitWrite {
        uint32_t nFirst;
        std::vector<uint32_t> keys;
    };

    static IManagerProvider& Provider();
    static CMachine* Registered(void* pUser);

    bool AfterConnect(CCommuManage* manager);
    // Removes this drive's tasks from the held manager and gives the manager back.
    bool ReleaseManager();
    void SetUpPolling();
    void SetUpModelReads();
    void QueueStartUpRead();
    void QueueFaultWatch();
    void QueueModelCheck();
    void QueueRefreshReads();
    bool AddTask(enTaskType queue, uint32_t key, uint8_t func, uint32_t reg, uint32_t count,
                 uint32_t period, PFN_TASK_CALLBACK callback, const uint16_t* values = nullptr,
                 uint16_t timeOut = 0, uint8_t retry = 0, uint32_t extra = 0);
    bool WriteSplit(uint32_t reg, uint32_t count, const uint16_t* values, uint8_t func,
                    uint32_t part);
    void OnWriteDone(uint32_t reg, uint32_t key, uint32_t extra, uint8_t result);
    void PostWriteDone(uint32_t reg, uint8_t result);
    void LoadSelection();
    // The machine list's hidden group of the model, whatever the extended mode.
    int ModelHiddenGroup() const;
    // The position of parameter number in its group of the model (-1 when none), from a
    // table made once instead of a search of the group for each parameter of a transfer.
    int ParameterPosition(int group, int number) const;
    static std::vector<int16_t> PositionTable(const CModelData* data);
    void Modify(int mode, int queue, uint16_t value, uint32_t keyFrom = 0, uint32_t keyTo = 0);
    void SetConnectState(int32_t state);
    void SetLink(int linkKind, uint32_t address);
    void LoseLink();
    // Back to state 0 from any state; resumes what a loss suspended. True when the drive
    // was lost.
    bool Regain();
    // A polling answer that did not come: enough of them in a row lose the drive.
    void CountTimeOut();
    void Post(uint32_t message, intptr_t argument) const;

    void OnAnswer(uint32_t key, uint8_t func, uint32_t reg, uint32_t count, const uint16_t* data,
                  uint8_t result);
    void OnAccessRefused(uint32_t reg);
    void Decode(uint32_t key, uint8_t func, uint32_t reg, uint32_t count, const uint16_t* data);
    void OnFaultRegister(uint32_t count, const uint16_t* data);
    void CompleteFault(const uint16_t* data, uint32_t count);
    void OnLinkCheck(uint8_t result);
    void OnIdentity(uint32_t count, const uint16_t* data, uint8_t result);
    void OnUpload(uint32_t reg, uint32_t count, const uint16_t* data, uint8_t result);
    bool QueueTransfer(uint8_t func, uint32_t reg, uint32_t count, const uint16_t* values);
    // The result entries of a transfer block, texts from the values to write or held.
    std::vector<tagTransferResult> BlockParameters(uint32_t reg, uint32_t count,
                                                   const uint16_t* values) const;
    void CompleteBlock(std::vector<tagTransferResult>& parameters, const uint16_t* data,
                       uint8_t result) const;
    void SetResultValue(tagTransferResult& result, std::optional<uint16_t> value) const;
    void MarkGroupsToSave(uint32_t groups);
    bool TransferUnderWay() const;
    // Ends a transfer that cannot go on: its remaining tasks go, what it still waited
    // for is listed as not answered, and 0x505 is posted.
    void StopTransfer();
    void SaveGroups(uint32_t groups);
    void CheckStatusWord();
    void AddRecord(bool (CConverterFile::*add)(const tagValueInfo&), const tagValueInfo& record);
    tagValueInfo StateSnapshot(uint32_t nowMs) const;

    void ReconnectThread();
    void StateRecordThread();
    std::chrono::milliseconds RecordWait() const;
    std::chrono::milliseconds SaveWait() const;
    std::chrono::milliseconds ReconnectWait() const;

    const std::string m_model;
    const std::string m_secondName;
    // Changed only by Reconnect, while the object holds no manager.
    std::atomic<int> m_linkKind;
    std::atomic<uint32_t> m_devAddr;
    CConverterFile* const m_pFile;
    IMessageTarget* const m_pTarget;
    const std::shared_ptr<const CModelData> m_data;
    const tagMachineListRecord* const m_record;
    std::string m_connectedText;
    std::string m_lostText;
    std::string m_modelDependentText;
    std::string m_runningText;
    std::string m_stoppedText;
    std::string m_faultText;

    std::atomic<CCommuManage*> m_pManager{nullptr};
    mutable std::mutex m_linkHealthMutex;
    std::shared_ptr<CLinkCounters> m_linkCounters;
    std::shared_ptr<CFrameCapture> m_linkCapture;
    std::atomic<int32_t> m_state{-1};
    mutable std::mutex m_textMutex;
    std::string m_stateText;

    const std::vector<int16_t> m_positions; // by decoder slot
    CMachineDecoder m_decoder;
    CFaultWatch m_faults;
    std::vector<uint32_t> m_readBlocks;
    std::atomic<uint16_t> m_modelValue{0};
    std::atomic<bool> m_refresh{false};
    std::atomic<bool> m_firstLoad{false};

    mutable std::mutex m_modelMutex; // the model check
    bool m_modelChecked = false;     // a word naming a model was read since the connect
    std::optional<tagModelMismatch> m_mismatch;

    mutable std::mutex m_pendingMutex; // pending write, split writes
    tagPendingWrite m_pendingWrite;
    std::vector<tagSplitWrite> m_splitWrites;
    CTransferLog m_transfers;
    COscilloRelay m_oscilloRelay;
    // A fault's words and its pending code change together under this lock (Readings).
    mutable std::mutex m_readingsMutex;

    mutable std::mutex m_selectionMutex; // the selection and its marks
    std::set<int32_t> m_selection;

    mutable std::mutex m_recordLock; // writes into the drive file
    // Parameter groups (bit g for group g) whose values are not in the drive file yet:
    // the record thread saves them, so that no answer waits for the disk.
    std::atomic<uint32_t> m_groupsToSave{0};
    // Saves outside a transfer come at most once a second (record thread only).
    CRecordClock m_saveClock{1000};
    std::atomic<bool> m_transferEnded{false}; // its groups are saved at once
    CRecordClock m_recordClock;
    CReconnectPolicy m_reconnect;
    std::atomic<int> m_attempts{0};
    std::atomic<int> m_checks{0};
    std::atomic<int> m_timeOuts{0}; // consecutive unanswered reads and writes

    std::atomic<bool> m_stop{false};
    CWakeSignal m_reconnectWake;
    CWakeSignal m_recordWake;
    CThreadHandle m_reconnectThread;
    CThreadHandle m_recordThread;
};
