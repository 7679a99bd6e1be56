#pragma once

#include "FileBaseDefine.h"
#include "Machine.h"
#include "ProjectAllFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The one open project of the program: its storage and one machine object per drive,
// in project order. Posted messages carry a raw machine object pointer, so whoever
// receives one asks Contains() before touching it. Used from the user-interface thread.
class CProjectHolder {
public:
    // Loads a model's tables before its machine objects are built; false refuses the drive.
    using ModelLoader = std::function<bool(const std::string& model)>;

    CProjectHolder();
    ~CProjectHolder();
    CProjectHolder(const CProjectHolder&) = delete;
    CProjectHolder& operator=(const CProjectHolder&) = delete;

    static CProjectHolder& Instance();

    // Where the machine objects post and whose texts they use.
    void SetMachineSetup(const tagMachineSetup& setup) { m_setup = setup; }
    void SetModelLoader(ModelLoader loader) { m_loadModel = std::move(loader); }

    // Creates <folder>/<name>/<name>.ipj with its first drive; nothing stays open on failure.
    bool NewProject(const tagConverterInfo& first, const std::string& name,
                    const std::string& folder);
    // Opens a project and builds a machine object per stored drive; nothing stays open on
    // failure.
    bool OpenProject(const std::string& path);
    bool AddDrive(const tagConverterInfo& info);
    // Why the last AddDrive refused the drive in the storage (FILE_SUCCESS when it was
    // the model's tables or nothing).
    enErrorMessage LastAddError() const { return m_lastAddError; }
    void RemoveDrive(const std::string& key);
    void DeleteAllMachines();
    void CloseProject();
    // Copies the project to the path's folder under the path's file name.
    bool SaveAs(const std::string& path);
    // Stores a drive's changed record (its link settings) in the project.
    bool ModifyDrive(const tagConverterInfo& info);

    bool IsOpen() const { return !m_path.empty(); }
    const std::string& ProjectPath() const { return m_path; }
    size_t Count() const { return m_drives.size(); }
    CMachine* Machine(size_t index) const;
    CMachine* FindMachine(const std::string& key) const;
    bool Contains(const void* machine) const;
    // The drive record of a machine object of the project, if it is one.
    std::optional<tagConverterInfo> InfoOf(const CMachine* machine) const;
    std::vector<tagConverterInfo> Drives() const;
    // The running number of drive names stored in the project file.
    int MaxNameNum() const;
    bool SetMaxNameNum(int number);
    CProjectAllFile& Storage() { return m_storage; }

private:
    struct tagDrive {
        std::string key;
        std::unique_ptr<CMachine> machine;
    };
    bool AddMachine(const tagConverterInfo& info);
    // Takes the machine objects out of the list before destroying them: their
    // destruction dispatches pending messages, which must not find them any more.
    void Destroy(std::vector<tagDrive> drives);

    tagMachineSetup m_setup;
    ModelLoader m_loadModel;
    CProjectAllFile m_storage;
    std::vector<tagDrive> m_drives;
    std::string m_path;
    enErrorMessage m_lastAddError = FILE_SUCCESS;
};
