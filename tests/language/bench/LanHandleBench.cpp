// Times text look-ups of the shipped English language through CKSLanHandle against the
// plain profile read of the same keys (open, parse and search the language file), in
// the same run, and prints both and their ratio. Usage: LanHandleBench [rounds]
#include "IniDocument.h"
#include "IniProfile.h"
#include "KSLanHandle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Buffer length, in characters, handed to each ProfileGetString call.
constexpr size_t kBufferChars = 1000;

// Reads the whole language file as bytes and lists the keys of its String section, so both timed
// loops ask for the same keys in the same order.
std::vector<std::string> Keys(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return CIniDocument::Parse(text.str()).Keys("String");
}

// Runs body once and spreads the elapsed microseconds over lookups; for example, 2000 keys read in
// 4000 us give 2.0 us per key.
template <typename Body> double MicrosPerLookup(size_t lookups, Body body) {
    const auto start = Clock::now();
    body();
    const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
    return spent.count() / static_cast<double>(lookups);
}

// Takes the values by copy, so sorting leaves the caller's vector as it was. It picks index
// size/2, which is the upper middle for an even count (4 values give index 2). It is never empty
// here, because rounds is at least 1.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max lifts that to 1; with no argument there
    // are 5 rounds.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string data = ZOR_DATA_DIR;
    const std::string file = data + "/Language/English.ini";
    const std::string settings =
        (std::filesystem::temp_directory_path() / "zor_lan_bench_setting.ini").string();
    // The handle is set up in this order: the language list, then the settings file, then loading
    // EN from that settings file.
    CKSLanHandle store;
    store.InitLanguage(data + "/Language/language.ini");
    store.SetSettingIniPathName(settings);
    store.LoadLanguage(settings, data, "EN");
    const std::vector<std::string> keys = Keys(file);

    // Summed from every returned string, so each lookup's result is used and shows up in the
    // printout.
    size_t chars = 0;
    std::vector<double> plain;
    std::vector<double> cached;
    for (int r = 0; r < rounds; ++r) {
        // Both ways are timed in the same round, one right after the other, so they meet the same
        // machine state.
        plain.push_back(MicrosPerLookup(keys.size(), [&] {
            for (const auto& key : keys)
                chars += ProfileGetString("String", key, "Not Found", kBufferChars, file).size();
        }));
        cached.push_back(MicrosPerLookup(keys.size(), [&] {
            for (const auto& key : keys)
                chars += store.LoadIniString(key).size();
        }));
    }
    // The settings file lives in the temp directory only for this run.
    std::filesystem::remove(settings);
    std::printf("%zu keys of English.ini, %d rounds (%zu characters read)\n", keys.size(), rounds,
                chars);
    std::printf("profile read of the file per key:   %9.3f us per key\n", Median(plain));
    std::printf("CKSLanHandle::LoadIniString:        %9.3f us per key\n", Median(cached));
    // A ratio below 1 means LoadIniString is faster per key than reading the file.
    std::printf("LoadIniString time / profile read time: %.4f\n", Median(cached) / Median(plain));
    return 0;
}
