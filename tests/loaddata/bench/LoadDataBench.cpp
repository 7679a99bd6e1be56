// Loads 100 tables of 10 MB in all through CKSLoadData and, in the same run, reads the
// same files with a plain read + unscramble + split on one thread. Prints the median of
// each and their ratio. Usage: LoadDataBench [rounds]
#include "KSLoadData.h"
#include "TableFile.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTables = 100;
constexpr int kColumns = 10;
// Shared by 100 tables, this gives 104857 bytes of cell text per table (10485760 / 100, rounded
// down).
constexpr size_t kTotalBytes = 10u * 1024 * 1024;

std::vector<std::string> WriteTables(const fs::path& dir) {
    std::vector<std::string> paths;
    const size_t perTable = kTotalBytes / kTables;
    for (int t = 0; t < kTables; ++t) {
        const std::string name = "EN_BENCH_T" + std::to_string(t);
        std::vector<std::vector<std::string>> rows;
        size_t bytes = 0;
        // Rows are added until the counted cell bytes (text plus one zero each) reach perTable, so
        // each table ends slightly above it. Rows hold 10 cells with a non-ASCII suffix.
        for (int r = 0; bytes < perTable; ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < kColumns; ++c) {
                row.push_back("cell " + std::to_string(r) + "/" + std::to_string(c) + " 参数值");
                bytes += row.back().size() + 1;
            }
            rows.push_back(std::move(row));
        }
        const fs::path path = dir / (name + ".db");
        std::ofstream(path, std::ios::binary) << CTableFile::Write(name, rows);
        paths.push_back(path.string());
    }
    return paths;
}

// The plain way: read, unscramble every byte between header and tail, split at zeros.
size_t PlainRead(const std::vector<std::string>& paths) {
    size_t fields = 0;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> cells;
        // Skips 16 bytes at each end and splits on zeros. The name and count fields are
        // unscrambled and counted too, so this comes close to, but is not the same as, the
        // loader's work.
        size_t start = 16;
        for (size_t i = 16; i + 16 < bytes.size(); ++i) {
            if (bytes[i] != '\0')
                continue;
            std::string cell = bytes.substr(start, i - start);
            for (char& b : cell)
                b = static_cast<char>(255 - static_cast<unsigned char>(b));
            cells.push_back(std::move(cell));
            start = i + 1;
        }
        fields += cells.size();
    }
    return fields;
}

// Shared between OnMessage on a worker thread and LoaderRun waiting on the main thread.
struct tagRunWait {
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
};

// Ignores every message except kMsgRunDone.
void OnMessage(void* user, int32_t message, int32_t, int32_t) {
    auto* wait = static_cast<tagRunWait*>(user);
    if (message != CKSLoadData::kMsgRunDone)
        return;
    std::lock_guard lock(wait->mutex);
    wait->done = true;
    wait->cond.notify_all();
}

// Empties the loader and lists the files again; not timed.
void Relist(CKSLoadData& loader, const std::vector<std::string>& paths) {
    // Polls until the clear has emptied the list, so the timed run starts from a fresh list of 100
    // entries.
    loader.clearAllDataBuffer();
    while (loader.getFileCount() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const auto& path : paths)
        loader.addLoadFilePath(path);
}

// One run, from the start request to the end message.
bool LoaderRun(CKSLoadData& loader) {
    tagRunWait wait;
    // The callback is set again for each run, pointing at this call's own tagRunWait.
    loader.setCallBack(&OnMessage, &wait);
    if (!loader.startWork())
        return false;
    std::unique_lock lock(wait.mutex);
    return wait.cond.wait_for(lock, std::chrono::seconds(60), [&] { return wait.done; });
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Body> double Millis(Body body) {
    const auto start = Clock::now();
    body();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max lifts that to 1; with no argument there
    // are 7 rounds.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path dir = fs::temp_directory_path() / "zor_loaddata_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto paths = WriteTables(dir);
    size_t total = 0;
    for (const auto& path : paths)
        total += fs::file_size(path);

    CKSLoadData loader;
    loader.CreateLoadDataThread();
    PlainRead(paths); // warm the page cache
    std::vector<double> plain;
    std::vector<double> loaded;
    for (int r = 0; r < rounds; ++r) {
        plain.push_back(Millis([&] { PlainRead(paths); }));
        // Relisting happens outside Millis, so only the run itself is timed.
        Relist(loader, paths);
        bool ok = true;
        loaded.push_back(Millis([&] { ok = LoaderRun(loader); }));
        if (!ok) {
            std::fprintf(stderr, "loader run failed\n");
            return 1;
        }
    }
    int failed = 0;
    // These are the results of the last round only.
    for (int i = 0; i < kTables; ++i)
        failed += loader.getResult(i).loaded ? 0 : 1;
    loader.exitThread();
    fs::remove_all(dir);

    // Throughput is MB / ms * 1000; for example, 10.5 MB in 50 ms gives 210 MB/s.
    const double mb = static_cast<double>(total) / (1024.0 * 1024.0);
    std::printf("%d tables, %.2f MB, %d rounds, %d failed\n", kTables, mb, rounds, failed);
    std::printf("plain read+unscramble+split (1 thread): %8.2f ms  %7.1f MB/s\n", Median(plain),
                mb / Median(plain) * 1000.0);
    std::printf("CKSLoadData (10 workers):               %8.2f ms  %7.1f MB/s\n", Median(loaded),
                mb / Median(loaded) * 1000.0);
    std::printf("loader time / plain time: %.2f\n", Median(loaded) / Median(plain));
    // The exit code is 1 if any table of the last round failed to load.
    return failed == 0 ? 0 : 1;
}
