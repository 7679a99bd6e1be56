#pragma once

#include "CommuDefine.h"

#include <list>
#include <mutex>
#include <vector>

class CCommuManage;

// Hands out communication managers to machine objects and shares them: every machine
// object on the same serial port, or the same local UDP port, gets the same manager,
// counted by reference. Also keeps the machine objects alive for late task callbacks
// to check (GetMachine). Thread-safe.
class CCommuAction {
public:
    CCommuAction() = default;
    virtual ~CCommuAction();
    CCommuAction(const CCommuAction&) = delete;
    CCommuAction& operator=(const CCommuAction&) = delete;

    CCommuManage* GetEthernetUDPManager(unsigned short nPort, unsigned short nOscilloPort,
                                        void* pMachine);
    CCommuManage* GetSerialManager(tagSerialInfo info, void* pMachine);
    void RemoveManager(CCommuManage* pManager, void* pMachine);

    void* GetMachine(void* pMachine) const;
    tagManagerInfo* GetManagerInfo(CCommuManage* pManager);
    void ModifyTask(tagUserAction action, uint16_t wValue, int nSerial);
    void ClearAllList();

private:
    using ManagerList = std::list<tagManagerInfo*>;

    void RegisterMachine(void* pMachine);
    void UnregisterMachine(void* pMachine);
    // Shares a manager that IsExist says matches (1), refuses one with other settings
    // (-1); otherwise creates, connects and lists a new one.
    template <typename Matches, typename Create>
    CCommuManage* ShareOrCreate(ManagerList& list, void* pMachine, Matches matches, Create create);

    mutable std::recursive_mutex m_mutex; // the manager lists
    ManagerList m_udpManagers;
    ManagerList m_serialManagers;
    // The machine list has a lock of its own that is never held while taking another:
    // task callbacks ask GetMachine while their manager's lock is held, and the registry
    // takes manager locks while it holds m_mutex.
    mutable std::mutex m_machineMutex;
    std::vector<void*> m_machines;
};

// The one registry of the process.
extern CCommuAction g_CommuAction;
