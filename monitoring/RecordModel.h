#pragma once

#include "DatabaseTypes.h"

#include <memory>
#include <string>

class CModelData;

// What the record views need to know of the shown drive to turn its records into texts:
// the model and its tables, the link the drive is reached over, and the language texts
// the rows use.
struct tagRecordModel {
    std::string model;                            // "VX7100", "eVARG", "VX410", ...
    const CModelData* data = nullptr;             // the model's tables, null while unknown
    std::shared_ptr<const CModelData> keep;       // holds data when it came from the registry
    const tagMachineListRecord* record = nullptr; // the model's machine-list row
    int linkType = kLinkSerial;                   // kLinkSerial or kLinkEthernet
    bool hexNumbering = false;                    // the model numbers codes in hexadecimal
    std::string modelDependentText;               // text of "IDS_TYPE_MACHINE"
    std::string noFaultText;                      // text of "IDS_CMachine_str22"
    std::string languageCode;                     // "EN", "CN", ...
};
