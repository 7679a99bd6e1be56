/*
 * Gives each test a fresh folder made by mkdtemp under the system temporary directory, which the
 * destructor removes with all its contents. The free helpers read or replace whole files as raw
 * bytes and build a container from a 16-byte mark, the data with every byte complemented (for
 * example 0x41 becomes 0xBE), and the mark again.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

CTempFolder::CTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ksfilebase.XXXXXX").string();
    // Without a folder of its own a test would write beside other files: stop instead.
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    m_path = pattern;
}

CTempFolder::~CTempFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when the folder is already gone
    // or cannot be removed.
    std::filesystem::remove_all(m_path, ec);
}

std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, so the range is empty and the result is "".
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Container(const std::string& data) {
    std::string scrambled = data;
    for (char& c : scrambled)
        c = static_cast<char>(~static_cast<unsigned char>(c));
    return "KELM_STUDIO_FILE" + scrambled + "KELM_STUDIO_FILE";
}
