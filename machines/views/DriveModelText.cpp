#include "DriveModelText.h"

#include "KSLanHandle.h"

#include <array>
#include <string_view>

namespace {

constexpr std::string_view kRectifierSuffix = "RECTIFIER";

// The rectifier models whose names the language files hold.
constexpr std::array<std::string_view, 3> kNamedRectifiers{"RTA150ARECTIFIER", "VX620RECTIFIER",
                                                           "VX4100RECTIFIER"};

} // namespace

const std::vector<std::string>& OfferedDriveModels() {
    static const std::vector<std::string> models{
        "VX410",          "RTA150A",        "RTA180", "VX4100", "VX7100", "MQL310",
        "VX310",          "VX47",           "VX12",   "VX210",  "VX620",  "RTA150ARECTIFIER",
        "VX620RECTIFIER", "VX4100RECTIFIER"};
    return models;
}

std::string RectifierTextKey(const std::string& model) {
    for (const std::string_view named : kNamedRectifiers)
        if (model == named) {
            std::string key = "IDS_RECTIFIER_";
            key.append(named.substr(0, named.size() - kRectifierSuffix.size()));
            return key;
        }
    return {};
}

std::string DriveModelText(const std::string& model, const CKSLanHandle* lan) {
    const std::string key = RectifierTextKey(model);
    if (key.empty())
        return model;
    return lan ? lan->LoadIniString(key) : key;
}
