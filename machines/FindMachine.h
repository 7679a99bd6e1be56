#pragma once

#include "CommuDefine.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CCommuManage;
class CKSLanHandle;
class IManagerProvider;

// One drive that answered a search.
struct tagFoundMachine {
    std::string strName;         // display name: "IDS_CMachine_str47" + "_%d"
    std::string strModel;        // model of the machine list; empty while unknown
    int32_t nSerialAddress = 0;  // slave address (serial link)
    uint32_t nIpAddress = 0;     // IPv4 address, host order (Ethernet link)
    std::vector<uint16_t> words; // identification words read, in arrival order
};

// The link a search runs over.
struct tagSearchLink {
    int nLinkKind = 0;      // 0 serial, 1 Ethernet
    tagSerialInfo serial{}; // serial link
    uint16_t nPort = 0;     // Ethernet: normal and oscilloscope UDP ports
    uint16_t nOscilloPort = 0;
};

// The progress display of a search. SetProgressRange, SetProgressPos, SetProgressText
// and Close may be called from the manager's worker thread; RunModal runs on the
// searching thread and returns once Close was called or the user cancelled.
class ISearchProgressView {
public:
    virtual ~ISearchProgressView() = default;
    virtual void SetProgressRange(int range) = 0;
    virtual void SetProgressPos(int pos) = 0;
    virtual void SetProgressText(const std::string& text) = 0;
    virtual void Close() = 0;
    virtual void RunModal() = 0;
};

// Finds the drives reachable over one link: probes every address, reads three
// identification registers from each drive that answers and names its model.
class CFindMachine {
public:
    // The provider defaults to the process-wide manager registry; the store gives the
    // progress texts and the names of the found drives (key names without one).
    CFindMachine(const CKSLanHandle* pLan, ISearchProgressView& view,
                 IManagerProvider* pProvider = nullptr);
    ~CFindMachine();
    CFindMachine(const CFindMachine&) = delete;
    CFindMachine& operator=(const CFindMachine&) = delete;

    // Probes count addresses from first (slave addresses, or consecutive IPv4 addresses
    // in host order). The number of drives found, or -1 when the link could not be opened.
    int Search(const tagSearchLink& link, uint32_t first, uint32_t count);
    // The drives found by the last search.
    std::vector<tagFoundMachine> Found() const;

    // The model named by an identification word, or "" for an unknown code.
    static std::string ModelOfCode(uint16_t code, bool udp);

private:
    // Callback of every task of a search (manager worker thread, manager lock held).
    static void SFunCallback_Search(void* pUser, uint32_t nKey, uint32_t nDevAddr,
                                    uint8_t byFunCode, uint32_t nRegAddr, uint32_t nCount,
                                    uint16_t* pData, uint32_t nExtra, enCommuType enType,
                                    enCommuState enState, uint8_t byResult);
    static CFindMachine* Registered(void* pUser);
    static bool IsValidRange(const tagSearchLink& link, uint32_t first, uint32_t count);

    CCommuManage* OpenLink(const tagSearchLink& link);
    void Begin(CCommuManage* manager, bool udp, uint32_t count);
    void QueueProbes(uint32_t first, uint32_t count);
    // Removes the search's tasks, waiting for a callback in progress, then gives the
    // manager back.
    void ReleaseLink(CCommuManage* manager, uint32_t first, uint32_t count);
    bool AddTask(enTaskType queue, uint32_t key, uint8_t func, uint32_t reg, uint32_t devAddr,
                 uint16_t value);

    // The handler; m_mutex is held.
    void OnProbe(uint32_t devAddr, uint8_t result);
    int QueueIdentityReads(uint32_t devAddr);
    void OnIdentity(uint32_t devAddr, uint32_t count, const uint16_t* data, uint8_t result);
    tagFoundMachine* FindByAddress(uint32_t devAddr);
    void Advance(int steps);

    const std::string m_searchingText; // "IDS_CFindMachine_str1"
    const std::string m_progressText;  // "IDS_CFindMachine_str2", with the percentage
    const std::string m_unknownName;   // "IDS_CMachine_str47"
    ISearchProgressView& m_view;
    IManagerProvider& m_provider;

    mutable std::mutex m_mutex; // everything below: the handler runs on the worker thread
    CCommuManage* m_pManager = nullptr;
    bool m_udp = false;
    bool m_running = false; // answers outside a search are ignored
    int m_steps = 0;        // 4 per address
    int m_progress = 0;
    std::vector<tagFoundMachine> m_found;
};
