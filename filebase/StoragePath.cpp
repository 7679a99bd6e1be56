/*
 * Path and folder helpers for project storage. The filesystem calls pass an std::error_code, so
 * failures are reported in return values rather than as exceptions.
 */
#include "StoragePath.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder gives a rooted path: JoinPath("", "a") is "/a".
    if (path.empty() || !IsSeparator(path.back()))
        path += '/';
    path += name;
    return path;
}

std::string FolderOfPath(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool CreateFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Success is judged by is_directory, because create_directories reports false when the folder
    // already existed.
    return fs::is_directory(path, ec);
}

bool DeleteFolderTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    // symlink_status makes a dangling link count as something still left at the path.
    return !fs::exists(fs::symlink_status(path, ec));
}

bool PathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string MoveAside(const std::string& path) {
    constexpr int kMaxTries = 1000;
    for (int n = 0; n < kMaxTries; ++n) {
        const std::string target = path + ".damaged" + (n == 0 ? "" : std::to_string(n));
        std::error_code ec;
        // A dangling link also marks a name as taken. Example: when "p.ipj.damaged" exists,
        // "p.ipj.damaged1" is tried next.
        if (fs::exists(fs::symlink_status(target, ec)))
            continue;
        fs::rename(path, target, ec);
        // A failed rename returns empty at once instead of trying further names.
        return ec ? std::string() : target;
    }
    return {};
}

bool CopyStoredFile(const std::string& source, const std::string& target) {
    std::error_code ec;
    // Copying a file onto itself is caught here, because copy_file treats equivalent files as an
    // error.
    if (fs::exists(target, ec) && fs::equivalent(source, target, ec))
        return true;
    return fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
}
