/*
 * Extends the project file with the project's folder and one open CConverterFile per drive, kept
 * in the order of the project's drive table. OpenProject opens every listed drive and, for each
 * one, empties the day files of the days that passed since the stored close date; any failure
 * discards everything. AddConverter and DelConverter change the table through CProjectFile first
 * and then open or close the drive's files. Both delete the folder named by the key, so a drive
 * does not find files left behind under the same key. g_pProjectFile is the global pointer to the
 * object the program uses.
 */
#include "ProjectAllFile.h"

#include "Logger.h"
#include "StoragePath.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <utility>

CProjectAllFile* g_pProjectFile = nullptr;

namespace {

constexpr std::time_t kSecondsPerDay = 86'400;

// Noon of the encoded date as a calendar time; out-of-range fields carry over the way
// the C library normalises them.
std::time_t CalendarTime(int32_t date) {
    // The encoding's high part is years since 1900, exactly what tm_year expects, and the month is
    // moved into tm_mon's 0-based range. Example: EncodeDate(2024, 3, 5) gives 124 * 65536 + 3 *
    // 256 + 5, which becomes tm_year 124, tm_mon 2, tm_mday 5.
    std::tm t{};
    t.tm_year = date >> 16;
    t.tm_mon = ((date >> 8) & 0xFF) - 1;
    t.tm_mday = date & 0xFF;
    // Noon keeps each step of whole days well inside one UTC calendar day.
    t.tm_hour = 12;
    return timegm(&t);
}

} // namespace

CProjectAllFile::~CProjectAllFile() {
    CProjectAllFile::CloseProject();
}

enErrorMessage CProjectAllFile::CreateProject(const std::string& folder, const std::string& name,
                                              const tagConverterInfo* record) {
    CloseProject();
    const enErrorMessage result = CProjectFile::CreateProject(folder, name, record);
    if (result != FILE_SUCCESS)
        return result;
    // The folder comes from the path the base class actually wrote; without a folder no drive
    // files can be placed.
    m_strProjectFolder = FolderOfPath(GetProjectFilePath());
    if (m_strProjectFolder.empty()) {
        CloseProject();
        return FILE_NOT_STORAGE;
    }
    // Deleting the key's folder here means the drive added next starts with no files from an
    // earlier project.
    if (record != nullptr)
        DelAllConverterFile(record->strKey);
    return FILE_SUCCESS;
}

enErrorMessage CProjectAllFile::OpenProject(const std::string& path) {
    CloseProject();
    // Checked before opening, so that a refused path is never written to.
    const std::string folder = FolderOfPath(path);
    if (folder.empty())
        return FILE_NOT_STORAGE;
    const enErrorMessage opened = CProjectFile::OpenProject(path);
    if (opened != FILE_SUCCESS)
        return opened;
    m_strProjectFolder = folder;
    const tagProjectSaveInfo& info = CProjectFile::GetInfo();
    // Taken once, so every drive is cleared up to the same day.
    const int32_t today = TodayAsCloseDate();
    for (int i = 0; i < info.nConverterNum; ++i) {
        auto converter = std::make_unique<CConverterFile>();
        const enErrorMessage result = converter->Open(m_strProjectFolder, info.pConverterInfo[i]);
        if (result != FILE_SUCCESS) {
            ZLOG_WARN("cannot open the files of drive " << info.pConverterInfo[i]->strKey);
            // Not stamped: the days since the stored close date still need emptying.
            DiscardProject();
            m_strProjectFolder.clear();
            // Drives opened before the failing one are destroyed along with the list.
            m_converterFiles.clear();
            return result;
        }
        ClearNotUsedFile(converter.get(), info.nCloseDate, today);
        converter->KeepDaysUpTo(info.nCloseDate);
        m_converterFiles.push_back(std::move(converter));
    }
    return FILE_SUCCESS;
}

void CProjectAllFile::CloseProject() {
    CProjectFile::CloseProject();
    m_strProjectFolder.clear();
    m_converterFiles.clear();
}

enErrorMessage CProjectAllFile::AddConverter(const tagConverterInfo* record) {
    if (record == nullptr || !IsPlainName(record->strKey))
        return FILE_BAD_ARGUMENT;
    if (!IsOpen())
        return FILE_NOT_OPEN;
    if (FindConverterInfo(record->strKey) != nullptr)
        return CONVERTER_KEY_EXISTS;
    if (CProjectFile::GetInfo().nConverterNum >= kMaxConverterCount)
        return PROJECT_FULL;
    // A folder left under the new key is deleted before the table entry and the drive's files are
    // created.
    DelAllConverterFile(record->strKey);
    const enErrorMessage added = CProjectFile::AppendConverter(record);
    if (added != FILE_SUCCESS)
        return added;
    auto converter = std::make_unique<CConverterFile>();
    const enErrorMessage result = converter->Open(m_strProjectFolder, record);
    if (result != FILE_SUCCESS)
        return result;
    m_converterFiles.push_back(std::move(converter));
    return FILE_SUCCESS;
}

std::string CProjectAllFile::MessageKey(enErrorMessage error) {
    switch (error) {
    case CONVERTER_KEY_EXISTS:
        return "IDS_CProjectAllFile_str2";
    case PROJECT_FULL:
        return "IDS_CProjectAllFile_str3";
    case FILE_BAD_ARGUMENT:
        return "IDS_CProjectAllFile_str4";
    case FILE_NOT_OPEN:
        return "IDS_CProjectAllFile_str5";
    case FILE_CREATE_FAILED:
        return "IDS_CProjectAllFile_str6";
    case FILE_OPEN_FAILED:
    case FILE_NOT_STORAGE:
        return "IDS_CProjectAllFile_str7";
    default:
        return {};
    }
}

enErrorMessage CProjectAllFile::DelConverter(const std::string& key) {
    if (FindConverterInfo(key) == nullptr)
        return CONVERTER_NOT_FOUND;
    if (CProjectFile::GetInfo().nConverterNum <= 1)
        return CONVERTER_ONLY_ONE;
    CProjectFile::DelConverter(key);
    // Each matching file object is closed before it is destroyed, and the folder is deleted only
    // after that.
    std::erase_if(m_converterFiles, [&key](const auto& file) {
        if (file->GetInfo().strKey != key)
            return false;
        file->Close();
        return true;
    });
    DelAllConverterFile(key);
    return FILE_SUCCESS;
}

CConverterFile* CProjectAllFile::FindConverterFile(const std::string& key) const {
    const auto found =
        std::find_if(m_converterFiles.begin(), m_converterFiles.end(),
                     [&key](const auto& file) { return file->GetInfo().strKey == key; });
    return found == m_converterFiles.end() ? nullptr : found->get();
}

std::vector<tagMovedFile> CProjectAllFile::GetMovedFiles() const {
    std::vector<tagMovedFile> moved;
    for (const auto& converter : m_converterFiles) {
        const std::vector<tagMovedFile> files = converter->GetMovedFiles();
        moved.insert(moved.end(), files.begin(), files.end());
    }
    return moved;
}

bool CProjectAllFile::SaveAs(const std::string& folder, const std::string& name) {
    std::string target = folder;
    // A folder given as a project file path loses its extension. Example: "/a/proj.ipj" becomes
    // "/a/proj".
    if (target.ends_with(kProjectExtension))
        target.resize(target.size() - kProjectExtension.size());
    if (target.empty() || !IsPlainName(name) || !CreateFolder(target))
        return false;
    if (!CProjectFile::SaveAs(JoinPath(target, name + std::string(kProjectExtension))))
        return false;
    // The drives' results are not checked; the return value reflects only the project file copy.
    for (const auto& converter : m_converterFiles)
        converter->SaveAs(target);
    return true;
}

// Only a plain key can name a folder here, so a stored key can never reach outside
// the project folder.
void CProjectAllFile::DelAllConverterFile(const std::string& key) {
    if (m_strProjectFolder.empty() || !IsPlainName(key))
        return;
    const std::string folder = JoinPath(m_strProjectFolder, key);
    if (!DeleteFolderTree(folder))
        ZLOG_WARN("cannot delete " << folder);
}

void CProjectAllFile::ClearNotUsedFile(CConverterFile* converter, int32_t closeDate,
                                       int32_t today) {
    // An unset close date (0) leaves nothing to empty.
    if (converter == nullptr || closeDate == 0)
        return;
    const std::time_t end = CalendarTime(today);
    // The close day's file holds the records written that day while the project was
    // open, so the walk starts the day after it. A day file serves its date every year,
    // so each month and day is emptied once however long the project stayed closed:
    // four years hold every month and day, 29 February included.
    const std::time_t start =
        std::max(CalendarTime(closeDate) + kSecondsPerDay, end - kSecondsPerDay * 1461);
    std::set<std::pair<int, int>> done;
    // The walk stops before today's noon, so today is never emptied. Example: a close date of 10
    // January and today 13 January empty 11 and 12 January. A close date on or after today puts
    // start at or past end, so the loop does not run.
    for (std::time_t day = start; day < end; day += kSecondsPerDay) {
        std::tm t{};
        gmtime_r(&day, &t);
        if (!done.insert({t.tm_mon + 1, t.tm_mday}).second)
            continue;
        for (const int type :
             {CConverterFile::DAY_STATE, CConverterFile::DAY_FAULT, CConverterFile::DAY_LOG})
            converter->Clear(type, t.tm_mon + 1, t.tm_mday);
    }
}
