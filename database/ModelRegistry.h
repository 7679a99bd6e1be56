#pragma once

#include "DatabaseTypes.h"
#include "ModelData.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct tagMachineConfig {
    std::shared_ptr<CModelData> pData;
    std::string model;
    std::string subType; // empty for the plain model
};

// The process-wide registry of drive models: the machine list and the model data of
// every model (and sub-type) whose tables were loaded. Safe for concurrent callers: the
// loader's workers create entries and attach tables while other tables of the same
// model are still being read.
class CModelRegistry {
public:
    static constexpr size_t kMachineListSlots = 100;

    static CModelRegistry& Instance();

    void SetMachineList(std::vector<tagMachineListRecord> records);
    const tagMachineListRecord* MachineListSlot(size_t slot) const;
    // The first machine-list record with this model name, or null.
    const tagMachineListRecord* MachineListRecord(const std::string& model) const;
    std::vector<std::string> MachineListNames() const;

    // True when an entry of the model (any sub-type) exists.
    bool IsModelLoaded(const std::string& model) const;
    std::shared_ptr<CModelData> Find(const std::string& model, const std::string& subType) const;
    // As Find; a missing entry is created when the model is in the machine list.
    std::shared_ptr<CModelData> FindOrCreate(const std::string& model, const std::string& subType);

    // Attaches a table to model data under the registry's lock.
    template <typename Table>
    void Attach(CModelData& data, std::shared_ptr<const Table> CModelData::*member,
                std::shared_ptr<const Table> table) {
        std::lock_guard lock(m_mutex);
        data.*member = std::move(table);
    }
    // A sub-type shares the plain model's signal, status and alarm tables once both
    // are loaded.
    void ShareTables(const std::string& model, const std::string& subType);
    std::vector<std::string> SubTypes(const std::string& model) const;
    // Drops every entry whose data is not marked loaded.
    void RemoveNotLoaded();
    void Clear();

private:
    CModelRegistry() = default;
    std::shared_ptr<CModelData> FindLocked(const std::string& model,
                                           const std::string& subType) const;

    mutable std::mutex m_mutex;
    std::array<std::unique_ptr<tagMachineListRecord>, kMachineListSlots> m_slots;
    std::vector<tagMachineConfig> m_configs;
};
