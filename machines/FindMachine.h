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
    std::string strName;          // display name: "IDS_CMachine_str47" + "_%d"
    std::string strModel;         // model of the machine list; empty while unknown
    int32_t nSerialAddress = 0;   // slave address (serial link)
    uint32_t nIpAddress = 0;      // IPv4 address, host order (Ethernet link)
    std::vector<uint16_t> words;  // identification words read, in arrival order
};

// The link a search runs over.
struct tagSearchLink {
    int nLinkKind = 0;            // 0 serial, 1 Ethernet
    tagSerialInfo serial{};       // serial link
    uint16_t nPort = 0;           // Ethernet: normal and oscilloscope UDP ports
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
};
