/*
 * Wraps a manager registry and keeps its own count of the machine objects using each manager. Both
 * Get calls pass through Counted, which adds one user whenever the registry hands out a manager.
 * RemoveManager takes one user away, dropping the entry at zero, before passing the call on to the
 * registry. UserCount reads only this map under the provider's own mutex.
 */
#include "ManagerProvider.h"

#include "CommuAction.h"

CCommuManage* CCommuActionProvider::GetSerialManager(tagSerialInfo info, void* pMachine) {
    return Counted(m_registry.GetSerialManager(info, pMachine));
}

CCommuManage* CCommuActionProvider::GetEthernetUDPManager(uint16_t nPort, uint16_t nOscilloPort,
                                                          void* pMachine) {
    return Counted(m_registry.GetEthernetUDPManager(nPort, nOscilloPort, pMachine));
}

CCommuManage* CCommuActionProvider::Counted(CCommuManage* pManager) {
    if (pManager) {
        std::lock_guard lock(m_mutex);
        ++m_users[pManager];
    }
    return pManager;
}

void CCommuActionProvider::RemoveManager(CCommuManage* pManager, void* pMachine) {
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_users.find(pManager);
        // The entry is erased once its count falls to zero, so UserCount then reports 0 just as it
        // does for a manager that was never handed out.
        if (it != m_users.end() && --it->second <= 0)
            m_users.erase(it);
    }
    m_registry.RemoveManager(pManager, pMachine);
}

void* CCommuActionProvider::GetMachine(void* pMachine) const {
    return m_registry.GetMachine(pMachine);
}

int32_t CCommuActionProvider::UserCount(CCommuManage* pManager) {
    std::lock_guard lock(m_mutex);
    const auto it = m_users.find(pManager);
    return it == m_users.end() ? 0 : it->second;
}

CCommuActionProvider& CCommuActionProvider::Global() {
    // This function-local static is built once, on first use, and the language makes that
    // construction thread-safe.
    static CCommuActionProvider provider(g_CommuAction);
    return provider;
}
