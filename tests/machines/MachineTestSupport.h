#pragma once

// Shared pieces of the machine object tests: the device tables of the program folder, a
// settings file of the test, a record of posted messages and a provider of managers
// over fake links.

#include "FakeLink.h"
#include "KSLanHandle.h"
#include "ManagerProvider.h"
#include "MessageQueue.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace machinetest {

inline constexpr std::chrono::seconds kPatience{20};

// Loads the machine list and the tables of the models (English texts) once per process.
const CKSLanHandle& LoadModels(const std::vector<std::string>& models);

// A scratch folder with a settings file that the setting store and the language store use.
class CTestSettings {
public:
    CTestSettings();
    ~CTestSettings();
    const std::filesystem::path& Folder() const { return m_dir; }
    // Time-outs and attempts for tests; probing a lost drive on, every RETRY-TIME of 300 s
    // when it shares its link; records every 30 s.
    void UseDefaults() const;

private:
    std::filesystem::path m_dir;
};

// Every message a machine object posted, in order; waits are bounded.
class CMessageLog : public IMessageTarget {
public:
    void PostMessage(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) override;
    // Waits until a message with this id (and argument, when given) has been posted.
    bool WaitFor(uint32_t message, std::optional<intptr_t> argument = std::nullopt,
                 std::chrono::milliseconds timeout = kPatience, size_t count = 1);
    size_t Count(uint32_t message, std::optional<intptr_t> argument = std::nullopt) const;
    std::vector<tagPostedMessage> All() const;
    void Clear();

private:
    size_t CountLocked(uint32_t message, std::optional<intptr_t> argument) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<tagPostedMessage> m_messages;
};

// Managers over fake links, shared per port as the registry shares them.
class CFakeProvider : public IManagerProvider {
public:
    CCommuManage* GetSerialManager(tagSerialInfo info, void* pMachine) override;
    CCommuManage* GetEthernetUDPManager(uint16_t nPort, uint16_t nOscilloPort,
                                        void* pMachine) override;
    void RemoveManager(CCommuManage* pManager, void* pMachine) override;
    void* GetMachine(void* pMachine) const override;
    int32_t UserCount(CCommuManage* pManager) override;

    // The link of the manager of a port (serial port number or UDP port); null when none.
    linktest::CFakeLink* Link(int port);
    int Created() const { return m_created; }
    int Destroyed() const { return m_destroyed; }
    bool refuseNext = false; // the next request for a manager fails

private:
    struct tagEntry {
        std::unique_ptr<linktest::CFakeManager> manager;
        int32_t users = 0;
    };
    CCommuManage* Share(int port, enCommuType type, void* pMachine);

    mutable std::mutex m_mutex; // the managers; taken before a manager's lock
    std::map<int, tagEntry> m_entries;
    // Asked by task callbacks inside a manager's lock, so never held with another.
    mutable std::mutex m_machineMutex;
    std::set<void*> m_machines;
    std::map<const CCommuManage*, int32_t> m_userCounts;
    int m_created = 0;
    int m_destroyed = 0;
};

} // namespace machinetest
