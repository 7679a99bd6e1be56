/*
 * Hands out one shared counter object per device address, made under the lock on first request;
 * Devices copies the keys under the lock and sorts them after releasing it.
 */
#include "LinkCounterTable.h"

#include <algorithm>

std::shared_ptr<CLinkCounters> CLinkCounterTable::For(uint32_t nDevAddr) {
    std::lock_guard lock(m_lock);
    std::shared_ptr<CLinkCounters>& entry = m_devices[nDevAddr];
    if (!entry)
        entry = std::make_shared<CLinkCounters>();
    return entry;
}

std::vector<uint32_t> CLinkCounterTable::Devices() const {
    std::vector<uint32_t> devices;
    {
        std::lock_guard lock(m_lock);
        for (const auto& entry : m_devices)
            devices.push_back(entry.first);
    }
    std::sort(devices.begin(), devices.end());
    return devices;
}
