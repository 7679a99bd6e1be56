/*
 * Gives each test a private temporary folder, removed with its contents on destruction. Files are
 * written into it either as raw bytes or as workbooks built by a perl script fed the description
 * on its standard input.
 */
#include "WorkbookFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

CWorkbookFolder::CWorkbookFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kssoftconfig.XXXXXX").string();
    // Without a folder of its own a test would write beside other files: stop instead.
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    // mkdtemp filled in the XXXXXX in place, so pattern now names the created folder.
    m_path = pattern;
}

CWorkbookFolder::~CWorkbookFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string CWorkbookFolder::Workbook(const std::string& name,
                                      const std::string& description) const {
    const std::string path = *this / name;
    const std::string command = "perl '" ZOR_WRITE_WORKBOOK "' '" + path + "'";
    FILE* writer = popen(command.c_str(), "w");
    if (!writer)
        return {};
    std::fwrite(description.data(), 1, description.size(), writer);
    const int status = pclose(writer);
    // Only a normal exit with status 0 counts; a signal or a script error gives an empty path.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? path : std::string();
}

std::string CWorkbookFolder::Raw(const std::string& name, const std::string& bytes) const {
    const std::string path = *this / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
