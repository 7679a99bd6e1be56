#pragma once

#include "FileBase.h"

#include <array>
#include <cstdint>
#include <string>

// A drive's saved parameter values ("config.db"): the configuration type text with its
// zero byte, then blocks of 100 little-endian 16-bit values (200 bytes) per group.
// Block offsets follow the cached type, so the type is read or written first.
class CConfigStore {
public:
    static constexpr int kBlockValues = 100;
    static constexpr int kBlockBytes = kBlockValues * 2;
    static constexpr int kTypeCacheSize = 128;
    // Function-code groups are numbered by one byte; a larger group is a caller's fault.
    static constexpr int kMaxGroups = 256;

    enErrorMessage Open(const std::string& path) { return m_file.OpenBaseFile(path); }
    void Close() { m_file.CloseBaseFile(); }
    enErrorMessage SaveAs(const std::string& path) { return m_file.SaveAs(path); }

    // Stores the type (cut to 127 bytes of UTF-8) at the start of the data.
    void SetConfigType(const std::string& text);
    // The stored type, or an empty text when not open.
    std::string GetConfigType();
    // Copies block group into values[0..99] when it lies wholly within the data;
    // otherwise values stay as they are.
    void getConfig(int group, uint16_t* values);
    // Value index of block group, or 0xFFFF when it lies beyond the data.
    uint16_t GetConfig(int group, int index);
    // Writes values[0..99] as block group (0 to 255) and flushes; false when not open. Blocks
    // between the data's end and this one are filled with 0xFFFF (unknown) so that every block
    // keeps its place.
    bool SaveConfig(const uint16_t* values, int group);
    // Writes groupCount consecutive blocks from firstGroup (groupCount * 100 values) in one
    // write with one flush; the file ends as after SaveConfig of each block in turn.
    bool SaveConfigGroups(const uint16_t* values, int firstGroup, int groupCount);
    int32_t GetConfigSize() const { return m_file.GetFileLength(); }

private:
    int64_t BlockOffset(int group) const;
    bool WriteMissingType();

    CFileBase m_file;
    std::array<char, kTypeCacheSize> m_szType{};
};
