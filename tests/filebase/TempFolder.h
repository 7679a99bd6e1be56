#pragma once

#include <cstdint>
#include <string>

// A folder of its own for one test, removed with everything in it afterwards.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Raw bytes of a file ("" when missing) and writing raw bytes as a whole file.
std::string ReadRaw(const std::string& path);
void WriteRaw(const std::string& path, const std::string& bytes);
// The 16-byte mark, data complemented byte by byte, and the mark.
std::string Container(const std::string& data);
