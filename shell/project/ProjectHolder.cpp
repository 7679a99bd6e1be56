/*
 * Owns the open project: its storage, the global project-file pointer and one machine object per
 * stored drive, kept in project order under the drive's key. A drive is first checked by the model
 * loader, then recorded in the storage, then given a machine object, so that a refusal at an
 * earlier step leaves the later ones untouched. Opening and creating undo everything on failure.
 * Machine objects are always taken out of the list before they are destroyed.
 */
#include "ProjectHolder.h"

#include "Logger.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

CProjectHolder::CProjectHolder() = default;

CProjectHolder::~CProjectHolder() {
    CloseProject();
}

// A function-local static, built on first use; its destructor closes the project at program exit.
CProjectHolder& CProjectHolder::Instance() {
    static CProjectHolder holder;
    return holder;
}

bool CProjectHolder::NewProject(const tagConverterInfo& first, const std::string& name,
                                const std::string& folder) {
    // The path is cleared first and set only at the end, so IsOpen stays false through every
    // failure below.
    m_path.clear();
    // A model whose tables cannot be loaded leaves no project behind.
    if (m_loadModel && !m_loadModel(first.strMachineType))
        return false;
    if (m_storage.CreateProject(folder, name, &first) != FILE_SUCCESS)
        return false;
    // The global pointer is reset in each failure path after this point.
    g_pProjectFile = &m_storage;
    if (!AddDrive(first)) {
        DeleteAllMachines();
        m_storage.CloseProject();
        g_pProjectFile = nullptr;
        return false;
    }
    // Folder "/p" and name "a" give "/p/a/a" followed by the project extension.
    m_path = folder + "/" + name + "/" + name + std::string(CProjectFile::kProjectExtension);
    return true;
}

bool CProjectHolder::OpenProject(const std::string& path) {
    if (m_storage.OpenProject(path) != FILE_SUCCESS)
        return false;
    g_pProjectFile = &m_storage;
    m_path = path;
    const tagProjectSaveInfo& info = m_storage.GetInfo();
    for (int i = 0; i < info.nConverterNum; ++i) {
        // A missing record or a refused model closes the whole project, so a project is never left
        // with only some of its drives.
        if (!info.pConverterInfo[size_t(i)] || !AddMachine(*info.pConverterInfo[size_t(i)])) {
            CloseProject();
            return false;
        }
    }
    return true;
}

bool CProjectHolder::AddMachine(const tagConverterInfo& info) {
    if (m_loadModel && !m_loadModel(info.strMachineType)) {
        ZLOG_WARN("the tables of model " << info.strMachineType << " are not loaded");
        return false;
    }
    CConverterFile* file = m_storage.FindConverterFile(info.strKey);
    // The machine object gets the drive's record, its converter file and the shared setup, and is
    // appended in project order.
    m_drives.push_back({info.strKey, std::make_unique<CMachine>(info, file, m_setup)});
    return true;
}

bool CProjectHolder::AddDrive(const tagConverterInfo& info) {
    // The model's tables come first, so that a refused model leaves the project unchanged.
    m_lastAddError = FILE_SUCCESS;
    if (m_loadModel && !m_loadModel(info.strMachineType))
        return false;
    m_lastAddError = m_storage.AddConverter(&info);
    if (m_lastAddError != FILE_SUCCESS)
        return false;
    if (!AddMachine(info))
        return false;
    // A new drive's converter file starts with one empty runtime value record.
    if (CConverterFile* file = m_storage.FindConverterFile(info.strKey))
        file->AddRuntime(tagValueInfo{});
    return true;
}

void CProjectHolder::RemoveDrive(const std::string& key) {
    if (m_storage.DelConverter(key) != FILE_SUCCESS)
        return;
    std::vector<tagDrive> removed;
    // Every entry with the key is taken out, and only after the storage has deleted the drive.
    for (auto it = m_drives.begin(); it != m_drives.end();) {
        if (it->key == key) {
            removed.push_back(std::move(*it));
            it = m_drives.erase(it);
        } else {
            ++it;
        }
    }
    Destroy(std::move(removed));
}

void CProjectHolder::DeleteAllMachines() {
    std::vector<tagDrive> all;
    // The swap empties the list before any machine object is destroyed.
    all.swap(m_drives);
    Destroy(std::move(all));
}

void CProjectHolder::Destroy(std::vector<tagDrive> drives) {
    // Destroyed last to first, while the list no longer names them.
    while (!drives.empty())
        drives.pop_back();
}

void CProjectHolder::CloseProject() {
    DeleteAllMachines();
    // The storage is closed only while the global pointer names it, so a second CloseProject, or
    // one after a failed new project, does not close it again.
    if (g_pProjectFile == &m_storage) {
        m_storage.CloseProject();
        g_pProjectFile = nullptr;
    }
    m_path.clear();
}

bool CProjectHolder::SaveAs(const std::string& path) {
    if (!IsOpen())
        return false;
    const std::filesystem::path target(path);
    // "/x/copy.ipj" gives folder "/x" and name "copy", so the extension is dropped; a path with no
    // file name is refused.
    std::string name = target.stem().string();
    if (name.empty())
        return false;
    return m_storage.SaveAs(target.parent_path().string(), name);
}

bool CProjectHolder::ModifyDrive(const tagConverterInfo& info) {
    // The converter file is updated only after the project record accepted the change.
    if (!m_storage.ModifyInfo(&info))
        return false;
    if (CConverterFile* file = m_storage.FindConverterFile(info.strKey))
        file->ModifyInfo(&info);
    return true;
}

CMachine* CProjectHolder::Machine(size_t index) const {
    return index < m_drives.size() ? m_drives[index].machine.get() : nullptr;
}

CMachine* CProjectHolder::FindMachine(const std::string& key) const {
    for (const auto& drive : m_drives)
        if (drive.key == key)
            return drive.machine.get();
    return nullptr;
}

bool CProjectHolder::Contains(const void* machine) const {
    // Only addresses are compared, so a pointer from a posted message is never dereferenced here;
    // null is never contained.
    return machine && std::any_of(m_drives.begin(), m_drives.end(), [machine](const tagDrive& d) {
               return d.machine.get() == machine;
           });
}

std::optional<tagConverterInfo> CProjectHolder::InfoOf(const CMachine* machine) const {
    for (const auto& drive : m_drives)
        if (drive.machine.get() == machine)
            if (const CConverterFile* file = m_storage.FindConverterFile(drive.key))
                return file->GetInfo();
    // Also empty for a machine in the list whose key has no converter file.
    return std::nullopt;
}

std::vector<tagConverterInfo> CProjectHolder::Drives() const {
    std::vector<tagConverterInfo> drives;
    // During NewProject the global pointer already names the storage while the path is still
    // empty, so the records can be read before the project counts as open.
    if (!IsOpen() && g_pProjectFile != &m_storage)
        return drives;
    const tagProjectSaveInfo& info = m_storage.GetInfo();
    for (int i = 0; i < info.nConverterNum; ++i)
        if (const tagConverterInfo* record = info.pConverterInfo[size_t(i)])
            drives.push_back(*record);
    return drives;
}

int CProjectHolder::MaxNameNum() const {
    // atoi gives 0 for an empty or non-numeric stored value.
    return std::atoi(m_storage.GetInfo().strMaxNameNum.c_str());
}

bool CProjectHolder::SetMaxNameNum(int number) {
    return m_storage.setMaxNum(std::to_string(number));
}
