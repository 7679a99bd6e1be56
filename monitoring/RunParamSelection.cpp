/*
 * Keeps the run-parameter view's choice of status entries in the drive's run-parameter file, one
 * record per entry with the entry index in value 0. Entries seeds an empty file with every entry
 * and then reads the file back. HasAddress filters the entries by link.
 */
#include "RunParamSelection.h"

#include "ConverterFile.h"
#include "ModelData.h"

std::vector<int> CRunParamSelection::Entries(CConverterFile& file, const tagRecordModel& model) {
    std::vector<int> entries;
    if (model.data == nullptr || model.data->status == nullptr)
        return entries;
    const int count = static_cast<int>(model.data->status->entries.size());
    // The seeded records pass through the same read-back loop as stored ones.
    if (file.GetRuntimeCount() == 0) {
        for (int index = 0; index < count; ++index) {
            tagValueInfo record;
            record.nValueNum = 1;
            record.nValue[0] = index;
            file.AddRuntime(record);
        }
    }
    for (int i = 0; i < file.GetRuntimeCount(); ++i) {
        const tagValueInfo* record = file.GetRuntime(i);
        // Indices that are out of range for the current table are skipped.
        if (record && record->nValueNum > 0 && record->nValue[0] >= 0 && record->nValue[0] < count)
            entries.push_back(record->nValue[0]);
    }
    return entries;
}

bool CRunParamSelection::HasAddress(const tagStatusEntry& entry, int linkType) {
    // An address of 0 or below counts as none, and an unknown link type has no addresses.
    if (linkType == kLinkEthernet)
        return entry.nEthernetAddr >= 1;
    if (linkType == kLinkSerial)
        return entry.nSerialAddr >= 1;
    return false;
}
