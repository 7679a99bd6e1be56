/*
 * Stores a drive's parameters in one file through CFileBase: the type text and its zero byte at
 * offset 0, then one block of 100 little-endian 16-bit values per group. Block offsets are
 * computed from the cached type, so SetConfigType or GetConfigType must fill the cache before
 * blocks are read or saved. A read that falls outside the data leaves the values unchanged or
 * gives 0xFFFF. A save pads any gap before its block with 0xFF bytes, and first writes the type
 * when the file is still shorter than it.
 */
#include "ConfigStore.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMaxTypeBytes = CConfigStore::kTypeCacheSize - 1;

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    size_t cut = maxBytes;
    // Backs up from a continuation byte (10xxxxxx) to the lead byte of its character, which is
    // then left out. For example, with maxBytes 4 and a 3-byte character at bytes 3 to 5, text[4]
    // is a continuation, so cut becomes 3.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace

void CConfigStore::SetConfigType(const std::string& text) {
    if (!m_file.IsOpen())
        return;
    // Building the view from c_str() ends the type at its first zero byte.
    const std::string_view type = CutUtf8(std::string_view(text.c_str()), kMaxTypeBytes);
    m_szType.fill('\0');
    std::memcpy(m_szType.data(), type.data(), type.size());
    m_file.WriteBaseFile(m_szType.data(), 0, static_cast<int32_t>(type.size() + 1));
}

std::string CConfigStore::GetConfigType() {
    if (!m_file.IsOpen())
        return {};
    const int32_t length = std::min<int32_t>(m_file.GetFileLength(), kTypeCacheSize);
    if (length > 0) {
        std::array<char, kTypeCacheSize> read{};
        if (m_file.ReadBaseFile(read.data(), 0, length) == FILE_SUCCESS)
            m_szType = read;
    }
    return std::string(m_szType.data(), strnlen(m_szType.data(), m_szType.size()));
}

int64_t CConfigStore::BlockOffset(int group) const {
    const size_t typeLength = strnlen(m_szType.data(), kMaxTypeBytes);
    // Type "AB" puts group 2 at 2 + 1 + 400 = 403.
    return static_cast<int64_t>(typeLength) + 1 + int64_t{group} * kBlockBytes;
}

void CConfigStore::getConfig(int group, uint16_t* values) {
    const int64_t offset = BlockOffset(group);
    if (values == nullptr || group < 0 || offset + kBlockBytes > m_file.GetFileLength())
        return;
    uint8_t bytes[kBlockBytes];
    if (m_file.ReadBaseFile(bytes, static_cast<int32_t>(offset), kBlockBytes) != FILE_SUCCESS)
        return;
    for (int i = 0; i < kBlockValues; ++i)
        values[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

uint16_t CConfigStore::GetConfig(int group, int index) {
    const int64_t offset = BlockOffset(group) + int64_t{index} * 2;
    uint8_t bytes[2];
    if (group < 0 || index < 0 || index >= kBlockValues || offset + 2 > m_file.GetFileLength() ||
        m_file.ReadBaseFile(bytes, static_cast<int32_t>(offset), 2) != FILE_SUCCESS)
        return 0xFFFF;
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool CConfigStore::SaveConfig(const uint16_t* values, int group) {
    return SaveConfigGroups(values, group, 1);
}

bool CConfigStore::SaveConfigGroups(const uint16_t* values, int firstGroup, int groupCount) {
    // The count is tested this way so the sum cannot overflow; firstGroup 250 with groupCount 7
    // fails, since 7 > 256 - 250.
    if (!m_file.IsOpen() || values == nullptr || firstGroup < 0 || groupCount < 1 ||
        groupCount > kMaxGroups - firstGroup)
        return false;
    const int64_t offset = BlockOffset(firstGroup);
    if (!WriteMissingType())
        return false;
    // The write appends at the data's end when the offset lies beyond it.
    const int64_t gap = std::max<int64_t>(offset - m_file.GetFileLength(), 0);
    // The length is read after WriteMissingType, so the type bytes are never counted as gap.
    // Example: an empty type with only block 0 stored gives length 201. Saving group 2 (offset
    // 401) adds 200 bytes of 0xFF, and start = 401 + 200 - 400 = 201, the old end.
    std::string bytes(static_cast<size_t>(gap), '\xFF');
    const int count = kBlockValues * groupCount;
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>(values[i] & 0xFF);
        bytes += static_cast<char>(values[i] >> 8);
    }
    const int32_t start = static_cast<int32_t>(offset + int64_t{kBlockBytes} * groupCount) -
                          static_cast<int32_t>(bytes.size());
    return m_file.WriteBaseFile(bytes.data(), start, static_cast<int32_t>(bytes.size())) ==
           FILE_SUCCESS;
}

// A block written before any type would otherwise land where the type belongs.
bool CConfigStore::WriteMissingType() {
    const int32_t typeBytes = static_cast<int32_t>(BlockOffset(0));
    if (m_file.GetFileLength() >= typeBytes)
        return true;
    return m_file.WriteBaseFile(m_szType.data(), 0, typeBytes) == FILE_SUCCESS;
}
