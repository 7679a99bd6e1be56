// Times loading one model's tables through the device database model against reading
// and unscrambling the same files by hand, in the same run.
//   DatabaseLoadBench <program folder> [model] [language] [rounds]
#include "DatabaseLoader.h"
#include "KSLanHandle.h"
#include "ModelRegistry.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Converts a clock duration to fractional milliseconds, so per-load averages below one millisecond
// keep their decimals.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The bare minimum the loader does to a file: read it whole and complement its bytes.
size_t ReadAndUnscramble(const std::vector<std::string>& files) {
    // The sum is each file's size plus one complemented byte from its middle; a 10-byte file adds
    // 10 plus the complemented byte at index 5, and an empty file adds 0.
    size_t sum = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        for (char& b : bytes)
            b = static_cast<char>(~b);
        // Using the unscrambled bytes in the returned sum gives the complement loop a result that
        // reaches the printed output.
        sum +=
            bytes.size() + static_cast<unsigned char>(bytes.empty() ? 0 : bytes[bytes.size() / 2]);
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: DatabaseLoadBench <program folder> [model] [language] [rounds]\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Model, language code and round count fall back to defaults when not given; a non-numeric
    // rounds argument reads as 0 through atoi.
    const std::string model = argc > 2 ? argv[2] : "VX410";
    const std::string code = argc > 3 ? argv[3] : "EN";
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 20;
    // The language store writes its settings to this temporary file so the run leaves the program
    // folder as it was; it is removed before a normal exit.
    const std::string settings =
        (std::filesystem::temp_directory_path() / "zor_bench_setting.ini").string();

    CKSLanHandle lan;
    lan.InitLanguage(folder + "/Language/language.ini");
    lan.SetSettingIniPathName(settings);
    // The language must be loaded and handed to the loader before any list is prepared, as the
    // loader takes its language from this handle.
    lan.LoadLanguage(settings, folder, code);
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    loader.SetLanguage(&lan);

    Clock::duration throughModel{}, raw{};
    size_t files = 0, bytes = 0, sink = 0;
    for (int r = 0; r < rounds; ++r) {
        std::string state;
        // Each round rebuilds the machine list and the file lists, so both timings in a round work
        // on the same file list; on failure state carries the reason.
        if (!loader.LoadMachineList(folder, state)) {
            std::fprintf(stderr, "machine list: %s\n", state.c_str());
            return 1;
        }
        loader.PrepareFileLists(code, folder);
        const auto list = loader.FileList(model);
        files = list.size();
        // The byte total is recomputed every round, so the report shows the sizes from the last
        // round.
        bytes = 0;
        for (const auto& f : list)
            bytes += std::filesystem::file_size(f);

        auto start = Clock::now();
        sink += ReadAndUnscramble(list);
        raw += Clock::now() - start;

        start = Clock::now();
        if (!loader.LoadModel(model, nullptr, nullptr)) {
            std::fprintf(stderr, "model %s did not load\n", model.c_str());
            return 1;
        }
        throughModel += Clock::now() - start;
        // Clearing the loader makes the next round load the model from empty instead of finding it
        // already loaded.
        loader.Clear();
    }
    std::printf("%s %s: %zu tables, %zu bytes, %d rounds\n", model.c_str(), code.c_str(), files,
                bytes, rounds);
    std::printf("  read + unscramble: %8.3f ms per load\n", Ms(raw) / rounds);
    // The ratio is model time over raw time: 30 ms against 5 ms prints 6.0 x; the bracketed digit
    // is the checksum's last digit.
    std::printf("  database model:    %8.3f ms per load (%.1f x)  [%zu]\n",
                Ms(throughModel) / rounds, Ms(throughModel) / Ms(raw), sink % 10);
    std::filesystem::remove(settings);
    return 0;
}
