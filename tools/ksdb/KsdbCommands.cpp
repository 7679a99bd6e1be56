/*
 * Implements the pack, unpack and check commands of the table tool. Pack reads a CSV file, parses
 * it, checks its size and cell text, and writes the table file through a temporary file that is
 * then renamed into place. Unpack reads a table file into a grid and writes it out as CSV. Check
 * feeds the table loader batches of files, waits on its completion callback and prints a state
 * text per file. Failure messages go to the error stream, with state keys turned into language
 * text by StateText.
 */
#include "KsdbCommands.h"

#include "CsvTable.h"
#include "KSLanHandle.h"
#include "KSLoadData.h"
#include "TableFile.h"
#include "Utf8Text.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Upper bound on both the row count and the column count that ValidateRows accepts.
constexpr size_t kMaxCount = 65535;
// 256 files of any size the loader can hold load far faster than this.
constexpr auto kRunTimeout = std::chrono::minutes(10);

// Reads in binary so line ends and bytes reach the parser unchanged; returns false only when the
// file cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t len = 1;
        // Lead bytes C2–DF, E0–EF and F0–F4 start 2-, 3- and 4-byte sequences; any other byte at
        // or above 0x80, including C0 and C1, is rejected. Example: C3 A9 has lead C3, so len is 2
        // and A9 passes the continuation test.
        if (lead >= 0xC2 && lead <= 0xDF)
            len = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            len = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            len = 4;
        else if (lead >= 0x80)
            return false;
        if (i + len > text.size())
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        const auto second = len > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
        // These second-byte limits reject overlong 3- and 4-byte forms (E0, F0), UTF-16 surrogates
        // (ED) and code points above U+10FFFF (F4).
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return false;
        i += len;
    }
    return true;
}

fs::path ProgramFolder() {
    std::error_code error;
    // Resolves the running executable through the Linux /proc link; if that fails, the current
    // directory is used instead.
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : exe.parent_path();
}

// The loader's run, waited for through its end message.
struct tagRunWait {
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;

    // Ignores every message but run-done; the flag is set under the mutex so the wait_for
    // predicate in Check cannot miss the notification.
    static void OnMessage(void* user, int32_t message, int32_t, int32_t) {
        if (message != CKSLoadData::kMsgRunDone)
            return;
        auto* wait = static_cast<tagRunWait*>(user);
        std::lock_guard lock(wait->mutex);
        wait->done = true;
        wait->cond.notify_all();
    }
};

} // namespace

int CKsdbCommands::Pack(const std::string& csvPath, const std::string& output) {
    std::string text;
    if (!ReadWholeFile(csvPath, text)) {
        m_err << csvPath << ": cannot be read\n";
        return 1;
    }
    CsvRows rows;
    std::string error;
    if (!CCsvTable::Parse(text, rows, error)) {
        m_err << csvPath << ": " << error << "\n";
        return 1;
    }
    if (!ValidateRows(rows, csvPath))
        return 1;
    // The table name is the CSV file's stem. An output that is a folder, is empty, or ends in '/'
    // gets "<stem>.db" appended, so items.csv with out/ becomes out/items.db, while out/other.db
    // is refused below.
    const std::string tableName = fs::path(csvPath).stem().string();
    fs::path target = output;
    if (fs::is_directory(target) || output.empty() || output.back() == '/')
        target /= tableName + ".db";
    // The loader accepts a table only under its own name.
    if (target.filename() != tableName + ".db") {
        m_err << target.string() << ": a table packed from " << csvPath << " must be named "
              << tableName << ".db\n";
        return 1;
    }
    return WriteAtomically(target.string(), CTableFile::Write(tableName, rows)) ? 0 : 1;
}

int CKsdbCommands::Unpack(const std::string& tablePath, const std::string& csvPath) {
    std::string bytes;
    if (!ReadWholeFile(tablePath, bytes)) {
        // An unreadable file is reported through a fixed state key rather than a plain message.
        m_err << tablePath << ": " << StateText("IDS_LoadDataFile_str5") << "\n";
        return 1;
    }
    CStdStringArray grid;
    const enTableCheck check = CTableFile::Read(bytes, CTableFile::FileNameOf(tablePath), grid);
    if (check != enTableCheck::Loaded) {
        m_err << tablePath << ": " << StateText(CTableFile::StateKey(check)) << "\n";
        return 1;
    }
    // The grid is read column-first through getString(c, r); every CSV row gets exactly getCol
    // fields, so the output is rectangular.
    CsvRows rows(static_cast<size_t>(grid.getRow()));
    for (int r = 0; r < grid.getRow(); ++r) {
        for (int c = 0; c < grid.getCol(); ++c)
            rows[r].push_back(*grid.getString(c, r));
    }
    const std::string csv = CCsvTable::Format(rows);
    // With no CSV path the text goes to the output stream, and the exit code follows that stream's
    // state after writing.
    if (csvPath.empty()) {
        m_out << csv;
        return m_out ? 0 : 1;
    }
    return WriteAtomically(csvPath, csv) ? 0 : 1;
}

int CKsdbCommands::Check(const std::vector<std::string>& tablePaths) {
    CKSLoadData loader;
    loader.CreateLoadDataThread();
    int failed = 0;
    // Files go to the loader in batches, each holding the smaller of kMaxFiles and the number of
    // paths still left.
    for (size_t first = 0; first < tablePaths.size(); first += CKSLoadData::kMaxFiles) {
        const size_t count = std::min<size_t>(CKSLoadData::kMaxFiles, tablePaths.size() - first);
        for (size_t i = 0; i < count; ++i) {
            if (!loader.addLoadFilePath(tablePaths[first + i]))
                m_err << tablePaths[first + i] << ": " << StateText(loader.getLastError()) << "\n";
        }
        // A fresh wait object is registered before startWork in each batch, so this batch's
        // run-done message sets its flag. If no file was accepted, the run is not started and
        // nothing is awaited.
        tagRunWait wait;
        loader.setCallBack(&tagRunWait::OnMessage, &wait);
        if (loader.getFileCount() > 0 && loader.startWork()) {
            std::unique_lock lock(wait.mutex);
            // On timeout the loader thread is told to exit and the command fails at once, without
            // printing this batch's results.
            if (!wait.cond.wait_for(lock, kRunTimeout, [&] { return wait.done; })) {
                m_err << "the table loader did not finish\n";
                loader.exitThread();
                return 1;
            }
        }
        for (int i = 0; i < loader.getFileCount(); ++i) {
            const tagLoadResult result = loader.getResult(i);
            m_out << result.filePath << ": " << StateText(result.stateKey) << "\n";
            failed += result.loaded ? 0 : 1;
        }
        // Paths the loader refused to add also count as failures: count minus the files it
        // accepted.
        failed += static_cast<int>(count) - loader.getFileCount();
        // The buffers are cleared and the loop polls until the loader reports no files, so the
        // next batch starts empty. The callback is then unregistered before the wait object goes
        // out of scope.
        loader.clearAllDataBuffer();
        while (loader.getFileCount() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loader.setCallBack(nullptr, nullptr);
    }
    loader.exitThread();
    return failed == 0 ? 0 : 1;
}

bool CKsdbCommands::ValidateRows(const CsvRows& rows, const std::string& csvPath) {
    size_t cols = 0;
    for (const auto& row : rows)
        cols = std::max(cols, row.size());
    // Rows may differ in length; only the longest row sets the column count checked against the
    // limit. A file with no rows is refused.
    if (rows.empty() || cols == 0 || rows.size() > kMaxCount || cols > kMaxCount) {
        m_err << csvPath << ": a table needs 1 to 65535 rows and columns\n";
        return false;
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& cell = rows[r][c];
            const std::string where =
                "row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) + ": ";
            // Embedded NUL bytes are refused along with malformed UTF-8.
            if (!IsValidUtf8(cell) || cell.find('\0') != std::string::npos) {
                m_err << csvPath << ": " << where << "not UTF-8 text\n";
                return false;
            }
            // A cell is too long exactly when truncating it to kMaxCellUnits UTF-16 units changes
            // it.
            if (TruncateUtf16Units(cell, CTableFile::kMaxCellUnits) != cell) {
                m_err << csvPath << ": " << where << "longer than " << CTableFile::kMaxCellUnits
                      << " characters\n";
                return false;
            }
        }
    }
    return true;
}

bool CKsdbCommands::WriteAtomically(const std::string& path, const std::string& bytes) {
    // Bytes go to "<path>.part" first and replace path only by rename; on either failure the
    // partial file is removed and false is returned.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Flushing before the check makes buffered write errors show in the stream state while the
        // file is still open.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            m_err << path << ": cannot be written\n";
            return false;
        }
    }
    std::error_code error;
    fs::rename(temp, path, error);
    if (error) {
        std::remove(temp.c_str());
        m_err << path << ": cannot be written (" << error.message() << ")\n";
        return false;
    }
    return true;
}

// The text of a state key in the program's language, or the key itself when the program
// folder holds no language files.
std::string CKsdbCommands::StateText(const std::string& key) const {
    // The language store is set up once per process by these function-local statics; ready records
    // whether a current language was loaded.
    static CKSLanHandle store;
    static const bool ready = [] {
        const fs::path folder = ProgramFolder();
        store.InitLanguage((folder / "Language" / "language.ini").string());
        store.LoadLanguage((folder / "setting.ini").string(), folder.string(), "");
        return store.CurrentLanguage() != nullptr;
    }();
    const std::string text = ready ? store.LoadIniString(key) : key;
    // A lookup that returns "Not Found" falls back to the key itself.
    return text == "Not Found" ? key : text;
}
