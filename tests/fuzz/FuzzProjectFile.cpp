// Any bytes are a project file someone may hand us: the container check and the
// project text reader must never read out of bounds, and what a project saves must
// read back as the same project.
#include "ProjectFile.h"
#include "ProjectText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void CheckTextRoundTrip(std::string_view text) {
    tagProjectSaveInfo header;
    std::vector<tagConverterInfo> drives;
    if (!ParseProjectText(text, header, drives))
        return;
    if (drives.empty() || drives.size() > static_cast<size_t>(kMaxConverterCount))
        std::abort();
    header.nConverterNum = static_cast<int32_t>(drives.size());
    for (size_t i = 0; i < drives.size(); ++i)
        header.pConverterInfo[i] = &drives[i];
    std::string written;
    if (FormatProjectText(header, written) != FILE_SUCCESS)
        return;
    tagProjectSaveInfo reread;
    std::vector<tagConverterInfo> again;
    if (!ParseProjectText(written, reread, again) || again.size() != drives.size() ||
        reread.strProjectName != header.strProjectName ||
        reread.strMaxNameNum != header.strMaxNameNum || reread.nCloseDate != header.nCloseDate)
        std::abort();
    for (size_t i = 0; i < drives.size(); ++i) {
        if (!(drives[i] == again[i]))
            std::abort();
    }
}

const std::string& ScratchFile() {
    static const std::string path = [] {
        // Memory-backed when possible: every save reaches the disk before it returns.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string folder = (base / "fuzzproject.XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
        static const std::string removeAtExit = folder;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return folder + "/P.ipj";
    }();
    return path;
}

// Opens the bytes as a project file; a project that opens must save and reopen with
// the same drives.
void CheckProjectFile(const uint8_t* data, size_t size) {
    std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CProjectFile project;
    if (project.OpenProject(ScratchFile()) != FILE_SUCCESS)
        return;
    const int32_t count = project.GetInfo().nConverterNum;
    const bool saved = project.setMaxNameNum("2");
    project.CloseBaseFile();
    CProjectFile reopened;
    if (saved && (reopened.OpenProject(ScratchFile()) != FILE_SUCCESS ||
                  reopened.GetInfo().nConverterNum != count))
        std::abort();
    reopened.CloseBaseFile();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckTextRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckProjectFile(data, size);
    return 0;
}
