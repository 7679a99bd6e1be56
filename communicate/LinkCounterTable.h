#pragma once

#include "LinkCounters.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// The counters of every device on one link, by device address (serial slave address
// or the drive's IPv4 address). Entries are made on first use and live as long as the
// table or whoever holds them; the lock only covers finding an entry.
class CLinkCounterTable {
public:
    std::shared_ptr<CLinkCounters> For(uint32_t nDevAddr);
    // The devices that have counters, in ascending address order.
    std::vector<uint32_t> Devices() const;

private:
    mutable std::mutex m_lock;
    std::unordered_map<uint32_t, std::shared_ptr<CLinkCounters>> m_devices;
};
