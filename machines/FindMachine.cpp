#include "FindMachine.h"

#include "CommuManage.h"
#include "KSLanHandle.h"
#include "ManagerProvider.h"
#include "PercentText.h"

#include <algorithm>
#include <climits>
#include <map>

namespace {

constexpr int kLinkEthernet = 1;
constexpr uint32_t kProbeRegister = 0x3200;
constexpr uint32_t kProbeKey = 0x0A013200;
// Every task of a search has a key of this range: queue 10, one register.
constexpr uint32_t kSearchKeyFirst = 0x0A010000;
constexpr uint32_t kSearchKeyLast = 0x0A01FFFF;
constexpr uint32_t kModelRegister = 0x2103;
constexpr uint32_t kSerialModelRegister = 0x3016;
constexpr uint32_t kEthernetModelRegister = 0x1002;
// A command register (fault reset) that reads back the model code.
constexpr uint32_t kCommandModelRegister = 0x1006;
constexpr uint16_t kTimeOutMs = 500;
constexpr uint8_t kAttempts = 2;
constexpr int kIdentityReads = 3;
constexpr int kStepsPerAddress = 1 + kIdentityReads; // the probe and its reads
constexpr uint32_t kLastSlave = 247;

struct tagModelCode {
    uint16_t code;
    const char* model;
};

constexpr tagModelCode kModelCodes[] = {
    {1, "RTA150"},  {2, "RTA170A"},  {6, "RTA180"},      {7, "RTA150A"},   {8, "RTA150ARECTIFIER"},
    {100, "eVARG"}, {200, "VX7100"}, {257, "RTC150"},    {263, "VX310A"},  {265, "VX47"},
    {266, "VX410"}, {267, "VX210"},  {268, "VX310"},     {269, "VX12"},    {270, "VX620RECTIFIER"},
    {271, "VX620"}, {272, "VX4100"}, {288, "VX620DCDC"}, {292, "VX47-58"}, {514, "RTB150A"},
};

// Older Ethernet firmware answers these words instead of the model code.
constexpr tagModelCode kUdpModelCodes[] = {{0x4514, "VX410"}, {0x5613, "RTA180"}};

std::string Text(const CKSLanHandle* lan, const char* key) {
    return lan ? lan->LoadIniString(key) : key;
}

// Searches under way and the provider each registered with: a late task callback finds
// whom to ask without touching a search that may have ended.
std::mutex g_liveMutex;
std::map<const void*, IManagerProvider*> g_liveSearches;

void EnterLive(const void* search, IManagerProvider* provider) {
    std::lock_guard lock(g_liveMutex);
    g_liveSearches[search] = provider;
}

void LeaveLive(const void* search) {
    std::lock_guard lock(g_liveMutex);
    g_liveSearches.erase(search);
}

IManagerProvider* LiveProvider(const void* search) {
    std::lock_guard lock(g_liveMutex);
    const auto it = g_liveSearches.find(search);
    return it == g_liveSearches.end() ? nullptr : it->second;
}

} // namespace

CFindMachine::CFindMachine(const CKSLanHandle* pLan, ISearchProgressView& view,
                           IManagerProvider* pProvider)
    : m_searchingText(Text(pLan, "IDS_CFindMachine_str1")),
      m_progressText(Text(pLan, "IDS_CFindMachine_str2")),
      m_unknownName(Text(pLan, "IDS_CMachine_str47")), m_view(view),
      m_provider(pProvider ? *pProvider : CCommuActionProvider::Global()) {}

CFindMachine::~CFindMachine() = default;

std::string CFindMachine::ModelOfCode(uint16_t code, bool udp) {
    for (const tagModelCode& entry : kModelCodes)
        if (entry.code == code)
            return entry.model;
    if (udp)
        for (const tagModelCode& entry : kUdpModelCodes)
            if (entry.code == code)
                return entry.model;
    return {};
}

std::vector<tagFoundMachine> CFindMachine::Found() const {
    std::lock_guard lock(m_mutex);
    return m_found;
}

// ---- the search (searching thread) --------------------------------------------------

int CFindMachine::Search(const tagSearchLink& link, uint32_t first, uint32_t count) {
    {
        std::lock_guard lock(m_mutex);
        m_found.clear();
    }
    if (!IsValidRange(link, first, count))
        return 0;
    EnterLive(this, &m_provider);
    CCommuManage* manager = OpenLink(link);
    if (manager == nullptr) {
        // A port in use with other settings is refused after the search was registered.
        m_provider.RemoveManager(nullptr, this);
        LeaveLive(this);
        return -1;
    }
    Begin(manager, link.nLinkKind == kLinkEthernet, count);
    QueueProbes(first, count);
    m_view.RunModal();
    ReleaseLink(manager, first, count);
    LeaveLive(this);
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_found.size());
}

// Slave address 0 is the broadcast address: every drive on the line would take the probe
// as a write and none would answer. Addresses above 247 are reserved.
bool CFindMachine::IsValidRange(const tagSearchLink& link, uint32_t first, uint32_t count) {
    if (count == 0 || count > INT_MAX / kStepsPerAddress)
        return false;
    if (link.nLinkKind == kLinkEthernet)
        return first <= UINT32_MAX - (count - 1);
    return first >= 1 && first <= kLastSlave && count <= kLastSlave - first + 1;
}

CCommuManage* CFindMachine::OpenLink(const tagSearchLink& link) {
    if (link.nLinkKind == kLinkEthernet)
        return m_provider.GetEthernetUDPManager(link.nPort, link.nOscilloPort, this);
    return m_provider.GetSerialManager(link.serial, this);
}

void CFindMachine::Begin(CCommuManage* manager, bool udp, uint32_t count) {
    std::lock_guard lock(m_mutex);
    m_pManager = manager;
    m_udp = udp;
    m_running = true;
    m_steps = static_cast<int>(count) * kStepsPerAddress;
    m_progress = 0;
    m_view.SetProgressRange(m_steps);
    m_view.SetProgressPos(0);
    m_view.SetProgressText(m_searchingText);
}

void CFindMachine::QueueProbes(uint32_t first, uint32_t count) {
    // Never with m_mutex held: callbacks take it inside the manager's lock.
    for (uint32_t i = 0; i < count; ++i) {
        if (AddTask(TASK_TYPE_ONCE_FIRST, kProbeKey, FUNC_WRITE_REGISTER, kProbeRegister, first + i,
                    1))
            continue;
        // An address that cannot be probed must still count, or the search never ends.
        std::lock_guard lock(m_mutex);
        Advance(kStepsPerAddress);
    }
}

void CFindMachine::ReleaseLink(CCommuManage* manager, uint32_t first, uint32_t count) {
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_pManager = nullptr;
    }
    // Only the search's own keys: a shared link also carries the tasks of machine objects
    // of the project, some at the same addresses. Taking the manager's lock here waits for
    // a callback in progress; tasks marked for removal get no further callbacks. The tasks
    // wait in address order, so the last addresses go first: the worker, woken by each
    // change, finds no probe left to send once the one in flight is removed.
    for (uint32_t i = count; i-- > 0;)
        manager->UserModifyTask(tagUserAction{4, 0, 0, first + i, kSearchKeyFirst, kSearchKeyLast},
                                TASK_STATE_REMOVE);
    m_provider.RemoveManager(manager, this);
}

bool CFindMachine::AddTask(enTaskType queue, uint32_t key, uint8_t func, uint32_t reg,
                           uint32_t devAddr, uint16_t value) {
    tagTaskItem task{};
    task.enType = queue;
    task.enState = TASK_STATE_READY;
    task.nKey = key;
    task.wTimeOut = kTimeOutMs;
    task.byRetry = kAttempts;
    task.pfnCallBack = &SFunCallback_Search;
    task.pUser = this;
    task.nDevAddr = devAddr;
    task.byFunCode = func;
    task.nRegAddr = reg;
    task.nCount = 1;
    task.wData[0] = value;
    CCommuManage* manager = m_pManager;
    return manager != nullptr && manager->UserAddTask(task);
}

// ---- the handler (manager worker thread) --------------------------------------------

CFindMachine* CFindMachine::Registered(void* pUser) {
    IManagerProvider* provider = LiveProvider(pUser);
    return provider ? static_cast<CFindMachine*>(provider->GetMachine(pUser)) : nullptr;
}

void CFindMachine::SFunCallback_Search(void* pUser, uint32_t, uint32_t nDevAddr, uint8_t byFunCode,
                                       uint32_t, uint32_t nCount, uint16_t* pData, uint32_t,
                                       enCommuType, enCommuState, uint8_t byResult) {
    CFindMachine* search = Registered(pUser);
    if (search == nullptr)
        return;
    std::lock_guard lock(search->m_mutex);
    if (!search->m_running)
        return;
    if (byFunCode == FUNC_WRITE_REGISTER)
        search->OnProbe(nDevAddr, byResult);
    else
        search->OnIdentity(nDevAddr, nCount, pData, byResult);
}

void CFindMachine::OnProbe(uint32_t devAddr, uint8_t result) {
    if (result >= RESULT_NO_ANSWER) {
        Advance(1 + kIdentityReads); // the probe and the reads that will not happen
        return;
    }
    tagFoundMachine found;
    found.strName = m_unknownName;
    found.strName.push_back('_');
    found.strName.append(std::to_string(m_found.size() + 1));
    if (m_udp)
        found.nIpAddress = devAddr;
    else
        found.nSerialAddress = static_cast<int32_t>(devAddr);
    m_found.push_back(found);
    Advance(1 + kIdentityReads - QueueIdentityReads(devAddr));
}

int CFindMachine::QueueIdentityReads(uint32_t devAddr) {
    const uint32_t registers[kIdentityReads] = {
        kModelRegister, m_udp ? kEthernetModelRegister : kSerialModelRegister,
        kCommandModelRegister};
    int queued = 0;
    for (uint32_t reg : registers)
        if (AddTask(TASK_TYPE_ONCE, kSearchKeyFirst + reg, FUNC_READ_REGISTERS, reg, devAddr, 0))
            ++queued;
    return queued;
}

void CFindMachine::OnIdentity(uint32_t devAddr, uint32_t count, const uint16_t* data,
                              uint8_t result) {
    // A serial exception answer carries no data words; a UDP answer always carries them,
    // with the drive's status byte as the result.
    const bool hasWord = count >= 1 && data != nullptr &&
                         (result == RESULT_ACCEPTED || (m_udp && result < RESULT_NO_ANSWER));
    tagFoundMachine* found = hasWord ? FindByAddress(devAddr) : nullptr;
    if (found != nullptr) {
        found->words.push_back(data[0]);
        // Every identification register holds the model code; the first word that names
        // a model decides, so a later word that disagrees does not rename the drive.
        if (found->strModel.empty())
            found->strModel = ModelOfCode(data[0], m_udp);
    }
    Advance(1);
}

tagFoundMachine* CFindMachine::FindByAddress(uint32_t devAddr) {
    const auto it = std::find_if(m_found.begin(), m_found.end(), [&](const tagFoundMachine& f) {
        return m_udp ? f.nIpAddress == devAddr : f.nSerialAddress == static_cast<int32_t>(devAddr);
    });
    return it == m_found.end() ? nullptr : &*it;
}

void CFindMachine::Advance(int steps) {
    m_progress = std::min(m_progress + steps, m_steps);
    m_view.SetProgressPos(m_progress);
    m_view.SetProgressText(CPercentText::Format(m_progressText, m_progress * 100.0 / m_steps));
    if (m_progress == m_steps)
        m_view.Close();
}
