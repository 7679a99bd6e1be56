/*
 * Opens the program folder's language store in English and its machine list, then loads the tables
 * of single models. Open configures the shared loader and gives it this catalogue's language
 * handle; Load then reads the machine list record and the model's tables through it.
 * ModelDependentText reads the English text that marks a rating-dependent default.
 */
#include "ModelCatalogue.h"

#include "DatabaseLoader.h"
#include "ModelRegistry.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

bool CModelCatalogue::Open(const std::string& programFolder, std::string& error) {
    // Without this index the folder is treated as not being a program folder.
    const std::string index = programFolder + "/Language/language.ini";
    if (!std::filesystem::exists(index)) {
        error = "no language list " + index + " (is " + programFolder + " a program folder?)";
        return false;
    }
    // The language store writes the chosen language into its settings file; give it a
    // scratch file so that the program folder's settings stay untouched.
    const std::string settings =
        (std::filesystem::temp_directory_path() / ("zorsim-" + std::to_string(getpid()) + ".ini"))
            .string();
    m_lan.InitLanguage(index);
    m_lan.SetSettingIniPathName(settings);
    m_lan.LoadLanguage(settings, programFolder, "EN");
    // The scratch file is needed only while the language loads.
    std::remove(settings.c_str());
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    loader.SetLanguage(&m_lan);
    std::string state;
    if (!loader.LoadMachineList(programFolder, state)) {
        error = "the machine list of " + programFolder + "/Database cannot be read: " + state;
        return false;
    }
    loader.PrepareFileLists("EN", programFolder);
    return true;
}

std::shared_ptr<const CModelData>
CModelCatalogue::Load(const std::string& model, tagMachineListRecord& record, std::string& error) {
    const tagMachineListRecord* listed = CModelRegistry::Instance().MachineListRecord(model);
    if (listed == nullptr) {
        error = "model \"" + model + "\" is not in the machine list";
        return nullptr;
    }
    // The record is copied before the tables are loaded.
    record = *listed;
    if (!CDatabaseLoader::Instance().LoadModel(model, nullptr, nullptr)) {
        error = "the tables of model " + model + " cannot be loaded";
        return nullptr;
    }
    auto data = CModelRegistry::Instance().Find(model, "");
    // Both tables are required; the drive's register map reads the status table without checking
    // it.
    if (!data || !data->status || !data->alarms) {
        error = "model " + model + " lacks its status or alarm table";
        return nullptr;
    }
    return data;
}

std::string CModelCatalogue::ModelDependentText() const {
    return m_lan.LoadIniString("IDS_TYPE_MACHINE");
}
