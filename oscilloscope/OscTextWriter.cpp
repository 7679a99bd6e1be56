/*
 * Accumulates a whole file in memory and writes it in one step. Lines get CR LF, and numeric
 * blocks get a CR inserted before every LF byte so COscTextReader can fold them back. Raw bytes
 * are copied unchanged.
 */
#include "OscTextWriter.h"

#include "PlatformFile.h"

#include <cstring>

void COscTextWriter::Line(std::string_view text) {
    m_bytes.append(text);
    m_bytes.append("\r\n");
}

void COscTextWriter::Numbers(const std::vector<int32_t>& values) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            line += ',';
        line += std::to_string(values[i]);
    }
    Line(line);
}

void COscTextWriter::Block(const std::vector<int32_t>& values) {
    for (int32_t value : values) {
        const auto u = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            const char byte = static_cast<char>((u >> shift) & 0xFF);
            // Example: value 10 becomes bytes 0D 0A 00 00 00, and value 0x0A0D becomes 0D 0D 0A 00
            // 00. The reader passes the first CR through and folds the CR LF pair, giving the
            // original bytes.
            if (byte == '\n')
                m_bytes += '\r';
            m_bytes += byte;
        }
    }
}

void COscTextWriter::Raw(const void* data, size_t length) {
    m_bytes.append(static_cast<const char*>(data), length);
}

bool COscTextWriter::SaveTo(const std::string& path) const {
    CPlatformFile file;
    // An existing file has its contents replaced; a missing one is created, written from offset 0
    // and flushed.
    if (file.OpenExisting(path))
        return file.ReplaceContents(m_bytes);
    return file.CreateNew(path) && file.WriteAt(0, m_bytes.data(), m_bytes.size()) && file.Flush();
}
