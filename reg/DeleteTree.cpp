/*
 * Clears the stored layout below root/subPath by collecting the real folders directly inside it
 * and removing each whole tree. A failure is logged as a warning and does not stop the rest. Files
 * at the top and links to folders there stay, and the result is always 0.
 */
#include "DeleteTree.h"

#include "Logger.h"

#include <filesystem>
#include <vector>

int DeleteTree(const std::string& root, const std::string& subPath) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(root) / subPath;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(top, ec)))
        return 0;
    // Folders are gathered before any removal so the running directory iteration is not disturbed;
    // an error opening the folder leaves the list empty.
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(top, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec))
            folders.push_back(entry.path());
    for (const fs::path& folder : folders) {
        fs::remove_all(folder, ec);
        if (ec)
            ZLOG_WARN("layout folder " << folder.string() << " not removed: " << ec.message());
    }
    return 0;
}
