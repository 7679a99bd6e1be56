#pragma once

#include "FileBase.h"
#include "FileBaseDefine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The project file (".ipj"): a container holding the project text with its header and
// drive table. One thread at a time.
class CProjectFile : public CFileBase {
public:
    static constexpr std::string_view kProjectExtension = ".ipj";

    // Creates the folder <folder>/<name> when missing and an empty project <name>.ipj in
    // it, which stays open. 5 for an empty folder or a name that is not a plain folder
    // name, 1 when the folder cannot be made, 7 when the project cannot be written.
    // The record is not used here.
    virtual enErrorMessage CreateProject(const std::string& folder, const std::string& name,
                                         const tagConverterInfo* record);
    // Opens and reads a project file; 2 when there is no file at the path, 3 when its
    // text cannot be read (nothing is then open, and nothing is written back).
    virtual enErrorMessage OpenProject(const std::string& path);
    // Writes the text over the start of the data (older bytes past the new text stay);
    // false when SaveProject fails.
    bool Save();
    // Save with its reason: 4 not open, 11 the text would exceed kMaxProjectText (or
    // hold too many drives), 5 a text that would not read back, 1 a write error.
    enErrorMessage SaveProject();
    // Stamps today as the close date, saves, and forgets the project.
    virtual void CloseProject();
    bool SaveAs(const std::string& path);

    bool setMaxNameNum(const std::string& text);
    // Appends a copy and saves; false (table unchanged) when AppendConverter fails.
    bool AddConverter(const tagConverterInfo* record);
    // AddConverter with its reason: 5 null record, 4 not open, 11 already
    // kMaxConverterCount drives, or the error of SaveProject.
    enErrorMessage AppendConverter(const tagConverterInfo* record);
    // Removes every entry with this key; saved by the next save.
    bool DelConverter(const std::string& key);
    // Copies the record over the first entry with its key and saves; false when none
    // matched or the save failed (the entry then keeps its old fields).
    bool ModifyConverterInfo(const tagConverterInfo* record);

    const tagProjectSaveInfo& GetInfo() const { return m_info; }
    const std::string& GetProjectFilePath() const { return m_strFilePath; }

protected:
    // The first table entry with this key, or null.
    tagConverterInfo* FindConverterInfo(const std::string& key) const;
    // Today from the local clock, in the close-date encoding.
    static int32_t TodayAsCloseDate();
    // Forgets a project that failed to open, without stamping or writing it.
    void DiscardProject();

private:
    bool ReadProjectText();
    void RefreshTable();

    std::string m_strFilePath;
    tagProjectSaveInfo m_info;
    std::vector<std::unique_ptr<tagConverterInfo>> m_converters;
};
