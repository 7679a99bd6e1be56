#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A binary file opened by path for reading and writing at explicit positions. Every
// call reports failure by its result; nothing throws. One thread at a time.
class CPlatformFile {
public:
    CPlatformFile() = default;
    ~CPlatformFile();
    CPlatformFile(const CPlatformFile&) = delete;
    CPlatformFile& operator=(const CPlatformFile&) = delete;

    // Opens an existing regular file without truncating it; read-only when asked, so
    // that files on read-only media or without write permission can be read.
    bool OpenExisting(const std::string& path, bool readOnly = false);
    // Creates a new file; fails when something already exists at the path.
    bool CreateNew(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetPath() const { return m_path; }

    // Length in bytes, or -1 when not open or unknown.
    int64_t GetLength() const;
    // Reads or writes exactly length bytes at offset; false on any shortfall.
    bool ReadAt(int64_t offset, void* buffer, size_t length) const;
    bool WriteAt(int64_t offset, const void* buffer, size_t length);
    bool SetLength(int64_t length);
    // Pushes written data to the disk (survives power loss once it returns true).
    bool Flush();

    // Replaces the whole file by content so that a crash leaves either the old or the
    // new file, never a mix: the content goes to a temporary file beside it, reaches
    // the disk, and is renamed over the path; the object then holds the new file.
    bool ReplaceContents(std::string_view content);

private:
    int m_fd = -1;
    std::string m_path;
};
