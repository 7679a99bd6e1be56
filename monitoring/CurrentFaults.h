#pragma once

#include "MachineDecoder.h"
#include "RecordModel.h"

#include <cstdint>
#include <string>
#include <vector>

// One fault a drive reports now, with the alarm table's texts.
struct tagCurrentFault {
    int32_t nCode = -1; // the alarm entry's code, or the drive's code when no entry has it
    std::string shortName;
    std::string name; // "????" when the alarm table has no entry
    std::string cause;
    std::string remedy;

    bool operator==(const tagCurrentFault&) const = default;
};

// The faults in a drive's readings: for the models that report fault words, every set
// bit (bit n of word k is alarm entry 16 k + n); for the others the pending fault code.
class CCurrentFaults {
public:
    static std::vector<tagCurrentFault> Of(const tagRecordModel& model,
                                           const tagMachineReadings& readings);
};
