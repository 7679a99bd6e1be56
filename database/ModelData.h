#pragma once

#include "DatabaseTypes.h"

#include <atomic>
#include <map>
#include <memory>

// Everything the tables say about one drive model (or one sub-type of it). Filled while
// its tables load, read-only afterwards.
class CModelData {
public:
    static constexpr int kMachineGroups = 30; // the machine object uses groups 0 to 29

    std::map<int, tagFunctionGroup> groups;
    tagFunctionGroup special;
    std::shared_ptr<const tagSignalTable> ethernetSignals;
    std::shared_ptr<const tagSignalTable> serialSignals;
    std::shared_ptr<const tagStatusTable> status;
    std::shared_ptr<const tagAlarmTable> alarms;
    std::atomic<bool> loaded{false};

    // The parameter at a position of a group, or null.
    const tagParameter* Parameter(int group, int position) const;
    // Parameters in a group (0 when the group does not exist).
    int ParameterCount(int group) const;
    // The parameter's address on the link type (kLinkSerial, kLinkEthernet); -1 for another
    // link type or a position beyond the group.
    int32_t ParameterAddress(int group, int position, int linkType) const;
    // group * 65536 + position of the first parameter of groups 0 to 29 with this address
    // on the link type, or -1.
    int32_t ParameterByAddress(int32_t address, int linkType) const;

    // The value a drive stores for the parameter's default: 0xFFFF when the default depends
    // on the drive (its text is machineDependentText), else the default scaled by |scale|
    // with 0.2 of a step added away from zero.
    static uint16_t DefaultValue(const tagParameter& parameter,
                                 const std::string& machineDependentText);
};
