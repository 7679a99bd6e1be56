/*
 * Drives a CKSLoadData worker to read the machine list and one model's .db table files, filling
 * CModelRegistry from what it reads. A run queues file paths, starts the worker and waits on a
 * condition variable until two things have happened: the callback has reported the run done, and
 * every file-done message has been interpreted. Interpretation happens on the callback's thread
 * and turns each file's grid into signal, alarm, status or function-code tables. After a run,
 * failures are collected, the loader is cleared and waited on, and the registry is pruned. m_mutex
 * guards the progress view and the counters shared with the callback.
 */
#include "DatabaseLoader.h"

#include "KSLanHandle.h"
#include "Logger.h"
#include "ModelRegistry.h"
#include "RecordTableReader.h"
#include "TableFileName.h"

#include <algorithm>
#include <filesystem>

namespace {

// A run always ends (every file gives 0x1002, the last one 0x1003); the bounds only keep
// a broken disk from freezing the program.
constexpr auto kRunBound = std::chrono::minutes(5);
// Bound on the wait for the loader to empty its file list after a clear.
constexpr auto kClearBound = std::chrono::seconds(30);
// The clear is carried out by the loader's manager within moments; a short poll keeps a
// model load from idling behind it.
constexpr auto kClearPoll = std::chrono::milliseconds(2);

const char* const kNotReadable = "IDS_CReadExcelConfigure_str1";

// The model column of the load result: "All" for the machine list, else the name from
// the fourth character up to the next "_".
std::string ModelOfFile(std::string_view fileName) {
    // Example: "xx_ABC_ALARM.db" gives "ABC".
    if (fileName == "MACHINE_LIST.db")
        return "All";
    if (fileName.size() <= 3)
        return "";
    const std::string_view rest = fileName.substr(3);
    // Without a further "_", the rest up to the end is taken, extension included.
    return std::string(rest.substr(0, rest.find('_')));
}

// Replaces only the first %d; e.g. "row %d col %d" with 4 and then 7 gives "row 4 col 7".
std::string ReplaceNextNumber(std::string text, int number) {
    const auto at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(number));
    return text;
}

} // namespace

CDatabaseLoader& CDatabaseLoader::Instance() {
    static CDatabaseLoader loader;
    return loader;
}

std::string CDatabaseLoader::Text(const std::string& key) const {
    // Without a language handle the key itself is shown.
    return m_lan ? m_lan->LoadIniString(key) : key;
}

std::string CDatabaseLoader::ErrorText(const tagTableError& error) const {
    // Only the two numbers are put in; the text itself is never used as a format.
    return ReplaceNextNumber(ReplaceNextNumber(Text(error.key), error.nRow), error.nColumn);
}

CKSLoadData& CDatabaseLoader::Loader() {
    // The worker and its callback are set up once and kept until Clear.
    if (!m_loader) {
        m_loader = std::make_unique<CKSLoadData>();
        m_loader->CreateLoadDataThread();
        m_loader->setCallBack(&CDatabaseLoader::Callback, this);
    }
    return *m_loader;
}

void CDatabaseLoader::Callback(void* user, int32_t message, int32_t index, int32_t value) {
    static_cast<CDatabaseLoader*>(user)->OnMessage(message, index, value);
}

void CDatabaseLoader::OnMessage(int32_t message, int32_t index, int32_t value) {
    ILoadProgressView* progress = nullptr;
    {
        std::lock_guard lock(m_mutex);
        progress = m_progress;
        // At run start the count of files to interpret is refreshed from the loader, under the
        // lock the waiter reads it with.
        if (message == CKSLoadData::kMsgStart)
            m_toInterpret = m_loader->getFileCount();
    }
    // The view is called outside the lock, so a slow view does not hold m_mutex.
    if (message == CKSLoadData::kMsgStart && progress)
        progress->SetProgressRange(value);
    if (message == CKSLoadData::kMsgFileDone) {
        if (progress)
            progress->SetProgressPos(value);
        // Interpretation finishes before the count drops, so the waiter never sees the run done
        // with a file half read.
        InterpretFile(index);
        std::lock_guard lock(m_mutex);
        --m_toInterpret;
        m_changed.notify_all();
    }
    if (message == CKSLoadData::kMsgRunDone) {
        if (progress)
            progress->Close();
        std::lock_guard lock(m_mutex);
        // Run done alone does not end the wait; every counted file must also be interpreted.
        m_finished = true;
        m_changed.notify_all();
    }
}

void CDatabaseLoader::MarkFailed(const std::string& path, const std::string& text) {
    m_loader->setResultBuffer(path, false, text);
}

void CDatabaseLoader::InterpretFile(int index) {
    const tagLoadResult result = m_loader->getResult(index);
    const tagTableFileName name = SplitTableFileName(result.filePath);
    CModelRegistry& registry = CModelRegistry::Instance();
    // The machine list only feeds the registry's list; success is flagged for LoadMachineList.
    if (name.model == "MACHINE" && name.table == "LIST") {
        const CStdStringArray* grid = m_loader->getDataBuffer(index);
        if (result.loaded && grid) {
            registry.SetMachineList(CRecordTableReader::ReadMachineList(*grid));
            std::lock_guard lock(m_mutex);
            m_machineListRead = true;
        }
        return;
    }
    // A subtype entry is created, already marked loaded, only when its plain model is loaded.
    if (!name.subType.empty()) {
        const auto plain = registry.Find(name.model, "");
        if (plain && plain->loaded)
            registry.FindOrCreate(name.model, name.subType)->loaded = true;
    }
    const auto data = registry.Find(name.model, name.subType);
    // Tables of models not in the registry are skipped.
    if (!data)
        return;
    if (!result.loaded) {
        data->loaded = false;
        return;
    }
    if (!InterpretTable(result.filePath, name.table, index, *data))
        data->loaded = false;
    if (name.table == "FUNCODE" && !name.subType.empty())
        registry.ShareTables(name.model, name.subType);
}

bool CDatabaseLoader::InterpretTable(const std::string& path, const std::string& table, int index,
                                     CModelData& data) {
    const CStdStringArray* grid = m_loader->getDataBuffer(index);
    if (!grid) {
        MarkFailed(path, Text(kNotReadable));
        return false;
    }
    CModelRegistry& registry = CModelRegistry::Instance();
    // An unknown table name reads nothing and leaves no error, so it counts as success.
    TableCheck error;
    if (table == "COMSIGNAL" || table == "ETHSIGNAL") {
        auto signals = std::make_shared<tagSignalTable>();
        error = CRecordTableReader::ReadSignals(*grid, *signals);
        // Tables are attached even when reading reported an error; the error only marks the file
        // failed and the model not loaded.
        registry.Attach(
            data, table == "COMSIGNAL" ? &CModelData::serialSignals : &CModelData::ethernetSignals,
            std::shared_ptr<const tagSignalTable>(signals));
    } else if (table == "ALARM") {
        auto alarms = std::make_shared<tagAlarmTable>();
        error = CRecordTableReader::ReadAlarms(*grid, *alarms);
        registry.Attach(data, &CModelData::alarms, std::shared_ptr<const tagAlarmTable>(alarms));
    } else if (table == "STATUS") {
        auto status = std::make_shared<tagStatusTable>();
        error = CRecordTableReader::ReadStatus(*grid, *status);
        registry.Attach(data, &CModelData::status, std::shared_ptr<const tagStatusTable>(status));
    } else if (table == "FUNCODE") {
        // Only this file writes the groups, so they are filled without the registry lock.
        error = CFuncodeTableReader::Read(*grid, m_markers, data.groups, data.special);
    }
    if (!error)
        return true;
    MarkFailed(path, ErrorText(*error));
    return false;
}

bool CDatabaseLoader::RunAndWait(ILoadProgressView* progress) {
    {
        std::lock_guard lock(m_mutex);
        m_progress = progress;
        m_finished = false;
        // m_toInterpret starts at the number of queued files.
        m_toInterpret = Loader().getFileCount();
    }
    // If the worker does not start, the run fails at once and the view is dropped without being
    // shown.
    if (!Loader().startWork()) {
        std::lock_guard lock(m_mutex);
        m_progress = nullptr;
        return false;
    }
    if (progress)
        progress->RunModal();
    std::unique_lock lock(m_mutex);
    // Waits until run done has arrived and every file-done message has lowered the count to 0;
    // e.g. 3 files need three such messages.
    const bool done =
        m_changed.wait_for(lock, kRunBound, [this] { return m_finished && m_toInterpret <= 0; });
    m_progress = nullptr;
    if (!done)
        ZLOG_ERROR("table load did not finish in time");
    return done;
}

void CDatabaseLoader::ClearLoaderAndWait() {
    // The clear is carried out by the loader itself; its file count dropping to 0 shows it is
    // done, checked every 2 ms for at most 30 s.
    Loader().clearAllDataBuffer();
    const auto deadline = std::chrono::steady_clock::now() + kClearBound;
    while (Loader().getFileCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kClearPoll);
}

std::vector<tagFailedTable> CDatabaseLoader::CollectFailed() const {
    std::vector<tagFailedTable> failed;
    for (int index = 0; index < m_loader->getFileCount(); ++index) {
        const tagLoadResult result = m_loader->getResult(index);
        if (result.loaded)
            continue;
        const std::string fileName(FileNameOf(result.filePath));
        // A loader state is a language key; a refused table already carries its message.
        const std::string state =
            result.stateKey.rfind("IDS_", 0) == 0 ? Text(result.stateKey) : result.stateKey;
        // Entries are numbered from 1 in loader order.
        failed.push_back({int(failed.size()) + 1, fileName, ModelOfFile(fileName), state});
    }
    return failed;
}

bool CDatabaseLoader::LoadMachineList(const std::string& programFolder, std::string& stateText) {
    const std::string path = programFolder + "/Database/MACHINE_LIST.db";
    {
        std::lock_guard lock(m_mutex);
        m_machineListRead = false;
    }
    const bool listed = Loader().addLoadFilePath(path);
    // The run happens only when the path was accepted; the result is fetched before the clear
    // discards it.
    const bool ran = listed && RunAndWait(nullptr);
    const tagLoadResult result = Loader().getResult(0);
    ClearLoaderAndWait();
    std::lock_guard lock(m_mutex);
    // Success needs the run done, the file loaded and its content interpreted; otherwise the
    // loader's state, or the not-readable text, is returned in the current language.
    if (ran && result.loaded && m_machineListRead)
        return true;
    stateText = Text(result.stateKey.empty() ? kNotReadable : result.stateKey);
    return false;
}

void CDatabaseLoader::PrepareFileLists(const std::string& languageCode,
                                       const std::string& programFolder) {
    // Creates the loader's worker if needed.
    Loader();
    m_fileLists.clear();
    const auto names = CModelRegistry::Instance().MachineListNames();
    // Each listed model gets an empty list, so files of unlisted models are dropped below.
    for (const auto& model : names)
        m_fileLists[model];
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A folder that cannot be opened sets ec instead of throwing, leaving every list empty.
    for (const auto& entry : std::filesystem::directory_iterator(programFolder + "/Database", ec))
        if (entry.path().extension() == ".db")
            files.push_back(entry.path());
    // Sorted so each model's files are queued in path order.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::string stem = file.stem().string();
        // Only stems starting with the language code count; the model is the text between the
        // first and second "_", or up to the end without a second one. E.g. "xx_ABC_ALARM" gives
        // "ABC".
        if (stem.size() < 2 || stem.substr(0, 2) != languageCode)
            continue;
        const auto first = stem.find('_');
        if (first == std::string::npos)
            continue;
        const auto second = stem.find('_', first + 1);
        const std::string model = stem.substr(first + 1, second - first - 1);
        if (const auto list = m_fileLists.find(model); list != m_fileLists.end())
            list->second.push_back(file.string());
    }
}

std::vector<std::string> CDatabaseLoader::FileList(const std::string& model) const {
    const auto it = m_fileLists.find(model);
    return it == m_fileLists.end() ? std::vector<std::string>() : it->second;
}

bool CDatabaseLoader::LoadModel(const std::string& model, ILoadProgressView* progress,
                                ILoadResultView* resultView) {
    CModelRegistry& registry = CModelRegistry::Instance();
    // Loaded model data is read-only: reading its tables again would append to groups
    // that drives already point into.
    if (registry.IsModelLoaded(model))
        return true;
    std::vector<std::string> files = FileList(model);
    // Function-code tables of expansion card files are not loaded here.
    std::erase_if(files, [](const std::string& f) {
        return IsExpansionCardFile(f) && SplitTableFileName(f).table == "FUNCODE";
    });
    if (files.empty() || !registry.FindOrCreate(model, "")) {
        ZLOG_WARN("model " << model << " has no table files");
        return false;
    }
    m_markers = {Text("IDS_CReadExcelConfigure_str12"), Text("IDS_CReadExcelConfigure_str16")};
    for (const auto& file : files)
        Loader().addLoadFilePath(file);
    // The plain model is marked loaded before the run, so subtypes met during it are created
    // loaded; a failed table or run clears the mark.
    registry.Find(model, "")->loaded = true;

    const bool ran = RunAndWait(progress);
    // Failures are collected before the clear empties the loader's results.
    const std::vector<tagFailedTable> failed = CollectFailed();
    ClearLoaderAndWait();
    if (!ran)
        registry.Find(model, "")->loaded = false;
    for (const auto& subType : registry.SubTypes(model))
        registry.ShareTables(model, subType);
    // With failures and a result view, the user decides whether to go on; without a view the load
    // goes on.
    const bool goOn = failed.empty() || !resultView || resultView->Confirm(failed);
    registry.RemoveNotLoaded();
    // Even when going on, the model must still be loaded after the pruning.
    return goOn && registry.IsModelLoaded(model);
}

void CDatabaseLoader::Clear() {
    CModelRegistry::Instance().Clear();
    // The next Loader call creates and registers a new loader.
    m_loader.reset();
    m_fileLists.clear();
}
