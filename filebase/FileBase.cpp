/*
 * Wraps a platform file as a container of the 16-byte mark, the data with every byte complemented,
 * and the mark again, turning data offsets into file offsets by adding the mark size. Opening
 * creates an empty container or checks both marks of an existing one, then derives the data length
 * from the file length. That length changes afterwards only through successful writes and
 * rewrites, and is reset on close. Appending writes move the end mark in the same write,
 * whole-data rewrites go through ReplaceContents, and reads complement the bytes back after
 * reading.
 */
#include "FileBase.h"

#include "Logger.h"
#include "StoragePath.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr char kMark[] = "KELM_STUDIO_FILE";
static_assert(sizeof(kMark) - 1 == CFileBase::kMarkSize);

// Largest data length whose file length still fits the signed 32-bit data length.
constexpr int64_t kMaxDataLength = std::numeric_limits<int32_t>::max() - 2 * CFileBase::kMarkSize;

std::string_view Mark() {
    return std::string_view(kMark, CFileBase::kMarkSize);
}

std::string EmptyContainer() {
    // An empty container is the mark twice with nothing between, 32 bytes in all.
    return std::string(Mark()) + std::string(Mark());
}

} // namespace

enErrorMessage CFileBase::OpenBaseFile(const std::string& path, bool readOnly) {
    CloseBaseFile();
    m_bChange = true;
    if (path.empty())
        return FILE_BAD_ARGUMENT;
    if (readOnly) {
        if (!OpenExisting(path, true)) {
            ZLOG_WARN("cannot open " << path << " for reading");
            return FILE_OPEN_FAILED;
        }
    } else if (!PathExists(path)) {
        const std::string empty = EmptyContainer();
        if (!CreateNew(path) || !WriteAt(0, empty.data(), empty.size()) || !Flush()) {
            ZLOG_WARN("cannot create " << path);
            Close();
            return FILE_CREATE_FAILED;
        }
    } else if (!OpenExisting(path)) {
        ZLOG_WARN("cannot open " << path);
        return FILE_OPEN_FAILED;
    }
    if (!HasMarks()) {
        ZLOG_WARN(path << " is not a storage file");
        Close();
        return FILE_NOT_STORAGE;
    }
    // Example: a 40-byte file holds 8 data bytes, at file offsets 16 to 23.
    m_nDataLength = static_cast<int32_t>(GetLength() - 2 * kMarkSize);
    m_bOpen = true;
    m_bReadOnly = readOnly;
    return FILE_SUCCESS;
}

bool CFileBase::HasMarks() {
    const int64_t length = GetLength();
    // Files shorter than both marks, or whose data would not fit a signed 32-bit length, are
    // refused before anything is read.
    if (length < 2 * kMarkSize || length - 2 * kMarkSize > kMaxDataLength)
        return false;
    char head[kMarkSize];
    char tail[kMarkSize];
    return ReadAt(0, head, kMarkSize) && ReadAt(length - kMarkSize, tail, kMarkSize) &&
           Mark() == std::string_view(head, kMarkSize) &&
           Mark() == std::string_view(tail, kMarkSize);
}

void CFileBase::CloseBaseFile() {
    Close();
    m_bOpen = false;
    m_bReadOnly = false;
    m_nDataLength = 0;
    m_bChange = true;
}

enErrorMessage CFileBase::WriteBaseFile(const void* buffer, int32_t offset, int32_t length) {
    if (!m_bOpen)
        return FILE_NOT_OPEN;
    if (buffer == nullptr || offset < 0 || length < 0)
        return FILE_BAD_ARGUMENT;
    if (m_bReadOnly)
        return FILE_CREATE_FAILED;
    // Clamping turns any offset past the data into an append. Example: with 10 data bytes, offset
    // 50 and length 4 become offset 10 and end 14. The 4 bytes and a new mark go to file offset
    // 26, which leaves a 46-byte file.
    offset = std::min(offset, m_nDataLength);
    if (int64_t{offset} + length > kMaxDataLength)
        return FILE_BAD_ARGUMENT;
    const int32_t end = offset + length;
    // Data and a moved end mark go out in one write, so no crash of the program can
    // leave the file without its end mark.
    std::string bytes = Scrambled(buffer, length);
    // A write that ends inside the data leaves the existing end mark where it is.
    if (end > m_nDataLength)
        bytes += Mark();
    if (!WriteAt(kMarkSize + int64_t{offset}, bytes.data(), bytes.size()) || !Flush()) {
        ZLOG_WARN("cannot write " << GetPath());
        // m_nDataLength still holds the length from before this write.
        RestoreEndAfterFailedWrite(m_nDataLength);
        return FILE_CREATE_FAILED;
    }
    m_nDataLength = std::max(m_nDataLength, end);
    return FILE_SUCCESS;
}

// A partly written tail (a full disk) would hide the end mark; the old length and mark
// are put back so that the file still opens.
void CFileBase::RestoreEndAfterFailedWrite(int32_t oldLength) {
    const int64_t endMark = kMarkSize + int64_t{oldLength};
    // The file is cut or extended back, and the mark rewritten, only when its length no longer
    // matches the old data plus both marks. A failed in-place overwrite leaves the length alone.
    if (GetLength() != endMark + kMarkSize) {
        SetLength(endMark + kMarkSize);
        WriteAt(endMark, Mark().data(), kMarkSize);
        Flush();
    }
}

enErrorMessage CFileBase::ReadBaseFile(void* buffer, int32_t offset, int32_t length) {
    if (!m_bOpen)
        return FILE_NOT_OPEN;
    if (buffer == nullptr || offset < 0 || length < 0 || int64_t{offset} + length > m_nDataLength)
        return FILE_BAD_ARGUMENT;
    // Reading into a temporary keeps the caller's buffer untouched when the read fails.
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!ReadAt(kMarkSize + int64_t{offset}, bytes.data(), bytes.size()))
        return FILE_OPEN_FAILED;
    Change(bytes.data(), length);
    std::memcpy(buffer, bytes.data(), bytes.size());
    return FILE_SUCCESS;
}

enErrorMessage CFileBase::RewriteBaseFile(const void* buffer, int32_t length) {
    if (!m_bOpen)
        return FILE_NOT_OPEN;
    // A null buffer is accepted only with length 0, which is how ClearBaseFile empties the data.
    if ((buffer == nullptr && length > 0) || length < 0 || length > kMaxDataLength)
        return FILE_BAD_ARGUMENT;
    // Renaming a new file over the path would succeed even where this one was only
    // opened for reading.
    if (m_bReadOnly)
        return FILE_CREATE_FAILED;
    const std::string content =
        std::string(Mark()) + Scrambled(buffer, length) + std::string(Mark());
    if (!ReplaceContents(content))
        return FILE_CREATE_FAILED;
    m_nDataLength = length;
    return FILE_SUCCESS;
}

enErrorMessage CFileBase::ClearBaseFile() {
    // Data that is already empty is left as it is, so this succeeds even on a read-only file;
    // otherwise the rewrite's checks apply.
    if (m_bOpen && m_nDataLength == 0)
        return FILE_SUCCESS;
    return RewriteBaseFile(nullptr, 0);
}

enErrorMessage CFileBase::FlushBaseFile() {
    if (!m_bOpen)
        return FILE_NOT_OPEN;
    return Flush() ? FILE_SUCCESS : FILE_CREATE_FAILED;
}

enErrorMessage CFileBase::SaveAs(const std::string& path) {
    if (!m_bOpen)
        return FILE_NOT_OPEN;
    if (path.empty())
        return FILE_BAD_ARGUMENT;
    return CopyStoredFile(GetPath(), path) ? FILE_SUCCESS : FILE_CREATE_FAILED;
}

void CFileBase::Change(void* buffer, int32_t length) const {
    // Complementing is its own inverse, so the same call scrambles before writing and unscrambles
    // after reading. Nothing happens while m_bChange is false.
    if (!m_bChange || buffer == nullptr || length <= 0)
        return;
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (int32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(~bytes[i]);
}

std::string CFileBase::Scrambled(const void* buffer, int32_t length) const {
    if (length <= 0)
        return {};
    // Works on a copy, so the caller's buffer keeps its plain bytes.
    std::string bytes(static_cast<const char*>(buffer), static_cast<size_t>(length));
    Change(bytes.data(), length);
    return bytes;
}
