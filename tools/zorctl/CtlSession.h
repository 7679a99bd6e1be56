#pragma once

#include "CtlDrive.h"
#include "CtlOptions.h"
#include "FileBaseDefine.h"
#include "KSLanHandle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What every zorctl command stands on: the program folder (language texts, settings,
// the device database), the project's drives and their machine objects.
class CCtlSession {
public:
    CCtlSession() = default;
    ~CCtlSession();
    CCtlSession(const CCtlSession&) = delete;
    CCtlSession& operator=(const CCtlSession&) = delete;

    // The language texts of the program folder, for every message from now on; nothing
    // when the folder has none (the messages stay English).
    void LoadTexts(const std::string& programFolder);
    // Reads the program folder and the project, picks the drives and loads their
    // models; kExitBadInput with the reason otherwise. Nothing is written.
    int Open(const CCtlOptions& options, const std::string& programFolder, std::string& error);
    // Creates the drives' machine objects and connects them (the main thread).
    void Connect();

    std::vector<std::unique_ptr<CCtlDrive>>& Drives() { return m_drives; }
    // The drive of the project (chosen or not) with this name or key, or null.
    const tagConverterInfo* FindInProject(const std::string& name) const;
    const std::string& ProjectFolder() const { return m_projectFolder; }
    std::string Text(const std::string& key) const { return m_lan.LoadIniString(key); }
    const CKSLanHandle& Lan() const { return m_lan; }

    // Runs work for every drive: drives of different link groups on threads of their
    // own, drives of one group one after another in project order. Returns once all
    // ended.
    void ForEachDrive(const std::function<void(size_t index, CCtlDrive& drive)>& work);

private:
    bool OpenProgramFolder(const std::string& folder, std::string& error);
    bool ReadProject(const std::string& path, std::string& error);
    bool PickDrives(const std::vector<std::string>& names, std::string& error);
    bool LoadModels(std::string& error);

    CKSLanHandle m_lan;         // texts
    CKSLanHandle m_settingsLan; // names the settings file for the setting store
    std::string m_projectFolder;
    std::vector<tagConverterInfo> m_project;
    std::vector<tagConverterInfo> m_chosen;
    std::vector<std::unique_ptr<CCtlDrive>> m_drives;
};
