/*
 * Keeps an in-memory list of records in step with one container file through CFileBase. Open reads
 * the whole data once and decodes it into the list. AddTip appends one encoded record after the
 * current data, while DelTip and Save re-encode the whole list and replace the data. Close empties
 * the list together with the file, so the list never outlives the file it came from.
 */
#include "DataFile.h"

#include "Logger.h"
#include "TipCodec.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Compares only the used leading values and strings; the counts are compared first, so both ranges
// passed to std::equal have the same length.
bool SameTip(const tagValueInfo& a, const tagValueInfo& b) {
    return a.nValueNum == b.nValueNum && a.nStrNum == b.nStrNum &&
           std::equal(a.nValue.begin(), a.nValue.begin() + a.nValueNum, b.nValue.begin()) &&
           std::equal(a.strValue.begin(), a.strValue.begin() + a.nStrNum, b.strValue.begin());
}

} // namespace

enErrorMessage CDataFile::Open(const std::string& path, bool clear, bool readOnly) {
    // Closing first drops any earlier file and its records, so every failed open below leaves the
    // object closed and the list empty.
    Close();
    if (clear && readOnly)
        return FILE_BAD_ARGUMENT;
    const enErrorMessage result = m_file.OpenBaseFile(path, readOnly);
    if (result != FILE_SUCCESS)
        return result;
    if (clear) {
        const enErrorMessage cleared = m_file.ClearBaseFile();
        if (cleared != FILE_SUCCESS)
            Close();
        return cleared;
    }
    return ReadAll();
}

enErrorMessage CDataFile::ReadAll() {
    // An empty data part gives an empty list without decoding anything.
    if (m_file.GetFileLength() == 0)
        return FILE_SUCCESS;
    std::vector<uint8_t> data(static_cast<size_t>(m_file.GetFileLength()));
    enErrorMessage result = m_file.ReadBaseFile(data.data(), 0, m_file.GetFileLength());
    // A read that succeeds but does not decode into records is reported as not a storage file (3).
    if (result == FILE_SUCCESS && !DecodeTips(data, m_tips))
        result = FILE_NOT_STORAGE;
    if (result != FILE_SUCCESS) {
        ZLOG_WARN("cannot read the records of " << m_file.GetFileLength() << " bytes");
        Close();
    }
    return result;
}

void CDataFile::Close() {
    m_file.CloseBaseFile();
    m_tips.clear();
}

bool CDataFile::Save() {
    if (!m_file.IsOpen())
        return false;
    std::string bytes;
    for (const auto& tip : m_tips)
        EncodeTip(*tip, bytes);
    // RewriteBaseFile takes a signed 32-bit length, so a larger encoding is refused before the
    // cast.
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        return false;
    return m_file.RewriteBaseFile(bytes.data(), static_cast<int32_t>(bytes.size())) == FILE_SUCCESS;
}

enErrorMessage CDataFile::SaveAs(const std::string& path) {
    return m_file.SaveAs(path);
}

bool CDataFile::AddTip(const tagValueInfo& tip, bool unique, bool write) {
    if (!IsValidTip(tip))
        return false;
    auto copy = std::make_unique<tagValueInfo>(CopyUsedPart(tip));
    // A duplicate counts as success even though nothing is added or written.
    if (unique && Find(*copy) >= 0)
        return true;
    std::string bytes;
    EncodeTip(*copy, bytes);
    m_tips.push_back(std::move(copy));
    if (!write)
        return true;
    return m_file.WriteBaseFile(bytes.data(), m_file.GetFileLength(),
                                static_cast<int32_t>(bytes.size())) == FILE_SUCCESS;
}

bool CDataFile::DelTip(int index) {
    if (index < 0 || index >= GetTipCount())
        return true;
    m_tips.erase(m_tips.begin() + index);
    return Save();
}

void CDataFile::ClearFile() {
    if (m_file.IsReadOnly())
        return;
    m_file.ClearBaseFile();
    m_tips.clear();
}

tagValueInfo* CDataFile::GetTip(int index) {
    if (index < 0 || index >= GetTipCount())
        return nullptr;
    return m_tips[static_cast<size_t>(index)].get();
}

int CDataFile::Find(const tagValueInfo& tip) const {
    if (!IsValidTip(tip))
        return -1;
    const tagValueInfo wanted = CopyUsedPart(tip);
    for (size_t i = 0; i < m_tips.size(); ++i) {
        if (SameTip(*m_tips[i], wanted))
            return static_cast<int>(i);
    }
    return -1;
}
