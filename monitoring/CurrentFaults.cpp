#include "CurrentFaults.h"

#include "ModelData.h"
#include "RecordText.h"

namespace {

tagCurrentFault FromEntry(const tagAlarmEntry& entry) {
    return {entry.nCode, entry.shortName, entry.name, entry.cause, entry.remedy};
}

tagCurrentFault Unknown(int32_t code) {
    tagCurrentFault fault;
    fault.nCode = code;
    fault.name = "????";
    return fault;
}

} // namespace

std::vector<tagCurrentFault> CCurrentFaults::Of(const tagRecordModel& model,
                                                const tagMachineReadings& readings) {
    const tagAlarmTable* alarms = model.data ? model.data->alarms.get() : nullptr;
    std::vector<tagCurrentFault> faults;
    if (CRecordText::IsBitMapped(model.model)) {
        for (size_t k = 0; k < readings.faultWords.size(); ++k)
            for (int n = 0; n < 16; ++n) {
                if ((readings.faultWords[k] & (1u << n)) == 0)
                    continue;
                const size_t entry = 16 * k + static_cast<size_t>(n);
                faults.push_back(alarms && entry < alarms->entries.size()
                                     ? FromEntry(alarms->entries[entry])
                                     : Unknown(static_cast<int32_t>(entry)));
            }
        return faults;
    }
    if (readings.nPendingFault < 0)
        return faults;
    if (alarms)
        for (const tagAlarmEntry& entry : alarms->entries)
            if (entry.nCode == readings.nPendingFault)
                return {FromEntry(entry)};
    return {Unknown(readings.nPendingFault)};
}
