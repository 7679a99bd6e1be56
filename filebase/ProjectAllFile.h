#pragma once

#include "ConverterFile.h"
#include "FileBaseDefine.h"
#include "ProjectFile.h"

#include <memory>
#include <string>
#include <vector>

// The open project as the program uses it: the project file, its folder, and one
// CConverterFile per drive in project order. Called from the user-interface thread
// and the machine objects' handlers, never from two threads at once.
class CProjectAllFile : public CProjectFile {
public:
    CProjectAllFile() = default;
    ~CProjectAllFile() override;

    // Creates the project (see CProjectFile) and deletes any folder left under it with
    // the record's key; the drive itself is added by AddConverter.
    enErrorMessage CreateProject(const std::string& folder, const std::string& name,
                                 const tagConverterInfo* record) override;
    // Opens the project and every drive's files, emptying the day files of the days
    // that passed while the project was closed. A damaged record file is moved aside
    // (GetMovedFiles); any other failure closes everything without writing the
    // project file.
    enErrorMessage OpenProject(const std::string& path) override;
    void CloseProject() override;

    // 5 null record, a key that is not a plain folder name or a field the project text
    // cannot hold, 4 no project open, 10 key already listed, 11 project full
    // (kMaxConverterCount drives, or kMaxProjectText bytes of text), 1 not saved;
    // otherwise the error of opening the drive's files (the table entry then stays).
    // MessageKey names the text to show for each.
    enErrorMessage AddConverter(const tagConverterInfo* record);
    // The language key of the message for a failure of AddConverter, or an empty
    // text for success and codes it does not return.
    static std::string MessageKey(enErrorMessage error);
    // 8 unknown key, 9 the only drive; otherwise removes the drive and its folder.
    enErrorMessage DelConverter(const std::string& key);
    CConverterFile* FindConverterFile(const std::string& key) const;
    // The damaged record files moved aside since the project was opened, drive by
    // drive in project order; each drive opened with a new, empty file in their place.
    // The program tells the user with message IDS_CProjectAllFile_str1 (drive key,
    // file path, moved-to path).
    std::vector<tagMovedFile> GetMovedFiles() const;
    bool ModifyInfo(const tagConverterInfo* record) { return ModifyConverterInfo(record); }
    bool setMaxNum(const std::string& text) { return setMaxNameNum(text); }
    tagProjectSaveInfo GetInfo() const { return CProjectFile::GetInfo(); }
    const std::string& GetProjectFolder() const { return m_strProjectFolder; }

    // Copies the project file to <folder>/<name>.ipj and every drive's files into
    // <folder>/<key>; true when the project file was copied.
    bool SaveAs(const std::string& folder, const std::string& name);

    // Empties the state, fault and log files of every day after the close day up to,
    // not including, today (both in the close-date encoding); nothing when the close
    // date is 0 or not earlier than today. The close day keeps its records.
    static void ClearNotUsedFile(CConverterFile* converter, int32_t closeDate, int32_t today);

private:
    void DelAllConverterFile(const std::string& key);

    std::string m_strProjectFolder;
    std::vector<std::unique_ptr<CConverterFile>> m_converterFiles;
};

// The project storage object the main frame creates; null while there is none.
extern CProjectAllFile* g_pProjectFile;
