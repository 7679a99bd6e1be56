/*
 * Frees room on the disk of a recording folder. MakeRoom measures the disk through the injected
 * probe or the file system. While OverFull finds more than 90 % of it used, MakeRoom deletes the
 * folder's trend file with the oldest modification time and measures again. It stops once the disk
 * is below the limit, cannot be measured, holds no trend file or refuses a deletion.
 */
#include "OscDiskGuard.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Only the recorder's own files: the text after the last "." is exactly "osc".
bool IsTrendFile(const fs::directory_entry& entry) {
    std::error_code error;
    // A file-system error counts as not a trend file, and links and non-regular entries are passed
    // over.
    if (!entry.is_regular_file(error) || entry.is_symlink(error))
        return false;
    const std::string name = entry.path().filename().string();
    const size_t dot = name.rfind('.');
    // The comparison runs from after the last dot to the end, so "a.osc" matches while "a.osc2",
    // "a.OSC" and a name without a dot do not.
    return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "osc") == 0;
}

// The folder's trend file with the oldest modification time, or an empty path.
fs::path OldestTrendFile(const std::string& folder) {
    std::error_code error;
    fs::path oldest;
    fs::file_time_type oldestTime{};
    // A folder that cannot be opened, or an error while stepping, ends the scan with what was
    // found so far, possibly nothing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!IsTrendFile(*it))
            continue;
        const fs::file_time_type time = it->last_write_time(error);
        if (error)
            continue;
        if (oldest.empty() || time < oldestTime) {
            oldest = it->path();
            oldestTime = time;
        }
    }
    return oldest;
}

} // namespace

COscDiskGuard::COscDiskGuard(SpaceProbe probe) : m_probe(std::move(probe)) {}

bool COscDiskGuard::OverFull(const tagDiskSpace& space) {
    // A disk of zero size counts as not full, which also avoids a division by zero.
    if (space.nTotalMiB == 0)
        return false;
    // Free is clamped to total so used cannot wrap. Example: 1000 MiB total and 80 free gives 920
    // used, 0.92 > 0.9, so it is over full; with 100 free the ratio is exactly 0.9, which is not
    // over full.
    const uint64_t used = space.nTotalMiB - std::min(space.nFreeMiB, space.nTotalMiB);
    return double(used) / double(space.nTotalMiB) > 0.9;
}

std::optional<tagDiskSpace> COscDiskGuard::Measure(const std::string& folder) const {
    if (m_probe)
        return m_probe(folder);
    std::error_code error;
    const fs::space_info info = fs::space(folder, error);
    if (error)
        return std::nullopt;
    // Shifting by 20 turns bytes into whole MiB, rounding down.
    return tagDiskSpace{info.capacity >> 20, info.available >> 20};
}

int COscDiskGuard::MakeRoom(const std::string& folder) {
    int deleted = 0;
    for (;;) {
        const std::optional<tagDiskSpace> space = Measure(folder);
        if (!space || !OverFull(*space))
            return deleted;
        const fs::path oldest = OldestTrendFile(folder);
        std::error_code error;
        // Without this exit the loop would retry the same file forever while the disk stays full.
        if (oldest.empty() || !fs::remove(oldest, error))
            return deleted;
        ++deleted;
    }
}
