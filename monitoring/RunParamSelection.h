#pragma once

#include "RecordModel.h"

#include <vector>

class CConverterFile;

// Which status entries the run-parameter view shows for a drive, kept in the drive's
// run-parameter file as one record per entry (value 0: the entry's index).
class CRunParamSelection {
public:
    // The stored entries in stored order. A drive without stored entries gets every status
    // entry of its model stored first, in table order; entries the model no longer has
    // are skipped.
    static std::vector<int> Entries(CConverterFile& file, const tagRecordModel& model);
    // The entry has an address on the link (serial: 0, Ethernet: 1); only those are shown.
    static bool HasAddress(const tagStatusEntry& entry, int linkType);
};
