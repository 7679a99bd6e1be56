#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Size of the disk that holds a folder, in whole MiB.
struct tagDiskSpace {
    uint64_t nTotalMiB = 0;
    uint64_t nFreeMiB = 0; // free to the caller
};

// Keeps room on the disk of the recording folder: while the disk is more than 90 % used
// the folder's oldest trend files (extension exactly "osc") are deleted, one at a time.
class COscDiskGuard {
public:
    using SpaceProbe = std::function<std::optional<tagDiskSpace>(const std::string& folder)>;

    // Without a probe the disk is measured through the file system.
    explicit COscDiskGuard(SpaceProbe probe = {});

    static bool OverFull(const tagDiskSpace& space);
    // Returns how many files were deleted.
    int MakeRoom(const std::string& folder);

private:
    std::optional<tagDiskSpace> Measure(const std::string& folder) const;

    SpaceProbe m_probe;
};
