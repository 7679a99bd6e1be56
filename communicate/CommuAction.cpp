/*
 * Keeps the process-wide registry of shared communication managers and of the machine objects that
 * use them. Both Get methods go through ShareOrCreate, which registers the machine and then either
 * shares a listed manager by raising its count or creates, lists and connects a new one.
 * RemoveManager undoes one such grant. The recursive m_mutex guards the manager lists;
 * m_machineMutex guards the machine list and is taken inside m_mutex, never the other way round.
 * RemoveManager and ClearAllList destroy managers only after releasing m_mutex.
 */
#include "CommuAction.h"

#include "CommuManage.h"

#include <algorithm>
#include <memory>

// The single registry; its destructor destroys every manager still listed.
CCommuAction g_CommuAction;

CCommuAction::~CCommuAction() {
    ClearAllList();
}

CCommuManage* CCommuAction::GetEthernetUDPManager(unsigned short nPort, unsigned short nOscilloPort,
                                                  void* pMachine) {
    // The match goes through UserGetIsExist on both ports; the factory runs only when no listed
    // manager answers 1 or -1.
    return ShareOrCreate(
        m_udpManagers, pMachine,
        [&](const CCommuManage& m) { return m.UserGetIsExist(nPort, nOscilloPort); },
        [&] { return std::make_unique<CCommuManage>(nPort, nOscilloPort); });
}

CCommuManage* CCommuAction::GetSerialManager(tagSerialInfo info, void* pMachine) {
    return ShareOrCreate(
        m_serialManagers, pMachine, [&](const CCommuManage& m) { return m.UserGetIsExist(info); },
        [&] { return std::make_unique<CCommuManage>(info); });
}

template <typename Matches, typename Create>
CCommuManage* CCommuAction::ShareOrCreate(ManagerList& list, void* pMachine, Matches matches,
                                          Create create) {
    // Held across matching, creation and UserConnect, so two machines asking for the same port
    // cannot both create a manager.
    std::unique_lock lock(m_mutex);
    // Registered before the search, so callbacks of a shared or new manager already find the
    // machine through GetMachine.
    RegisterMachine(pMachine);
    for (tagManagerInfo* info : list) {
        const int exist = matches(*info->pManager);
        // Example: a second machine on the same port finds count 1, raises it to 2 and gets the
        // same pointer; it needs its own RemoveManager later.
        if (exist == 1) {
            ++info->nRefCount;
            return info->pManager;
        }
        if (exist == -1) {
            // The port is in use with other settings: nothing is held for the refused one.
            UnregisterMachine(pMachine);
            return nullptr;
        }
    }
    std::unique_ptr<CCommuManage> manager = create();
    CCommuManage* created = manager.get();
    // Listed with count 1 before connecting, so on failure RemoveManager finds it, takes the count
    // to 0 and destroys it.
    list.push_back(new tagManagerInfo{manager.release(), 1});
    if (created->UserConnect())
        return created;
    // Released first so the failed manager is destroyed with m_mutex not held by this thread.
    lock.unlock();
    RemoveManager(created, pMachine);
    return nullptr;
}

void CCommuAction::RemoveManager(CCommuManage* pManager, void* pMachine) {
    // Takes ownership of the manager to destroy, so the deletion happens after the locked scope
    // closes.
    std::unique_ptr<CCommuManage> doomed;
    {
        std::lock_guard lock(m_mutex);
        // The machine leaves the registry even when pManager is not listed or stays shared.
        UnregisterMachine(pMachine);
        for (ManagerList* list : {&m_udpManagers, &m_serialManagers}) {
            const auto it = std::find_if(list->begin(), list->end(), [&](tagManagerInfo* info) {
                return info->pManager == pManager;
            });
            if (it == list->end())
                continue;
            tagManagerInfo* info = *it;
            // The count never goes below zero; while it stays above zero the manager is kept.
            if (info->nRefCount > 0)
                --info->nRefCount;
            if (info->nRefCount > 0)
                return;
            // Example: count 1 drops to 0, so the manager moves into doomed and its entry is freed
            // and unlisted.
            doomed.reset(info->pManager);
            delete info;
            list->erase(it);
            break;
        }
    }
    // Destroyed outside the lock: its worker may be in a callback asking GetMachine.
    doomed.reset();
}

// Returns pMachine only while it is registered, nullptr otherwise or for nullptr.
void* CCommuAction::GetMachine(void* pMachine) const {
    std::lock_guard lock(m_machineMutex);
    const bool registered = pMachine != nullptr && std::find(m_machines.begin(), m_machines.end(),
                                                             pMachine) != m_machines.end();
    return registered ? pMachine : nullptr;
}

// The entry stays owned by the registry and is freed when its manager is removed.
tagManagerInfo* CCommuAction::GetManagerInfo(CCommuManage* pManager) {
    std::lock_guard lock(m_mutex);
    for (ManagerList* list : {&m_udpManagers, &m_serialManagers})
        for (tagManagerInfo* info : *list)
            if (info->pManager == pManager)
                return info;
    return nullptr;
}

// A non-zero nSerial applies the action to every serial manager, zero to every UDP manager.
void CCommuAction::ModifyTask(tagUserAction action, uint16_t wValue, int nSerial) {
    std::lock_guard lock(m_mutex);
    for (tagManagerInfo* info : nSerial != 0 ? m_serialManagers : m_udpManagers)
        info->pManager->UserModifyTask(action, wValue);
}

void CCommuAction::ClearAllList() {
    // Same order as RemoveManager: lists emptied under m_mutex, machines cleared, managers
    // destroyed with no lock held.
    std::vector<std::unique_ptr<CCommuManage>> doomed;
    {
        std::lock_guard lock(m_mutex);
        for (ManagerList* list : {&m_udpManagers, &m_serialManagers}) {
            for (tagManagerInfo* info : *list) {
                doomed.emplace_back(info->pManager);
                delete info;
            }
            list->clear();
        }
    }
    {
        std::lock_guard lock(m_machineMutex);
        m_machines.clear();
    }
    doomed.clear();
}

void CCommuAction::RegisterMachine(void* pMachine) {
    std::lock_guard lock(m_machineMutex);
    // Neither nullptr nor a duplicate is added, so a machine has at most one entry.
    if (pMachine != nullptr &&
        std::find(m_machines.begin(), m_machines.end(), pMachine) == m_machines.end())
        m_machines.push_back(pMachine);
}

// Unknown or nullptr pointers are ignored.
void CCommuAction::UnregisterMachine(void* pMachine) {
    std::lock_guard lock(m_machineMutex);
    const auto machine = std::find(m_machines.begin(), m_machines.end(), pMachine);
    if (machine != m_machines.end())
        m_machines.erase(machine);
}
