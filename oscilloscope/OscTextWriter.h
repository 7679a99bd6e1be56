#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Builds the bytes of an oscilloscope file as the text-mode stream of the files' layout
// lays them down: lines end in CR LF and every LF inside an embedded binary block is
// stored as CR LF. Raw bytes (segment records) are stored as they are.
class COscTextWriter {
public:
    // text: ASCII or already in the file's code page, without a line end.
    void Line(std::string_view text);
    // The values joined by ",", as one line.
    void Numbers(const std::vector<int32_t>& values);
    // 32-bit little-endian values through the text-mode translation.
    void Block(const std::vector<int32_t>& values);
    void Raw(const void* data, size_t length);

    // Replaces the file at path by the bytes (a crash leaves the old or the new file).
    bool SaveTo(const std::string& path) const;

    const std::string& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};
