#pragma once

#include "CommuDefine.h"

#include <cstdint>
#include <map>
#include <mutex>

class CCommuAction;
class CCommuManage;

// Where machine objects get their shared link managers and where late task callbacks
// ask whether their machine object still exists. The program uses the process-wide
// registry; tests put managers over fake links behind the same calls.
class IManagerProvider {
public:
    virtual ~IManagerProvider() = default;
    virtual CCommuManage* GetSerialManager(tagSerialInfo info, void* pMachine) = 0;
    virtual CCommuManage* GetEthernetUDPManager(uint16_t nPort, uint16_t nOscilloPort,
                                                void* pMachine) = 0;
    virtual void RemoveManager(CCommuManage* pManager, void* pMachine) = 0;
    virtual void* GetMachine(void* pMachine) const = 0;
    // Machine objects sharing the manager; 0 when the manager is not listed. Called from
    // task callbacks too, so it takes no lock of a registry or a manager.
    virtual int32_t UserCount(CCommuManage* pManager) = 0;
};

// The provider over a manager registry (g_CommuAction in the program). It counts the
// machine objects of each manager itself: the registry's own count can only be read
// outside its lock, while other machine objects connect and disconnect.
class CCommuActionProvider : public IManagerProvider {
public:
    explicit CCommuActionProvider(CCommuAction& registry) : m_registry(registry) {}

    CCommuManage* GetSerialManager(tagSerialInfo info, void* pMachine) override;
    CCommuManage* GetEthernetUDPManager(uint16_t nPort, uint16_t nOscilloPort,
                                        void* pMachine) override;
    void RemoveManager(CCommuManage* pManager, void* pMachine) override;
    void* GetMachine(void* pMachine) const override;
    int32_t UserCount(CCommuManage* pManager) override;

    // The provider over g_CommuAction.
    static CCommuActionProvider& Global();

private:
    CCommuManage* Counted(CCommuManage* pManager);

    CCommuAction& m_registry;
    std::mutex m_mutex; // never held while the registry is called
    std::map<CCommuManage*, int32_t> m_users;
};
