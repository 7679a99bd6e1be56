#pragma once

#include "ParameterFile.h"

#include <string>
#include <vector>

class CMachine;

// A parameter set as JSON, for scripts and version control: a header with the model and
// the version text of its machine list entry, then per parameter its code label, group,
// number, register on the drive's link, raw value, value text, unit and choice.
class CParameterJson {
public:
    // Writes the records with the machine's texts; false when the file cannot be written.
    static bool Write(const CMachine& machine, const std::vector<tagParameterRecord>& records,
                      const std::string& path);
    // Reads a file: READ_OPEN_FAILED when it cannot be read, READ_NOT_PARAMETERS when it
    // is no parameter set (or names codes the model does not have, by group and number).
    // The records come back in the model's group and table order.
    static CParameterFile::enReadResult Read(const std::string& path, std::string& modelName,
                                             std::vector<tagParameterRecord>& records);
};
