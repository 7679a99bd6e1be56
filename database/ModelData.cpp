/*
 * Looks up a model's parameters by group and position, and converts a parameter's default text
 * into the 16-bit word a drive stores.
 */
#include "ModelData.h"

#include <cmath>
#include <cstdlib>

const tagParameter* CModelData::Parameter(int group, int position) const {
    const auto it = groups.find(group);
    if (it == groups.end() || position < 0 ||
        static_cast<size_t>(position) >= it->second.parameters.size())
        return nullptr;
    return &it->second.parameters[static_cast<size_t>(position)];
}

int CModelData::ParameterCount(int group) const {
    const auto it = groups.find(group);
    return it == groups.end() ? 0 : static_cast<int>(it->second.parameters.size());
}

int32_t CModelData::ParameterAddress(int group, int position, int linkType) const {
    const tagParameter* p = Parameter(group, position);
    if (!p)
        return -1;
    if (linkType == kLinkSerial)
        return p->nSerialAddr;
    if (linkType == kLinkEthernet)
        return p->nEthernetAddr;
    return -1;
}

int32_t CModelData::ParameterByAddress(int32_t address, int linkType) const {
    // Groups are searched in order, then positions, so the first match wins. The result packs the
    // position, not the parameter's number, and an address of -1 never matches.
    for (int group = 0; group < kMachineGroups; ++group) {
        for (int position = 0; position < ParameterCount(group); ++position) {
            const int32_t a = ParameterAddress(group, position, linkType);
            if (a == address && a != -1)
                return group * 65536 + position;
        }
    }
    return -1;
}

uint16_t CModelData::DefaultValue(const tagParameter& parameter,
                                  const std::string& machineDependentText) {
    if (parameter.defaultText == machineDependentText)
        return 0xFFFF;
    const double d = std::strtod(parameter.defaultText.c_str(), nullptr);
    const double s = std::abs(static_cast<double>(parameter.nScale));
    // Example: "2.35" with scale 100 gives (2.35 + 0.002) × 100 = 235.2, which truncates to 235
    // even if the product falls slightly low. "-1.5" with scale 10 gives -15.2, truncated to -15
    // and stored as 65521. Text that strtod cannot read gives 0.
    const double scaled = d >= 0 ? (d + 0.2 / s) * s : (d - 0.2 / s) * s;
    // A negative default is kept as its 16-bit two's complement, as the drive holds it.
    return static_cast<uint16_t>(static_cast<int32_t>(std::trunc(scaled)));
}
