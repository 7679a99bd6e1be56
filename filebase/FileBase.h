#pragma once

#include "FileBaseDefine.h"
#include "PlatformFile.h"

#include <cstdint>
#include <string>

// The container every storage file uses: the 16-byte mark, the data with each byte
// complemented, and the mark again. Offsets and lengths below count data bytes.
// Not thread-safe: one thread at a time per object.
class CFileBase : protected CPlatformFile {
public:
    static constexpr int kMarkSize = 16;

    CFileBase() = default;
    virtual ~CFileBase() = default;

    // Opens the container at path, creating an empty one when nothing is there.
    // 1 cannot create, 2 cannot open, 3 marks missing (the object stays closed).
    // Read-only opens only an existing file (2 when there is none) and every write
    // then fails with 1 without touching the file.
    enErrorMessage OpenBaseFile(const std::string& path, bool readOnly = false);
    void CloseBaseFile();

    // Writes length bytes at offset; an offset past the data appends, and a write that
    // ends past the data moves the end mark. Flushed to disk before returning.
    enErrorMessage WriteBaseFile(const void* buffer, int32_t offset, int32_t length);
    // Reads length bytes at offset; 5 (buffer untouched) when they are not all data.
    enErrorMessage ReadBaseFile(void* buffer, int32_t offset, int32_t length);
    // Replaces the whole data by length bytes, atomically: after a crash the file holds
    // either the old or the new data.
    enErrorMessage RewriteBaseFile(const void* buffer, int32_t length);
    // Empties the data (atomically, like RewriteBaseFile).
    enErrorMessage ClearBaseFile();
    enErrorMessage FlushBaseFile();

    // Copies the file as stored (marks and scrambled data) to path.
    enErrorMessage SaveAs(const std::string& path);

    int32_t GetFileLength() const { return m_bOpen ? m_nDataLength : -1; }
    bool IsOpen() const { return m_bOpen; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetIndex(int32_t index) { m_nIndex = index; }
    int32_t GetIndex() const { return m_bOpen ? m_nIndex : -1; }

protected:
    // Complements each byte; the same call restores them.
    void Change(void* buffer, int32_t length) const;

private:
    bool HasMarks();
    std::string Scrambled(const void* buffer, int32_t length) const;
    void RestoreEndAfterFailedWrite(int32_t oldLength);

    bool m_bOpen = false;
    bool m_bReadOnly = false;
    int32_t m_nDataLength = 0;
    bool m_bChange = true;
    int32_t m_nIndex = -1;
};
