/*
 * Test helpers for machine objects. LoadModels sets up the language handle and the database loader
 * once per process, then loads any requested models not already in the model registry.
 * CTestSettings gives each instance its own scratch folder and points the setting store at it.
 * CMessageLog records posted messages under a mutex and wakes waiters through a condition
 * variable. CFakeProvider hands out one fake manager per port, counts its users and destroys it
 * when the last user removes it.
 */
#include "MachineTestSupport.h"

#include "CommuManage.h"
#include "DatabaseLoader.h"
#include "ModelRegistry.h"
#include "SettingStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace machinetest {

namespace {

// Confirms whatever tables failed to load, so a model load goes on instead of stopping for a
// decision.
class CAcceptAll : public ILoadResultView {
public:
    bool Confirm(const std::vector<tagFailedTable>&) override { return true; }
};

} // namespace

const CKSLanHandle& LoadModels(const std::vector<std::string>& models) {
    // The handle and the once flag are function statics, so every call returns the same handle and
    // the language and machine list are set up by the first call only.
    static CKSLanHandle lan;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string settings =
            (fs::temp_directory_path() / ("zor_mach_lan_" + std::to_string(getpid()) + ".ini"))
                .string();
        lan.InitLanguage(std::string(ZOR_DATA_DIR) + "/Language/language.ini");
        lan.SetSettingIniPathName(settings);
        lan.LoadLanguage(settings, ZOR_DATA_DIR, "EN");
        CDatabaseLoader& loader = CDatabaseLoader::Instance();
        loader.SetLanguage(&lan);
        std::string state;
        if (!loader.LoadMachineList(ZOR_PROGRAM_FOLDER, state))
            ADD_FAILURE() << state;
        loader.PrepareFileLists("EN", ZOR_PROGRAM_FOLDER);
        fs::remove(settings);
    });
    // Runs on every call, so a later test can ask for more models; models already registered are
    // skipped rather than loaded twice.
    for (const std::string& model : models) {
        if (CModelRegistry::Instance().IsModelLoaded(model))
            continue;
        CAcceptAll accept;
        EXPECT_TRUE(CDatabaseLoader::Instance().LoadModel(model, nullptr, &accept)) << model;
    }
    return lan;
}

CTestSettings::CTestSettings() {
    // The counter separates instances within one process and the pid separates processes; the
    // second instance here gets a folder ending "_2".
    static int counter = 0;
    m_dir = fs::temp_directory_path() /
            ("zor_mach_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(m_dir);
    // One static handle serves all instances; each constructor repoints it at its own folder's
    // setting.ini.
    static CKSLanHandle settingsLan;
    settingsLan.SetSettingIniPathName((m_dir / "setting.ini").string());
    CSettingStore::Instance().SetLanHandle(&settingsLan);
    UseDefaults();
}

CTestSettings::~CTestSettings() {
    // The store is detached before the folder is deleted, and the error_code overload keeps a
    // failed removal from throwing out of the destructor.
    CSettingStore::Instance().SetLanHandle(nullptr);
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
}

void CTestSettings::UseDefaults() const {
    CSettingStore& s = CSettingStore::Instance();
    // Generous for a loaded machine running sanitizers and other tests at once.
    s.SetComTimeOut(500);
    s.SetEthTimeOut(500);
    s.SetComRetry(2);
    s.SetEthRetry(2);
    s.SetRetryConnect(true);
    s.SetRetryTime(300000);
    s.SetSaveTime(30);
    s.SetFuncodeTime(5);
}

void CMessageLog::PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) {
    {
        // The lock is released before notify_all, so woken waiters do not block at once on a mutex
        // still held here.
        std::lock_guard lock(m_mutex);
        m_messages.push_back({nMessage, wParam, lParam});
    }
    m_cond.notify_all();
}

// The caller must hold m_mutex. Only lParam is matched against the argument; wParam is never
// compared.
size_t CMessageLog::CountLocked(uint32_t message, std::optional<intptr_t> argument) const {
    size_t n = 0;
    for (const tagPostedMessage& m : m_messages)
        if (m.nMessage == message && (!argument || m.lParam == *argument))
            ++n;
    return n;
}

bool CMessageLog::WaitFor(uint32_t message, std::optional<intptr_t> argument,
                          std::chrono::milliseconds timeout, size_t count) {
    std::unique_lock lock(m_mutex);
    // The predicate is checked before any waiting, so messages posted before the call count, and
    // spurious wakeups are ignored. Returns false if fewer than count matches exist when the
    // timeout ends.
    return m_cond.wait_for(lock, timeout, [&] { return CountLocked(message, argument) >= count; });
}

size_t CMessageLog::Count(uint32_t message, std::optional<intptr_t> argument) const {
    std::lock_guard lock(m_mutex);
    return CountLocked(message, argument);
}

std::vector<tagPostedMessage> CMessageLog::All() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so callers can walk it while messages keep arriving.
    return m_messages;
}

void CMessageLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

CCommuManage* CFakeProvider::Share(int port, enCommuType type, void* pMachine) {
    std::lock_guard lock(m_mutex);
    // The flag is read and cleared under m_mutex, so exactly one request fails per setting; that
    // refused request registers no machine.
    if (refuseNext) {
        refuseNext = false;
        return nullptr;
    }
    {
        std::lock_guard machines(m_machineMutex);
        m_machines.insert(pMachine);
    }
    // Serial and UDP requests share one map keyed by port number. A first request on port 1
    // creates a connected manager with one user and raises m_created; a second request on port 1
    // reuses it with two users.
    tagEntry& entry = m_entries[port];
    if (!entry.manager) {
        entry.manager = std::make_unique<linktest::CFakeManager>(type);
        (*entry.manager)->UserConnect();
        ++m_created;
    }
    ++entry.users;
    {
        std::lock_guard machines(m_machineMutex);
        // The count is mirrored under the inner mutex so UserCount can answer without taking
        // m_mutex.
        m_userCounts[&**entry.manager] = entry.users;
    }
    return &**entry.manager;
}

CCommuManage* CFakeProvider::GetSerialManager(tagSerialInfo info, void* pMachine) {
    return Share(info.nPort, COMMU_TYPE_SERIAL, pMachine);
}

CCommuManage* CFakeProvider::GetEthernetUDPManager(uint16_t nPort, uint16_t, void* pMachine) {
    return Share(nPort, COMMU_TYPE_UDP, pMachine);
}

void CFakeProvider::RemoveManager(CCommuManage* pManager, void* pMachine) {
    std::unique_ptr<linktest::CFakeManager> doomed;
    {
        std::lock_guard lock(m_mutex);
        {
            std::lock_guard machines(m_machineMutex);
            // The machine is unregistered even when pManager matches no entry.
            m_machines.erase(pMachine);
        }
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (&**it->second.manager != pManager)
                continue;
            {
                std::lock_guard machines(m_machineMutex);
                // The mirror keeps 0 after the last user leaves, so UserCount then reports 0
                // rather than a stale number.
                m_userCounts[pManager] = it->second.users - 1;
            }
            if (--it->second.users == 0) {
                doomed = std::move(it->second.manager);
                m_entries.erase(it);
                ++m_destroyed;
            }
            break;
        }
    }
    // Destroyed only after both mutexes are released, so nothing the manager's teardown does can
    // wait on them.
    doomed.reset();
}

void* CFakeProvider::GetMachine(void* pMachine) const {
    std::lock_guard lock(m_machineMutex);
    // Returns the pointer only while that machine holds a manager, and null once RemoveManager has
    // dropped it.
    return m_machines.count(pMachine) ? pMachine : nullptr;
}

int32_t CFakeProvider::UserCount(CCommuManage* pManager) {
    std::lock_guard lock(m_machineMutex);
    const auto it = m_userCounts.find(pManager);
    return it == m_userCounts.end() ? 0 : it->second;
}

linktest::CFakeLink* CFakeProvider::Link(int port) {
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(port);
    // Null when no manager exists for the port, including after its last user removed it.
    return it == m_entries.end() ? nullptr : &it->second.manager->Link();
}

} // namespace machinetest
