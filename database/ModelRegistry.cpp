/*
 * Holds the process-wide machine-list records in fixed slots, along with the model configurations
 * created for them. Each configuration pairs a model and sub-type with its shared CModelData.
 * Every public method takes m_mutex; FindLocked assumes the caller already holds it. A
 * configuration is created only for a model named in the machine list, so SetMachineList must run
 * before FindOrCreate can return anything. RemoveNotLoaded later drops configurations whose data
 * never finished loading.
 */
#include "ModelRegistry.h"

#include <algorithm>

CModelRegistry& CModelRegistry::Instance() {
    static CModelRegistry registry;
    return registry;
}

void CModelRegistry::SetMachineList(std::vector<tagMachineListRecord> records) {
    std::lock_guard lock(m_mutex);
    for (size_t slot = 0; slot < kMachineListSlots; ++slot)
        m_slots[slot] = slot < records.size()
                            ? std::make_unique<tagMachineListRecord>(std::move(records[slot]))
                            : nullptr;
}

const tagMachineListRecord* CModelRegistry::MachineListSlot(size_t slot) const {
    std::lock_guard lock(m_mutex);
    // The returned pointer stays owned by the slot and is valid until SetMachineList or Clear
    // resets it.
    return slot < kMachineListSlots ? m_slots[slot].get() : nullptr;
}

const tagMachineListRecord* CModelRegistry::MachineListRecord(const std::string& model) const {
    std::lock_guard lock(m_mutex);
    for (const auto& record : m_slots)
        if (record && record->name == model)
            return record.get();
    return nullptr;
}

std::vector<std::string> CModelRegistry::MachineListNames() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& record : m_slots)
        if (record && !record->name.empty())
            names.push_back(record->name);
    return names;
}

bool CModelRegistry::IsModelLoaded(const std::string& model) const {
    std::lock_guard lock(m_mutex);
    // True as soon as any configuration of the model exists, of any sub-type and whatever its
    // loaded flag.
    return std::any_of(m_configs.begin(), m_configs.end(),
                       [&](const tagMachineConfig& c) { return c.model == model; });
}

std::shared_ptr<CModelData> CModelRegistry::FindLocked(const std::string& model,
                                                       const std::string& subType) const {
    for (const auto& c : m_configs)
        if (c.model == model && c.subType == subType)
            return c.pData;
    return nullptr;
}

std::shared_ptr<CModelData> CModelRegistry::Find(const std::string& model,
                                                 const std::string& subType) const {
    std::lock_guard lock(m_mutex);
    return FindLocked(model, subType);
}

std::shared_ptr<CModelData> CModelRegistry::FindOrCreate(const std::string& model,
                                                         const std::string& subType) {
    std::lock_guard lock(m_mutex);
    if (auto data = FindLocked(model, subType))
        return data;
    const bool listed = std::any_of(m_slots.begin(), m_slots.end(), [&](const auto& record) {
        return record && record->name == model;
    });
    if (!listed)
        return nullptr;
    m_configs.push_back({std::make_shared<CModelData>(), model, subType});
    return m_configs.back().pData;
}

void CModelRegistry::ShareTables(const std::string& model, const std::string& subType) {
    std::lock_guard lock(m_mutex);
    const auto plain = FindLocked(model, "");
    const auto sub = FindLocked(model, subType);
    // Both must have finished loading. The sub-type then shares the plain model's signal, status
    // and alarm tables by pointer, while its groups and special set stay its own.
    if (!plain || !sub || !plain->loaded || !sub->loaded)
        return;
    sub->serialSignals = plain->serialSignals;
    sub->ethernetSignals = plain->ethernetSignals;
    sub->status = plain->status;
    sub->alarms = plain->alarms;
}

std::vector<std::string> CModelRegistry::SubTypes(const std::string& model) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> subTypes;
    for (const auto& c : m_configs)
        if (c.model == model && !c.subType.empty())
            subTypes.push_back(c.subType);
    return subTypes;
}

void CModelRegistry::RemoveNotLoaded() {
    std::lock_guard lock(m_mutex);
    // Data erased here stays alive for any caller still holding its shared_ptr.
    std::erase_if(m_configs, [](const tagMachineConfig& c) { return !c.pData->loaded; });
}

void CModelRegistry::Clear() {
    std::lock_guard lock(m_mutex);
    m_configs.clear();
    for (auto& slot : m_slots)
        slot.reset();
}
