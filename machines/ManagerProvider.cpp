#include "ManagerProvider.h"

#include "CommuAction.h"

CCommuManage* CCommuActionProvider::GetSerialManager(tagSerialInfo info, void* pMachine) {
    return m_registry.GetSerialManager(info, pMachine);
}

CCommuManage* CCommuActionProvider::GetEthernetUDPManager(uint16_t nPort, uint16_t nOscilloPort,
                                                          void* pMachine) {
    return m_registry.GetEthernetUDPManager(nPort, nOscilloPort, pMachine);
}

void CCommuActionProvider::RemoveManager(CCommuManage* pManager, void* pMachine) {
    m_registry.RemoveManager(pManager, pMachine);
}

void* CCommuActionProvider::GetMachine(void* pMachine) const {
    return m_registry.GetMachine(pMachine);
}

int32_t CCommuActionProvider::UserCount(CCommuManage* pManager) {
    const tagManagerInfo* info = m_registry.GetManagerInfo(pManager);
    return info ? info->nRefCount : 0;
}

CCommuActionProvider& CCommuActionProvider::Global() {
    static CCommuActionProvider provider(g_CommuAction);
    return provider;
}
