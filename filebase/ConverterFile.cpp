/*
 * Keeps one drive's stored records under <project>/<key>: the configuration container, the
 * runtime, mark and modify record files, and, in each month folder, four families of day files
 * named by type prefix and day of month. Open creates the folders and opens today's files. Each
 * day-file call first runs CheckTime, which on a date change reopens the day files for the new
 * date, emptying them only for a date newer than any used so far. Other dates are read through a
 * round-robin array of history slots keyed by type, month and day. Public methods take m_mutex and
 * private helpers run under the caller's lock; because std::mutex is not recursive, no public
 * method calls another.
 */
#include "ConverterFile.h"

#include "LocalClock.h"
#include "Logger.h"
#include "StoragePath.h"

#include <algorithm>

namespace {

// Indexed by type - 1, so the order must follow enDayFileType; DAY_LOG (3) maps to "log_".
constexpr const char* kDayFilePrefix[] = {"state_", "fault_", "log_", "alarmhandle_"};
// Day files are opened in the first order and switched at a new day in the second.
constexpr int kDayOpenOrder[] = {CConverterFile::DAY_FAULT, CConverterFile::DAY_STATE,
                                 CConverterFile::DAY_ALARM_HANDLE, CConverterFile::DAY_LOG};
constexpr int kDaySwitchOrder[] = {CConverterFile::DAY_FAULT, CConverterFile::DAY_STATE,
                                   CConverterFile::DAY_LOG, CConverterFile::DAY_ALARM_HANDLE};

// Each type and date gets a distinct key, since month and day stay below 256. For example, fault
// (2) on March 14 gives 131072 + 768 + 14 = 131854.
int32_t SlotKey(int type, int month, int day) {
    return type * 65536 + month * 256 + day;
}

// Checks only the ranges, not month lengths.
bool IsDate(int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace

CConverterFile::CConverterFile() {
    const tagLocalTime now = CLocalClock::Now();
    m_nMonth = now.nMonth;
    m_nDay = now.nDay;
    // Starting the newest date at today means that the first date CheckTime empties is a later
    // one.
    m_nNewestDate = EncodeDate(now.nYear, now.nMonth, now.nDay);
}

enErrorMessage CConverterFile::Open(const std::string& projectFolder,
                                    const tagConverterInfo* record) {
    std::lock_guard lock(m_mutex);
    // The key becomes a folder name, so it must pass IsPlainName.
    if (record == nullptr || projectFolder.empty() || !IsPlainName(record->strKey))
        return FILE_BAD_ARGUMENT;
    const std::string folder = JoinPath(projectFolder, record->strKey);
    if (!CreateFolder(folder) || !CreateFolder(JoinPath(folder, std::to_string(m_nMonth)))) {
        ZLOG_WARN("cannot create the folders of drive " << record->strKey);
        return FILE_CREATE_FAILED;
    }
    m_strFolder = folder;
    // m_moved and m_info are reset before any file opens, because OpenMovingDamaged records moved
    // files under m_info.strKey.
    m_moved.clear();
    m_info = *record;
    const std::string configPath = JoinPath(folder, "config.db");
    enErrorMessage result =
        OpenMovingDamaged(configPath, [&] { return m_config.Open(configPath); });
    // The files open in this order, and the first failure skips the rest.
    if (result == FILE_SUCCESS)
        result = OpenRecordFile(m_runtime, JoinPath(folder, "runtime.db"), false);
    if (result == FILE_SUCCESS)
        result = OpenRecordFile(m_mark, JoinPath(folder, "mark.db"), false);
    if (result == FILE_SUCCESS)
        result = OpenRecordFile(m_modify, JoinPath(folder, "modify.db"), false);
    if (result == FILE_SUCCESS)
        result = OpenDayFiles();
    return result;
}

// One damaged file must not keep the drive, or the project, from opening; its bytes
// are kept beside it for whoever wants to look at them.
enErrorMessage CConverterFile::OpenMovingDamaged(const std::string& path,
                                                 const std::function<enErrorMessage()>& open) {
    const enErrorMessage result = open();
    // Only FILE_NOT_STORAGE, the damaged-file result, moves the file; success and every other
    // error are returned as they are.
    if (result != FILE_NOT_STORAGE)
        return result;
    const std::string movedTo = MoveAside(path);
    if (movedTo.empty()) {
        ZLOG_WARN("cannot move the damaged file " << path << " aside");
        return result;
    }
    ZLOG_WARN("moved the damaged file " << path << " to " << movedTo);
    m_moved.push_back(tagMovedFile{m_info.strKey, path, movedTo});
    // The second result is returned without moving anything again, so a file that still fails
    // after the move ends the open.
    return open();
}

enErrorMessage CConverterFile::OpenRecordFile(CDataFile& file, const std::string& path,
                                              bool clear) {
    // clear is passed straight to CDataFile::Open; CheckTime passes true for a date newer than any
    // used, so that day's file starts empty.
    return OpenMovingDamaged(path, [&] { return file.Open(path, clear); });
}

enErrorMessage CConverterFile::OpenDayFiles() {
    // Models without alarm handling skip that file. Today March 5 opens <key>/3/fault_5.db, then
    // state_5.db, then alarmhandle_5.db where present, then log_5.db.
    for (const int type : kDayOpenOrder) {
        if (!HasDayFile(type))
            continue;
        const enErrorMessage result =
            OpenRecordFile(DayFile(type), DayFilePath(type, m_nMonth, m_nDay), false);
        if (result != FILE_SUCCESS)
            return result;
    }
    return FILE_SUCCESS;
}

void CConverterFile::Close() {
    std::lock_guard lock(m_mutex);
    m_runtime.Close();
    m_mark.Close();
    m_modify.Close();
    for (auto& file : m_dayFiles)
        file.Close();
    m_config.Close();
    for (auto& slot : m_history)
        slot.Close();
    // With the folder cleared, CheckTime, QueryByTime and SaveAs return at once until the next
    // Open.
    m_strFolder.clear();
}

void CConverterFile::ModifyInfo(const tagConverterInfo* record) {
    std::lock_guard lock(m_mutex);
    if (record != nullptr)
        m_info = *record;
}

bool CConverterFile::HasDayFile(int type) const {
    // Every type except DAY_ALARM_HANDLE has day files; that one has them only for the two machine
    // types named here.
    return type != DAY_ALARM_HANDLE || m_info.strMachineType == "VX7100" ||
           m_info.strMachineType == "eVARG";
}

std::string CConverterFile::MonthFolder(int month) const {
    return JoinPath(m_strFolder, std::to_string(month));
}

std::string CConverterFile::DayFileName(int type, int day) const {
    // type must be 1 to 4; DAY_FAULT with day 7 gives "fault_7.db".
    return kDayFilePrefix[type - 1] + std::to_string(day) + ".db";
}

std::string CConverterFile::DayFilePath(int type, int month, int day) const {
    return JoinPath(MonthFolder(month), DayFileName(type, day));
}

// A new day starts with empty day files; last year's files of that date are emptied.
// A clock set back, or put right after that, reaches a day that may already hold this
// year's records: only a day later than every day used so far is emptied.
void CConverterFile::CheckTime() {
    const tagLocalTime now = CLocalClock::Now();
    // Nothing happens while closed or on the same month and day, so repeated calls within a day
    // only read the clock.
    if (m_strFolder.empty() || (now.nMonth == m_nMonth && now.nDay == m_nDay))
        return;
    const int32_t date = EncodeDate(now.nYear, now.nMonth, now.nDay);
    // Example: the newest date is March 5 and the clock is set back to March 3. March 3 is
    // reopened with its records kept, and the newest date stays March 5. Moving on to March 6 then
    // empties that day's files.
    const bool emptyNewDay = date > m_nNewestDate;
    m_nNewestDate = std::max(m_nNewestDate, date);
    m_nMonth = now.nMonth;
    m_nDay = now.nDay;
    // The same day-file objects are reused, so they close before being reopened on the new date's
    // paths.
    for (auto& file : m_dayFiles)
        file.Close();
    // A slot still holding the new day's file would show its old records later on.
    for (const int type : kDaySwitchOrder)
        CloseSlotsOf(SlotKey(type, m_nMonth, m_nDay));
    // The month folder may not exist yet, for example on the first day of a month.
    if (!CreateFolder(MonthFolder(m_nMonth))) {
        ZLOG_WARN("cannot create month folder " << m_nMonth << " of " << m_info.strKey);
        return;
    }
    for (const int type : kDaySwitchOrder) {
        if (!HasDayFile(type))
            continue;
        if (OpenRecordFile(DayFile(type), DayFilePath(type, m_nMonth, m_nDay), emptyNewDay) !=
            FILE_SUCCESS) {
            ZLOG_WARN("cannot open the day files of " << m_info.strKey);
            return;
        }
    }
}

void CConverterFile::CloseSlotsOf(int32_t key) {
    // Every slot holding that key is closed, not only the first.
    for (auto& slot : m_history) {
        if (slot.GetIndex() == key)
            slot.Close();
    }
}

CDataFile* CConverterFile::FindSlot(int32_t key) {
    for (auto& slot : m_history) {
        if (slot.GetIndex() == key)
            return &slot;
    }
    return nullptr;
}

const CTipList* CConverterFile::QueryByTime(int type, int month, int day) {
    if (m_strFolder.empty() || !IsDate(month, day))
        return nullptr;
    // CheckTime runs first, so the comparison with today below uses the current date.
    CheckTime();
    // Today's date, and any type without day files, are answered from the day-file object itself,
    // not from a slot.
    if (!HasDayFile(type) || (month == m_nMonth && day == m_nDay))
        return DayFile(type).GetAllTip();
    const int32_t key = SlotKey(type, month, day);
    if (CDataFile* slot = FindSlot(key))
        return slot->GetAllTip();
    // A miss reuses the slots round robin. With m_nNextSlot at 0, successful misses fill slots 0
    // to 19, and the next one closes slot 0 again, invalidating any list taken from it.
    CDataFile& slot = m_history[static_cast<size_t>(m_nNextSlot)];
    slot.Close();
    // Opening without clear creates an empty file for a date that has none; the month folder is
    // made first for that reason.
    if (!CreateFolder(MonthFolder(month)) ||
        OpenRecordFile(slot, DayFilePath(type, month, day), false) != FILE_SUCCESS)
        return nullptr;
    // The key is set and the cursor advanced only after a successful open, so after a failed open
    // the same slot stays next in line.
    slot.SetIndex(key);
    m_nNextSlot = (m_nNextSlot + 1) % kHistorySlots;
    return slot.GetAllTip();
}

const CTipList* CConverterFile::GetStateByTime(int month, int day) {
    std::lock_guard lock(m_mutex);
    return QueryByTime(DAY_STATE, month, day);
}

const CTipList* CConverterFile::GetFaultByTime(int month, int day) {
    std::lock_guard lock(m_mutex);
    return QueryByTime(DAY_FAULT, month, day);
}

const CTipList* CConverterFile::GetAlarmHandleByTime(int month, int day) {
    std::lock_guard lock(m_mutex);
    return QueryByTime(DAY_ALARM_HANDLE, month, day);
}

const CTipList* CConverterFile::GetLogByTime(int month, int day) {
    std::lock_guard lock(m_mutex);
    return QueryByTime(DAY_LOG, month, day);
}

bool CConverterFile::CopyByTime(int type, int month, int day, std::vector<tagValueInfo>& records,
                                int first) {
    std::lock_guard lock(m_mutex);
    // records is emptied first, so every false return leaves it empty.
    records.clear();
    if (type < DAY_STATE || type > DAY_ALARM_HANDLE)
        return false;
    const CTipList* list = QueryByTime(type, month, day);
    if (list == nullptr)
        return false;
    // A negative first counts as 0, and a first past the end copies nothing but still returns
    // true. Each element is dereferenced, so the records themselves are copied while the lock is
    // held.
    for (size_t i = static_cast<size_t>(std::max(first, 0)); i < list->size(); ++i)
        records.push_back(*(*list)[i]);
    return true;
}

int CConverterFile::GetCountByTime(int type, int month, int day) {
    std::lock_guard lock(m_mutex);
    if (type < DAY_STATE || type > DAY_ALARM_HANDLE)
        return -1;
    const CTipList* list = QueryByTime(type, month, day);
    // -1 covers both an unknown type and a file that cannot be read.
    return list == nullptr ? -1 : static_cast<int>(list->size());
}

void CConverterFile::KeepDaysUpTo(int32_t date) {
    std::lock_guard lock(m_mutex);
    // The newest date only grows; an older date leaves it unchanged.
    m_nNewestDate = std::max(m_nNewestDate, date);
}

tagConverterInfo CConverterFile::GetInfo() const {
    std::lock_guard lock(m_mutex);
    return m_info;
}

std::vector<tagMovedFile> CConverterFile::GetMovedFiles() const {
    std::lock_guard lock(m_mutex);
    return m_moved;
}

void CConverterFile::SetConfigType(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_config.SetConfigType(text);
}

std::string CConverterFile::GetConfigType() {
    std::lock_guard lock(m_mutex);
    return m_config.GetConfigType();
}

void CConverterFile::getConfig(int group, uint16_t* values) {
    std::lock_guard lock(m_mutex);
    m_config.getConfig(group, values);
}

uint16_t CConverterFile::GetConfig(int group, int index) {
    std::lock_guard lock(m_mutex);
    return m_config.GetConfig(group, index);
}

bool CConverterFile::SaveConfig(const uint16_t* values, int group) {
    std::lock_guard lock(m_mutex);
    return m_config.SaveConfig(values, group);
}

bool CConverterFile::SaveConfigGroups(const uint16_t* values, int firstGroup, int groupCount) {
    std::lock_guard lock(m_mutex);
    return m_config.SaveConfigGroups(values, firstGroup, groupCount);
}

int32_t CConverterFile::GetConfigSize() const {
    std::lock_guard lock(m_mutex);
    return m_config.GetConfigSize();
}

enErrorMessage CConverterFile::ConfigSaveAs(const std::string& path) {
    std::lock_guard lock(m_mutex);
    return m_config.SaveAs(path);
}

void CConverterFile::Clear(int type, int month, int day) {
    std::lock_guard lock(m_mutex);
    if (type < DAY_STATE || type > DAY_ALARM_HANDLE || !HasDayFile(type))
        return;
    // A day without a file has nothing to empty; making one would only cost a disk
    // write per day when a project reopens after a long pause.
    const bool today = month == m_nMonth && day == m_nDay;
    // A past date is checked on disk before QueryByTime, which would otherwise create its file.
    if ((!today && !PathExists(DayFilePath(type, month, day))) ||
        QueryByTime(type, month, day) == nullptr)
        return;
    // today was computed before QueryByTime, whose CheckTime may switch days. The date is
    // therefore compared again here, and a date that has stopped being today is found in the slot
    // that QueryByTime just filled.
    if (month == m_nMonth && day == m_nDay)
        DayFile(type).ClearFile();
    else if (CDataFile* slot = FindSlot(SlotKey(type, month, day)))
        slot->ClearFile();
}

bool CConverterFile::AddDayTip(int type, const tagValueInfo& tip) {
    // Runs under the caller's lock; the date switch comes first so the record lands in the current
    // day's file.
    CheckTime();
    return HasDayFile(type) && DayFile(type).AddTip(tip, true, true);
}

void CConverterFile::SaveAs(const std::string& targetFolder) {
    std::lock_guard lock(m_mutex);
    if (m_strFolder.empty() || targetFolder.empty())
        return;
    // The copies go to <targetFolder>/<key> with the same file names as the drive's own folder.
    const std::string target = JoinPath(targetFolder, m_info.strKey);
    if (!CreateFolder(target)) {
        ZLOG_WARN("cannot create " << target);
        return;
    }
    m_runtime.SaveAs(JoinPath(target, "runtime.db"));
    m_mark.SaveAs(JoinPath(target, "mark.db"));
    m_modify.SaveAs(JoinPath(target, "modify.db"));
    m_config.SaveAs(JoinPath(target, "config.db"));
    SaveDayFilesAs(target);
}

void CConverterFile::SaveDayFilesAs(const std::string& target) {
    // Every month and every day from 1 to 31 is tried, and each month folder is made in the target
    // even when it receives no file.
    for (int month = 1; month <= 12; ++month) {
        const std::string folder = JoinPath(target, std::to_string(month));
        if (!CreateFolder(folder))
            continue;
        for (int day = 1; day <= 31; ++day) {
            for (const int type : kDayOpenOrder) {
                if (!HasDayFile(type))
                    continue;
                const std::string copy = JoinPath(folder, DayFileName(type, day));
                const std::string source = DayFilePath(type, month, day);
                // Today's files are saved from their open objects; other dates are copied from
                // disk only when their file exists.
                if (month == m_nMonth && day == m_nDay)
                    DayFile(type).SaveAs(copy);
                else if (PathExists(source))
                    CopyStoredFile(source, copy);
            }
        }
    }
}

// Each runtime, mark and modify wrapper holds the lock for one call only; a pointer from
// GetRuntime, GetMark or GetModify is used after the lock is released.
bool CConverterFile::AddRuntime(const tagValueInfo& tip) {
    std::lock_guard lock(m_mutex);
    return m_runtime.AddTip(tip, true, true);
}
bool CConverterFile::DelRuntime(int index) {
    std::lock_guard lock(m_mutex);
    return m_runtime.DelTip(index);
}
tagValueInfo* CConverterFile::GetRuntime(int index) {
    std::lock_guard lock(m_mutex);
    return m_runtime.GetTip(index);
}
int CConverterFile::GetRuntimeCount() const {
    std::lock_guard lock(m_mutex);
    return m_runtime.GetTipCount();
}
bool CConverterFile::AddMark(const tagValueInfo& tip) {
    std::lock_guard lock(m_mutex);
    return m_mark.AddTip(tip, true, true);
}
bool CConverterFile::DelMark(int index) {
    std::lock_guard lock(m_mutex);
    return m_mark.DelTip(index);
}
tagValueInfo* CConverterFile::GetMark(int index) {
    std::lock_guard lock(m_mutex);
    return m_mark.GetTip(index);
}
int CConverterFile::GetMarkCount() const {
    std::lock_guard lock(m_mutex);
    return m_mark.GetTipCount();
}
bool CConverterFile::AddModify(const tagValueInfo& tip) {
    std::lock_guard lock(m_mutex);
    return m_modify.AddTip(tip, true, true);
}
bool CConverterFile::DelModify(int index) {
    std::lock_guard lock(m_mutex);
    return m_modify.DelTip(index);
}
tagValueInfo* CConverterFile::GetModify(int index) {
    std::lock_guard lock(m_mutex);
    return m_modify.GetTip(index);
}
int CConverterFile::GetModifyCount() const {
    std::lock_guard lock(m_mutex);
    return m_modify.GetTipCount();
}
bool CConverterFile::AddFault(const tagValueInfo& tip) {
    std::lock_guard lock(m_mutex);
    return AddDayTip(DAY_FAULT, tip);
}
bool CConverterFile::DelFault(int index) {
    std::lock_guard lock(m_mutex);
    // Running CheckTime before the call makes index refer to the current day's file, even just
    // after midnight.
    CheckTime();
    return DayFile(DAY_FAULT).DelTip(index);
}
tagValueInfo* CConverterFile::GetFault(int index) {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_FAULT).GetTip(index);
}
int CConverterFile::GetFaultCount() {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_FAULT).GetTipCount();
}
bool CConverterFile::AddState(const tagValueInfo& tip) {
    std::lock_guard lock(m_mutex);
    return AddDayTip(DAY_STATE, tip);
}
bool CConverterFile::DelState(int index) {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_STATE).DelTip(index);
}
tagValueInfo* CConverterFile::GetState(int index) {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_STATE).GetTip(index);
}
int CConverterFile::GetStateCount() {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_STATE).GetTipCount();
}
bool CConverterFile::AddAlarmHandle(const tagValueInfo& tip) {
    std::lock_guard lock(m_mutex);
    return AddDayTip(DAY_ALARM_HANDLE, tip);
}
bool CConverterFile::DelAlarmHandle(int index) {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_ALARM_HANDLE).DelTip(index);
}
tagValueInfo* CConverterFile::GetAlarmHandle(int index) {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_ALARM_HANDLE).GetTip(index);
}
int CConverterFile::GetAlarmHandleCount() {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_ALARM_HANDLE).GetTipCount();
}
bool CConverterFile::AddLog(const tagValueInfo& tip) {
    std::lock_guard lock(m_mutex);
    return AddDayTip(DAY_LOG, tip);
}
bool CConverterFile::DelLog(int index) {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_LOG).DelTip(index);
}
tagValueInfo* CConverterFile::GetLog(int index) {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_LOG).GetTip(index);
}
int CConverterFile::GetLogCount() {
    std::lock_guard lock(m_mutex);
    CheckTime();
    return DayFile(DAY_LOG).GetTipCount();
}
