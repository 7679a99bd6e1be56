/*
 * Builds the records of a parameter data file from the model's tables, writes them into a
 * data-file container and reads them back. A file holds one header record (one string, no values)
 * followed by one two-value record per parameter. ParameterRecord packs group, position and choice
 * into one integer and DecodeParameter unpacks it again. Read accepts a file only if the header
 * and every later record decode; otherwise it returns no records at all.
 */
#include "ParameterFile.h"

#include "DataFile.h"
#include "ModelData.h"

namespace {

// Parameters with attribute 0 or 1 start out chosen for a download.
constexpr int kChoiceAttributeLimit = 2;
// Group in the top byte, position in the next, choice flag in the low 16 bits: group 3, position
// 5, chosen gives 3*16777216 + 5*65536 + 1 = 50659329, which decodes back to 3, 5 and true.
constexpr int32_t kGroupFactor = 16777216;
constexpr int32_t kPositionFactor = 65536;

tagValueInfo HeaderRecord(const std::string& modelName) {
    tagValueInfo tip;
    tip.nStrNum = 1;
    tip.strValue[0] = modelName;
    tip.nValueNum = 0;
    return tip;
}

tagValueInfo ParameterRecord(const tagParameterRecord& record) {
    tagValueInfo tip;
    tip.nStrNum = 0;
    tip.nValueNum = 2;
    tip.nValue[0] = record.nGroup * kGroupFactor + record.nPosition * kPositionFactor +
                    (record.bChosen ? 1 : 0);
    tip.nValue[1] = record.wValue;
    return tip;
}

bool DecodeParameter(const tagValueInfo& tip, tagParameterRecord& record) {
    // A record carrying strings, fewer than two values or a negative code is not a parameter
    // record; the header record fails here because it has a string.
    if (tip.nStrNum != 0 || tip.nValueNum < 2 || tip.nValue[0] < 0)
        return false;
    const auto code = static_cast<uint32_t>(tip.nValue[0]);
    record.nGroup = static_cast<int>(code >> 24);
    record.nPosition = static_cast<int>((code >> 16) & 0xFF);
    // Any non-zero low half counts as chosen, not only 1.
    record.bChosen = (code & 0xFFFF) != 0;
    record.wValue = static_cast<uint16_t>(tip.nValue[1]);
    // Only the group is range-checked here; the position is not compared with the model's tables.
    return record.nGroup < CModelData::kMachineGroups;
}

} // namespace

std::vector<tagParameterRecord>
CParameterFile::Records(const CModelData& model, int hiddenGroup,
                        const std::function<uint16_t(int group, int number)>& valueOf) {
    std::vector<tagParameterRecord> records;
    for (int group = 0; group < CModelData::kMachineGroups; ++group) {
        if (group == hiddenGroup)
            continue;
        for (int position = 0; position < model.ParameterCount(group); ++position) {
            const tagParameter& parameter = *model.Parameter(group, position);
            // The record keeps the table position, while valueOf is asked by parameter number.
            records.push_back({group, position, parameter.nAttribute < kChoiceAttributeLimit,
                               valueOf(group, parameter.nNumber)});
        }
    }
    return records;
}

enErrorMessage CParameterFile::Write(const std::string& path, const std::string& modelName,
                                     const std::vector<tagParameterRecord>& records) {
    CDataFile file;
    if (const enErrorMessage error = file.Open(path, true); error != FILE_SUCCESS)
        return error;
    // Every record in memory first, then the whole file in one rewrite.
    file.AddTip(HeaderRecord(modelName), false, false);
    for (const tagParameterRecord& record : records)
        file.AddTip(ParameterRecord(record), false, false);
    // A failed save is reported as FILE_CREATE_FAILED whatever its cause.
    return file.Save() ? FILE_SUCCESS : FILE_CREATE_FAILED;
}

CParameterFile::enReadResult CParameterFile::Read(const std::string& path, std::string& modelName,
                                                  std::vector<tagParameterRecord>& records) {
    // Cleared first, and again on a bad record, so a failed read never leaves a partial list.
    records.clear();
    CDataFile file;
    const enErrorMessage error = file.Open(path, false, true);
    // A file that is no container and one whose records do not decode are both 3.
    if (error != FILE_SUCCESS)
        return error == FILE_NOT_STORAGE ? READ_NOT_PARAMETERS : READ_OPEN_FAILED;
    // Record 0 must be the header: exactly one string and no values.
    const tagValueInfo* header = file.GetTip(0);
    if (header == nullptr || header->nStrNum != 1 || header->nValueNum != 0)
        return READ_NOT_PARAMETERS;
    // modelName is set before the parameter records are checked, so it may already be changed when
    // a later record makes the read fail.
    modelName = header->strValue[0];
    // A file holding only the header reads as READ_OK with no records.
    for (int i = 1; i < file.GetTipCount(); ++i) {
        tagParameterRecord record;
        if (!DecodeParameter(*file.GetTip(i), record)) {
            records.clear();
            return READ_NOT_PARAMETERS;
        }
        records.push_back(record);
    }
    return READ_OK;
}
