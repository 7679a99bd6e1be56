/*
 * Finds the folders and the setting.ini path the program uses. UserConfigFolder builds the
 * per-user folder from the environment. ResolveSettingIniPath prefers the program folder's file
 * when that folder is writable, and otherwise uses, or creates by copying, a file in the user
 * folder. When the copy cannot be made, it falls back to the program folder's file.
 */
#include "SettingsLocation.h"

#include "Logger.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "setting.ini";
constexpr const char* kProgramName = "ZorStudio";

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty or relative values all count as absent.
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// A settings write replaces the file through a new file beside it, so the folder must
// take new files; an existing file must itself be writable too.
bool Writable(const fs::path& folder, const fs::path& file) {
    std::error_code ec;
    // Creating an entry in a folder needs both write and search (execute) permission on it.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    // A file that does not exist counts as writable because the folder takes new files; an error
    // from exists also reads as absent.
    return !fs::exists(file, ec) || access(file.c_str(), W_OK) == 0;
}

} // namespace

std::string UserConfigFolder() {
    std::string base = AbsoluteEnv("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = AbsoluteEnv("HOME");
        if (home.empty())
            return {};
        base = (fs::path(home) / ".config").string();
    }
    // Example: with XDG_CONFIG_HOME unset and HOME "/home/a", the result is
    // "/home/a/.config/ZorStudio".
    return (fs::path(base) / kProgramName).string();
}

std::string ResolveSettingIniPath(const std::string& programFolder) {
    const fs::path own = fs::path(programFolder) / kFileName;
    if (Writable(programFolder, own))
        return own.string();
    const std::string folder = UserConfigFolder();
    if (folder.empty()) {
        ZLOG_WARN(own.string() << " is read-only and no user folder is known");
        return own.string();
    }
    const fs::path copy = fs::path(folder) / kFileName;
    std::error_code ec;
    // A copy that already exists is used as it stands and is not refreshed from the program
    // folder's file.
    if (fs::exists(copy, ec))
        return copy.string();
    fs::create_directories(folder, ec);
    // The copy is tried only when creating the folder worked. A missing program-folder file also
    // ends in the error branch below.
    if (!ec)
        fs::copy_file(own, copy, ec);
    if (ec) {
        ZLOG_WARN("cannot copy " << own.string() << " to " << copy.string() << ": "
                                 << ec.message());
        return own.string();
    }
    ZLOG_INFO(own.string() << " is read-only; using the copy " << copy.string());
    return copy.string();
}
