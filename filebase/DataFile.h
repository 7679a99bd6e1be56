#pragma once

#include "FileBase.h"
#include "FileBaseDefine.h"

#include <string>

// An ordered list of records mirrored in one container file. Records are appended to
// the file one at a time; only deletion rewrites it. One thread at a time.
class CDataFile {
public:
    CDataFile() = default;
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    // Opens (creating when missing) and reads every record. With clear set the file is
    // emptied instead. Container errors are returned as they are; a record that does
    // not fit the data gives 3 and leaves the file closed and the list empty.
    // Read-only opens an existing file for reading only (also on read-only media):
    // its records can be changed in memory, but nothing reaches the file (Save, a
    // written AddTip and DelTip answer false; ClearFile does nothing). Clear and
    // read-only together are refused with 5.
    enErrorMessage Open(const std::string& path, bool clear, bool readOnly = false);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

    // Rewrites the file from the list (atomically); false when not open or not written.
    bool Save();
    enErrorMessage SaveAs(const std::string& path);

    // Appends a copy of the record unless unique is set and an equal record is listed;
    // with write set its encoding is appended to the file as well. False for counts
    // outside 0 to 60 (nothing added) or when the write failed (kept in the list only).
    bool AddTip(const tagValueInfo& tip, bool unique, bool write);
    // Removes the record and rewrites the file; an index outside the list changes
    // nothing and returns true.
    bool DelTip(int index);
    void ClearFile();

    int GetTipCount() const { return static_cast<int>(m_tips.size()); }
    // The record, owned by this object, or null outside the list. Valid until the
    // record is deleted or the file closed.
    tagValueInfo* GetTip(int index);
    const CTipList* GetAllTip() const { return &m_tips; }
    // Index of the first record with equal counts, used values and used strings, or -1.
    int Find(const tagValueInfo& tip) const;

    void SetIndex(int32_t index) { m_file.SetIndex(index); }
    int32_t GetIndex() const { return m_file.GetIndex(); }

private:
    enErrorMessage ReadAll();

    CFileBase m_file;
    CTipList m_tips;
};
