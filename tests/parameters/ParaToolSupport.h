#pragma once

// The pieces the parameter grid screenshots and benchmark share: a model's tables loaded
// in a language, and a machine object without a link whose values are the model's
// defaults, as a drive fresh from the factory would answer them.

#include "DatabaseLoader.h"
#include "FileBaseDefine.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "ModelData.h"
#include "ModelRegistry.h"

#include <memory>
#include <string>

namespace paratool {

class CAcceptAll : public ILoadResultView {
public:
    bool Confirm(const std::vector<tagFailedTable>&) override { return true; }
};

// Loads the machine list and one model's tables in the store's language (code "EN",
// "CN"), dropping what an earlier call loaded.
inline bool LoadModel(CKSLanHandle& lan, const std::string& programFolder, const std::string& code,
                      const std::string& model) {
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    loader.Clear();
    CModelRegistry::Instance().Clear();
    loader.SetLanguage(&lan);
    std::string state;
    if (!loader.LoadMachineList(programFolder, state))
        return false;
    loader.PrepareFileLists(code, programFolder);
    CAcceptAll accept;
    return loader.LoadModel(model, nullptr, &accept);
}

// A drive of the model without a link; every value is its parameter's default. With a
// drive file, its history and selection are kept there.
inline std::unique_ptr<CMachine> FactoryDrive(const std::string& model, const CKSLanHandle& lan,
                                              CConverterFile* file = nullptr) {
    tagConverterInfo info;
    info.strMachineType = model;
    info.strKey = "drive";
    info.nLinkType = 1;
    auto machine = std::make_unique<CMachine>(info, file, tagMachineSetup{nullptr, &lan, false});
    const auto& data = machine->ModelData();
    if (!data)
        return machine;
    // Tools only: the values a read would have stored, put straight into the tables.
    auto& decoder = const_cast<CMachineDecoder&>(machine->Data());
    const std::string dependent = lan.LoadIniString("IDS_TYPE_MACHINE");
    for (const auto& [group, definition] : data->groups)
        for (const tagParameter& p : definition.parameters)
            if (group < CMachineDecoder::kGroups && p.nNumber >= 0 &&
                p.nNumber < CMachineDecoder::kSlotsPerGroup)
                decoder.SetParameterValue(group, p.nNumber, CModelData::DefaultValue(p, dependent));
    return machine;
}

} // namespace paratool
