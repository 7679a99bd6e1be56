#pragma once

#include "ConfigStore.h"
#include "DataFile.h"
#include "FileBaseDefine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Everything a project stores for one drive, in the drive's folder (the project folder
// and the drive's key): the configuration container, the run-parameter, mark and
// modify files, and per month folder the day files of faults, states, alarm handling
// (two models only) and log, reused on the same date a year later. Files of other days
// are read through 20 history slots. Every public operation holds the object's lock,
// so views may read while the machine object's threads add records; the pointers and
// lists that the Get operations return stay valid only while no other thread changes
// the object, so other threads read through CopyByTime and GetCountByTime.
class CConverterFile {
public:
    // Day file types, also the type argument of Clear.
    enum enDayFileType : int {
        DAY_STATE = 1,
        DAY_FAULT = 2,
        DAY_LOG = 3,
        DAY_ALARM_HANDLE = 4,
    };
    static constexpr int kHistorySlots = 20;

    CConverterFile(); // takes today's month and day from the local clock
    CConverterFile(const CConverterFile&) = delete;
    CConverterFile& operator=(const CConverterFile&) = delete;

    // Creates the drive and month folders when missing and opens every file of today.
    // 5 for a null record, an empty folder or a key that is not a plain folder name;
    // otherwise the first error met. A damaged file (not a container, or records that
    // do not decode) is moved aside and replaced by an empty one, here and whenever a
    // day file is opened later; GetMovedFiles lists them.
    enErrorMessage Open(const std::string& projectFolder, const tagConverterInfo* record);
    void Close();
    void ModifyInfo(const tagConverterInfo* record);
    tagConverterInfo GetInfo() const;
    // Days up to this date (EncodeDate) already hold records, such as those up to the
    // close date of a project reopened after the clock was set back: a day change to
    // one of them does not empty it.
    void KeepDaysUpTo(int32_t date);
    // The damaged files moved aside since this object was opened, in order.
    std::vector<tagMovedFile> GetMovedFiles() const;
    // Copies the drive's files as stored into <targetFolder>/<key>.
    void SaveAs(const std::string& targetFolder);

    bool AddRuntime(const tagValueInfo& tip);
    bool DelRuntime(int index);
    tagValueInfo* GetRuntime(int index);
    int GetRuntimeCount() const;
    bool AddMark(const tagValueInfo& tip);
    bool DelMark(int index);
    tagValueInfo* GetMark(int index);
    int GetMarkCount() const;
    bool AddModify(const tagValueInfo& tip);
    bool DelModify(int index);
    tagValueInfo* GetModify(int index);
    int GetModifyCount() const;
    // The day-file families first switch to a new day when the date changed.
    bool AddFault(const tagValueInfo& tip);
    bool DelFault(int index);
    tagValueInfo* GetFault(int index);
    int GetFaultCount();
    bool AddState(const tagValueInfo& tip);
    bool DelState(int index);
    tagValueInfo* GetState(int index);
    int GetStateCount();
    bool AddAlarmHandle(const tagValueInfo& tip);
    bool DelAlarmHandle(int index);
    tagValueInfo* GetAlarmHandle(int index);
    int GetAlarmHandleCount();
    bool AddLog(const tagValueInfo& tip);
    bool DelLog(int index);
    tagValueInfo* GetLog(int index);
    int GetLogCount();

    // The records of a date (today's live list, or a history slot holding that day's
    // file, created empty when missing); null on failure. Valid until the slot is reused
    // by 20 further queries that miss.
    const CTipList* GetStateByTime(int month, int day);
    const CTipList* GetFaultByTime(int month, int day);
    const CTipList* GetAlarmHandleByTime(int month, int day);
    const CTipList* GetLogByTime(int month, int day);
    // Empties the day file of a type and date; other types, and dates without a file,
    // are left alone.
    void Clear(int type, int month, int day);

    // For views reading while the machine object's threads add records: copies of the
    // records of a type and date from index first on (today's live list or another
    // day's file), taken under the lock. False, with records emptied, when the date's
    // file cannot be read.
    bool CopyByTime(int type, int month, int day, std::vector<tagValueInfo>& records,
                    int first = 0);
    // The number of records of a type and date, or -1 when its file cannot be read.
    int GetCountByTime(int type, int month, int day);

    void SetConfigType(const std::string& text);
    std::string GetConfigType();
    void getConfig(int group, uint16_t* values);
    uint16_t GetConfig(int group, int index);
    bool SaveConfig(const uint16_t* values, int group);
    // Consecutive groups from firstGroup in one write with one flush.
    bool SaveConfigGroups(const uint16_t* values, int firstGroup, int groupCount);
    int32_t GetConfigSize() const;
    enErrorMessage ConfigSaveAs(const std::string& path);

private:
    bool HasDayFile(int type) const;
    CDataFile& DayFile(int type) { return m_dayFiles[static_cast<size_t>(type - 1)]; }
    std::string MonthFolder(int month) const;
    std::string DayFileName(int type, int day) const;
    std::string DayFilePath(int type, int month, int day) const;
    enErrorMessage OpenDayFiles();
    // Runs open; when it finds the file at path damaged (3), moves the file aside and
    // runs open once more on the new, empty file.
    enErrorMessage OpenMovingDamaged(const std::string& path,
                                     const std::function<enErrorMessage()>& open);
    enErrorMessage OpenRecordFile(CDataFile& file, const std::string& path, bool clear);
    void CheckTime();
    void CloseSlotsOf(int32_t key);
    CDataFile* FindSlot(int32_t key);
    const CTipList* QueryByTime(int type, int month, int day);
    bool AddDayTip(int type, const tagValueInfo& tip);
    void SaveDayFilesAs(const std::string& target);

    tagConverterInfo m_info;
    std::string m_strFolder; // empty while not open
    CDataFile m_runtime;
    CDataFile m_mark;
    CDataFile m_modify;
    std::array<CDataFile, 4> m_dayFiles; // by type - 1
    CConfigStore m_config;
    int m_nMonth;
    int m_nDay;
    int32_t m_nNewestDate; // the latest day whose day files were in use (EncodeDate)
    std::array<CDataFile, kHistorySlots> m_history;
    int m_nNextSlot = 0;
    std::vector<tagMovedFile> m_moved;
    mutable std::mutex m_mutex; // taken by every public operation, never while calling out
};
