#pragma once

#include "FileBaseDefine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CModelData;

// One parameter of a parameter data file: where it sits in the model's tables, whether
// it is chosen for a download, and its value as the drive holds it.
struct tagParameterRecord {
    int nGroup = 0;
    int nPosition = 0; // index in the group's table
    bool bChosen = false;
    uint16_t wValue = 0;

    bool operator==(const tagParameterRecord&) const = default;
};

// The parameter data file (".dat") that an upload writes and a download reads: a
// record naming the drive model, then one record per parameter with value 0 = group
// << 24 | position << 16 | choice flag and value 1 = the 16-bit value.
class CParameterFile {
public:
    enum enReadResult {
        READ_OK = 0,
        READ_OPEN_FAILED,   // missing or unreadable
        READ_NOT_PARAMETERS // no container, damaged records, or records of another kind
    };

    // The records of groups 0 to 29 in table order, the hidden group left out (-1: none),
    // each with valueOf(group, number). Chosen are the parameters whose attribute is
    // below 2, as the file is first written.
    static std::vector<tagParameterRecord>
    Records(const CModelData& model, int hiddenGroup,
            const std::function<uint16_t(int group, int number)>& valueOf);
    // Writes the file whole (replacing one that exists); the container's error otherwise.
    static enErrorMessage Write(const std::string& path, const std::string& modelName,
                                const std::vector<tagParameterRecord>& records);
    // Reads a file without changing it.
    static enReadResult Read(const std::string& path, std::string& modelName,
                             std::vector<tagParameterRecord>& records);
};
