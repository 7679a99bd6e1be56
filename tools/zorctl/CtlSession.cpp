/*
 * Builds the state every command needs, in a fixed order: LoadTexts installs the message texts,
 * Open reads the program folder, the project, the chosen drives and their models, and only then
 * does Connect create the machine objects and connect them. ForEachDrive then runs a command's
 * work on those drives, with one thread per link group. CCtlText, the setting store, the loader
 * and the drives keep pointers to this object's language handles, so the destructor clears the
 * global text and setting pointers.
 */
#include "CtlSession.h"

#include "CtlText.h"
#include "DatabaseLoader.h"
#include "FileBase.h"
#include "IniProfile.h"
#include "LinkSettings.h"
#include "ModelRegistry.h"
#include "ProjectText.h"
#include "SettingStore.h"
#include "SettingsLocation.h"
#include "StoragePath.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr size_t kCodeChars = 16;

// Tables that fail to load are left out, as the program goes on without them.
class CGoOn : public ILoadResultView {
public:
    // Returning true lets LoadModel go on with the tables that did load.
    bool Confirm(const std::vector<tagFailedTable>&) override { return true; }
};

} // namespace

CCtlSession::~CCtlSession() {
    // Machine objects first: they give their links back to the registry.
    m_drives.clear();
    // m_lan and m_settingsLan are destroyed with this object, so the global text and setting
    // stores must stop pointing at them.
    CCtlText::Use(nullptr);
    CSettingStore::Instance().SetLanHandle(nullptr);
}

int CCtlSession::Open(const CCtlOptions& options, const std::string& folder, std::string& error) {
    // The order is needed: LoadModels uses the machine list read from the program folder, and
    // PickDrives needs the project that ReadProject read.
    if (!OpenProgramFolder(folder, error) || !ReadProject(options.project, error) ||
        !PickDrives(options.drives, error) || !LoadModels(error))
        return kExitBadInput;
    return kExitOk;
}

void CCtlSession::LoadTexts(const std::string& folder) {
    const std::string index = folder + "/Language/language.ini";
    if (!fs::exists(index))
        return;
    const std::string settings = ResolveSettingIniPath(folder);
    // The language code is "EN" when the settings file lacks the entry.
    const std::string code = ProfileGetString("Setting", "Language", "EN", kCodeChars, settings);
    // The language store writes the chosen language back into its settings file: it
    // gets a scratch file, so that zorctl leaves the program's settings as they are.
    const std::string scratch =
        (fs::temp_directory_path() / ("zorctl-" + std::to_string(getpid()) + ".ini")).string();
    m_lan.InitLanguage(index);
    m_lan.SetSettingIniPathName(scratch);
    m_lan.LoadLanguage(scratch, folder, code);
    std::error_code ignored;
    // Removal errors are ignored, since the scratch file served only this load.
    fs::remove(scratch, ignored);
    CCtlText::Use(&m_lan);
}

bool CCtlSession::OpenProgramFolder(const std::string& folder, std::string& error) {
    if (!fs::exists(folder + "/Language/language.ini") || !fs::exists(folder + "/Database")) {
        error = CCtlText::Get("IDS_ZorCtl_str12",
                              "%s is no program folder (Language/ and Database/ are missing)",
                              {folder});
        return false;
    }
    const std::string settings = ResolveSettingIniPath(folder);
    m_settingsLan.SetSettingIniPathName(settings);
    CSettingStore::Instance().SetLanHandle(&m_settingsLan);
    // The settings file resolved from the program folder goes to both the setting store and the
    // link settings before the database is read.
    CSettingStore::Instance().LoadAll();
    SetLinkSettingsFile(settings);

    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    loader.SetLanguage(&m_lan);
    std::string state;
    if (!loader.LoadMachineList(folder, state)) {
        error =
            CCtlText::Get("IDS_ZorCtl_str13", "the machine list of %s/Database cannot be read: %s",
                          {folder, state});
        return false;
    }
    // The file lists follow the index of the current language, or "EN" when no language is loaded.
    loader.PrepareFileLists(m_lan.CurrentLanguage() ? m_lan.CurrentLanguage()->index : "EN",
                            folder);
    return true;
}

bool CCtlSession::ReadProject(const std::string& path, std::string& error) {
    // Read-only: a command never stamps or rewrites the project file.
    CFileBase file;
    const enErrorMessage opened =
        PathExists(path) ? file.OpenBaseFile(path, true) : FILE_OPEN_FAILED;
    if (opened != FILE_SUCCESS) {
        error =
            opened == FILE_NOT_STORAGE
                ? CCtlText::Get("IDS_ZorCtl_str14", "the project file %s is damaged", {path})
                : CCtlText::Get("IDS_ZorCtl_str15", "the project file %s cannot be opened", {path});
        return false;
    }
    // The text is capped at kMaxProjectText bytes. A negative length gives empty text, and the
    // read is skipped, leaving ParseProjectText to accept or reject it.
    const int32_t length = std::min<int32_t>(file.GetFileLength(), kMaxProjectText);
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    tagProjectSaveInfo header;
    if ((length > 0 && file.ReadBaseFile(text.data(), 0, length) != FILE_SUCCESS) ||
        !ParseProjectText(text, header, m_project)) {
        error = CCtlText::Get("IDS_ZorCtl_str14", "the project file %s is damaged", {path});
        return false;
    }
    m_projectFolder = FolderOfPath(path);
    // A bare file name has no folder part, so the current folder is used.
    if (m_projectFolder.empty())
        m_projectFolder = ".";
    return true;
}

const tagConverterInfo* CCtlSession::FindInProject(const std::string& name) const {
    for (const tagConverterInfo& info : m_project)
        if (info.strSecondName == name || info.strKey == name)
            return &info;
    return nullptr;
}

bool CCtlSession::PickDrives(const std::vector<std::string>& names, std::string& error) {
    if (names.empty()) {
        m_chosen = m_project;
        return true;
    }
    // Chosen drives keep project order, not the order of --drive. The break adds each project
    // entry at most once, even when several names match it.
    for (const tagConverterInfo& info : m_project)
        for (const std::string& name : names)
            if (info.strSecondName == name || info.strKey == name) {
                m_chosen.push_back(info);
                break;
            }
    // Every name must match a drive of the project, and the first name that does not is reported.
    for (const std::string& name : names)
        if (FindInProject(name) == nullptr) {
            error = CCtlText::Get("IDS_ZorCtl_str16", "the project has no drive \"%s\"", {name});
            return false;
        }
    return true;
}

bool CCtlSession::LoadModels(std::string& error) {
    CModelRegistry& registry = CModelRegistry::Instance();
    for (const tagConverterInfo& info : m_chosen) {
        const std::string& model = info.strMachineType;
        if (registry.MachineListRecord(model) == nullptr) {
            error = CCtlText::Get("IDS_ZorCtl_str17",
                                  "drive %s: model \"%s\" is not in the machine list",
                                  {info.strKey, model});
            return false;
        }
        CGoOn goOn;
        // A model must be in the machine list, must load, and must then be found in the registry.
        // CGoOn lets a load with failed tables still count as loaded.
        if (!CDatabaseLoader::Instance().LoadModel(model, nullptr, &goOn) ||
            !registry.Find(model, "")) {
            error = CCtlText::Get("IDS_ZorCtl_str18", "the tables of model %s cannot be loaded",
                                  {model});
            return false;
        }
    }
    return true;
}

void CCtlSession::Connect() {
    CModelRegistry& registry = CModelRegistry::Instance();
    // Each drive gets its model's registry entry and machine-list record, both of which LoadModels
    // has checked.
    for (const tagConverterInfo& info : m_chosen)
        m_drives.push_back(
            std::make_unique<CCtlDrive>(info, registry.Find(info.strMachineType, ""),
                                        registry.MachineListRecord(info.strMachineType), &m_lan));
    for (auto& drive : m_drives)
        drive->Connect();
}

void CCtlSession::ForEachDrive(const std::function<void(size_t, CCtlDrive&)>& work) {
    // Drives that share a LinkGroup stay on one thread in project order, and each group gets its
    // own thread. Example: groups A, B, A give two threads, one of them running drives 0 and 2.
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < m_drives.size(); ++i)
        groups[m_drives[i]->LinkGroup()].push_back(i);
    std::vector<std::thread> threads;
    for (const auto& [group, members] : groups)
        threads.emplace_back([&, members = members] {
            for (size_t i : members)
                work(i, *m_drives[i]);
        });
    for (std::thread& thread : threads)
        thread.join();
}
