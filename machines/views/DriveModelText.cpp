/*
 * Maps drive model names to the texts shown for them. Three rectifier models have a language key,
 * found by exact name; every other model is shown by its own name.
 */
#include "DriveModelText.h"

#include "KSLanHandle.h"

#include <array>
#include <string_view>

namespace {

struct tagNamedModel {
    std::string_view model;
    const char* key;
};

// The rectifier models whose names the language files hold.
constexpr std::array<tagNamedModel, 3> kNamedRectifiers{
    {{"RTA150ARECTIFIER", "IDS_RECTIFIER_RTA150A"},
     {"VX620RECTIFIER", "IDS_RECTIFIER_VX620"},
     {"VX4100RECTIFIER", "IDS_RECTIFIER_VX4100"}}};

} // namespace

const std::vector<std::string>& OfferedDriveModels() {
    // Built once on first use; the returned reference stays valid afterwards.
    static const std::vector<std::string> models{
        "VX410",          "RTA150A",        "RTA180", "VX4100", "VX7100", "MQL310",
        "VX310",          "VX47",           "VX12",   "VX210",  "VX620",  "RTA150ARECTIFIER",
        "VX620RECTIFIER", "VX4100RECTIFIER"};
    return models;
}

std::string RectifierTextKey(const std::string& model) {
    // The match is exact and case-sensitive, so "vx620rectifier" gets no key and is shown as
    // written.
    for (const tagNamedModel& named : kNamedRectifiers)
        if (model == named.model)
            return named.key;
    return {};
}

std::string DriveModelText(const std::string& model, const CKSLanHandle* lan) {
    const std::string key = RectifierTextKey(model);
    if (key.empty())
        return model;
    return lan ? lan->LoadIniString(key) : key;
}
