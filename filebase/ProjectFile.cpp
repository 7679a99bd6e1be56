/*
 * Manages one open project container. CreateProject and OpenProject both close whatever is open
 * first, then open the base file and either write a fresh text or parse the stored one into m_info
 * and the owned list m_converters. m_info.pConverterInfo is a raw-pointer table into m_converters,
 * so list changes are followed by RefreshTable before any text is formatted. Every save reformats
 * the whole text and rewrites the file in one call. AppendConverter and ModifyConverterInfo undo
 * their in-memory change when that save fails. CloseProject stamps the close date and saves, while
 * DiscardProject drops everything without writing.
 */
#include "ProjectFile.h"

#include "LocalClock.h"
#include "Logger.h"
#include "ProjectText.h"
#include "StoragePath.h"

#include <algorithm>
#include <cstring>

enErrorMessage CProjectFile::CreateProject(const std::string& folder, const std::string& name,
                                           const tagConverterInfo* /*record*/) {
    if (folder.empty() || !IsPlainName(name))
        return FILE_BAD_ARGUMENT;
    // The class-qualified call skips any derived override. An open project is stamped and saved
    // before the new folder is touched.
    CProjectFile::CloseProject();
    const std::string projectFolder = JoinPath(folder, name);
    // CreateFolder also succeeds when the folder already exists, so an existing project folder is
    // reused.
    if (!CreateFolder(projectFolder))
        return FILE_CREATE_FAILED;
    // Example: folder "/data" and name "p1" give "/data/p1/p1.ipj".
    const std::string path = JoinPath(projectFolder, name + std::string(kProjectExtension));
    const enErrorMessage opened = OpenBaseFile(path);
    if (opened != FILE_SUCCESS)
        return opened;
    m_info.strProjectName = name;
    m_strFilePath = path;
    // ClearBaseFile empties whatever a file at that path held before the fresh text is written. On
    // failure the half-made project is dropped without stamping, and the created folder stays.
    if (ClearBaseFile() != FILE_SUCCESS || !Save()) {
        DiscardProject();
        return PROJECT_CREATE_FAILED;
    }
    return FILE_SUCCESS;
}

enErrorMessage CProjectFile::OpenProject(const std::string& path) {
    CProjectFile::CloseProject();
    // Opening must not leave an empty container where no project was.
    if (!path.empty() && !PathExists(path))
        return FILE_OPEN_FAILED;
    // An empty path skips the existence check and is handed to OpenBaseFile as it is.
    const enErrorMessage opened = OpenBaseFile(path);
    if (opened != FILE_SUCCESS)
        return opened;
    if (!ReadProjectText()) {
        ZLOG_WARN(path << " holds no readable project");
        DiscardProject();
        return FILE_NOT_STORAGE;
    }
    // The path is set only after parsing succeeds, so a failed open leaves m_strFilePath empty.
    m_strFilePath = path;
    return FILE_SUCCESS;
}

bool CProjectFile::ReadProjectText() {
    // Only the first kMaxProjectText bytes are read, so the whole text the parser needs must lie
    // within them.
    const int32_t length = std::min<int32_t>(GetFileLength(), kMaxProjectText);
    std::string text(static_cast<size_t>(length), '\0');
    if (length > 0 && ReadBaseFile(text.data(), 0, length) != FILE_SUCCESS)
        return false;
    std::vector<tagConverterInfo> converters;
    // This fills name, max name number and close date into m_info. nConverterNum comes from
    // RefreshTable over the records actually read, not from the stored count.
    if (!ParseProjectText(text, m_info, converters))
        return false;
    // Each record gets its own heap entry, so its address stays fixed while the vector grows;
    // pConverterInfo points at these entries.
    for (auto& converter : converters)
        m_converters.push_back(std::make_unique<tagConverterInfo>(std::move(converter)));
    RefreshTable();
    return true;
}

bool CProjectFile::Save() {
    return SaveProject() == FILE_SUCCESS;
}

enErrorMessage CProjectFile::SaveProject() {
    if (!IsOpen())
        return FILE_NOT_OPEN;
    std::string text;
    // FormatProjectText refuses a text that would not read back as m_info, and in that case
    // nothing is written.
    const enErrorMessage formatted = FormatProjectText(m_info, text);
    if (formatted != FILE_SUCCESS) {
        ZLOG_WARN("the project text of " << m_strFilePath << " cannot be stored");
        return formatted;
    }
    // The text overlays the old data without shortening it; the whole file is replaced
    // at once, so a crash leaves either the old or the new project. Bytes past the most
    // text a project can hold are never read, and are not kept.
    const int32_t kept = std::min<int32_t>(std::max<int32_t>(GetFileLength(), 0),
                                           static_cast<int32_t>(kMaxProjectText));
    // Example: with an old file of 5000 bytes and a new text of 3000, data keeps 5000 bytes with
    // the first 3000 replaced. An old file of 2000 bytes grows to 3000. A negative length counts
    // as 0.
    std::string data(static_cast<size_t>(kept), '\0');
    if (kept > 0 && ReadBaseFile(data.data(), 0, kept) != FILE_SUCCESS)
        return FILE_CREATE_FAILED;
    if (data.size() < text.size())
        data.resize(text.size());
    std::memcpy(data.data(), text.data(), text.size());
    return RewriteBaseFile(data.data(), static_cast<int32_t>(data.size())) == FILE_SUCCESS
               ? FILE_SUCCESS
               : FILE_CREATE_FAILED;
}

void CProjectFile::CloseProject() {
    if (IsOpen()) {
        // The stamp and the save happen only for an open project; DiscardProject runs in both
        // cases.
        m_info.nCloseDate = TodayAsCloseDate();
        Save();
    }
    DiscardProject();
}

int32_t CProjectFile::TodayAsCloseDate() {
    const tagLocalTime now = CLocalClock::Now();
    return EncodeDate(now.nYear, now.nMonth, now.nDay);
}

void CProjectFile::DiscardProject() {
    CloseBaseFile();
    m_converters.clear();
    m_info = tagProjectSaveInfo{};
    m_strFilePath.clear();
}

bool CProjectFile::SaveAs(const std::string& path) {
    return CFileBase::SaveAs(path) == FILE_SUCCESS;
}

bool CProjectFile::setMaxNameNum(const std::string& text) {
    if (!IsOpen())
        return false;
    m_info.strMaxNameNum = text;
    return Save();
}

bool CProjectFile::AddConverter(const tagConverterInfo* record) {
    return AppendConverter(record) == FILE_SUCCESS;
}

enErrorMessage CProjectFile::AppendConverter(const tagConverterInfo* record) {
    if (record == nullptr)
        return FILE_BAD_ARGUMENT;
    if (!IsOpen())
        return FILE_NOT_OPEN;
    // The cap is checked before copying, so a full project is left untouched.
    if (m_converters.size() >= static_cast<size_t>(kMaxConverterCount))
        return PROJECT_FULL;
    m_converters.push_back(std::make_unique<tagConverterInfo>(*record));
    RefreshTable();
    const enErrorMessage saved = SaveProject();
    if (saved != FILE_SUCCESS) {
        // The failed copy is the last element, so pop_back removes exactly it, and the table is
        // rebuilt to drop its pointer.
        m_converters.pop_back();
        RefreshTable();
    }
    return saved;
}

bool CProjectFile::DelConverter(const std::string& key) {
    // Returns true whether or not any key matched.
    std::erase_if(m_converters, [&key](const auto& c) { return c->strKey == key; });
    RefreshTable();
    return true;
}

bool CProjectFile::ModifyConverterInfo(const tagConverterInfo* record) {
    // A null record yields false. Only the first entry with the key is overwritten.
    tagConverterInfo* entry = record ? FindConverterInfo(record->strKey) : nullptr;
    if (entry == nullptr)
        return false;
    // The old fields are kept so a failed save can restore them.
    const tagConverterInfo before = *entry;
    *entry = *record;
    if (Save())
        return true;
    *entry = before;
    return false;
}

tagConverterInfo* CProjectFile::FindConverterInfo(const std::string& key) const {
    const auto found = std::find_if(m_converters.begin(), m_converters.end(),
                                    [&key](const auto& c) { return c->strKey == key; });
    // The entries are held through unique_ptr, so this const method still hands out a writable
    // pointer to the stored record.
    return found == m_converters.end() ? nullptr : found->get();
}

void CProjectFile::RefreshTable() {
    // Clearing first leaves null in slots past the new count after a removal.
    m_info.pConverterInfo.fill(nullptr);
    for (size_t i = 0; i < m_converters.size(); ++i)
        m_info.pConverterInfo[i] = m_converters[i].get();
    m_info.nConverterNum = static_cast<int32_t>(m_converters.size());
}
