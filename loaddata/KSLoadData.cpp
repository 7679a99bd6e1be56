/*
 * Runs the table loader: paths go into fixed slots, startWork only raises a flag, and the manager
 * thread takes it up, announces the byte total and hands slot indices one at a time to idle
 * workers. Each worker reads its file into that slot's grid, stores the result, reports it and
 * frees its job; the worker that then finds every file handed out and every job idle ends the run.
 * Slots, jobs, flags and counters sit under m_lock, and the callback and the hook are called with
 * no lock held.
 */
#include "KSLoadData.h"

#include "Logger.h"
#include "TableFile.h"
#include "Utf8Text.h"

#include <chrono>
#include <climits>
#include <exception>
#include <filesystem>
#include <fstream>

namespace {

// The longest wait of any thread on its wake signal, so a flag set without a notify is still seen
// within 10 ms.
constexpr auto kPollPeriod = std::chrono::milliseconds(10);
// Keys and paths live in slots of 512 UTF-16 units, terminator included.
constexpr size_t kSlotUnits = 511;

std::mutex g_hookMutex;
CKSLoadData::MessageBoxHook g_messageBoxHook;

// The hook is called outside g_hookMutex, so a hook waiting on a modal box does not block
// SetMessageBoxHook.
void ShowMessageBox(const std::string& text) {
    static const std::string kCaption = "tip";
    CKSLoadData::MessageBoxHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_messageBoxHook;
    }
    if (hook)
        hook(text, kCaption);
    else
        ZLOG_WARN(kCaption << ": " << text);
}

// A text is taken only when cutting it to 511 UTF-16 units changes nothing, which leaves room for
// the terminator of a 512-unit slot.
bool FitsSlot(const std::string& text) {
    return TruncateUtf16Units(text, kSlotUnits) == text;
}

// Three files of 1 GiB total 3221225472 and are sent as 2147483647; the inputs here are never
// negative.
int32_t ClampToInt32(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// Catching everything lets the thread function return and ThreadEnded run; an exception leaving a
// std::thread would call std::terminate.
template <typename Body> void RunThreadBody(const char* name, Body body) {
    try {
        body();
    } catch (const std::exception& e) {
        ZLOG_ERROR(name << " ended by exception: " << e.what());
    } catch (...) {
        ZLOG_ERROR(name << " ended by unknown exception");
    }
}

} // namespace

// The static entry gets one pointer, so each descriptor carries the owner and the worker's number.
CKSLoadData::CKSLoadData() {
    for (int n = 0; n < kWorkers; ++n)
        m_workerDescs[n] = {this, n};
}

CKSLoadData::CKSLoadData(const CKSLoadData& other) : CKSLoadData() {
    CopyFrom(other);
}

CKSLoadData& CKSLoadData::operator=(const CKSLoadData& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// The exit request must come first: the thread loops leave only on m_exitRequest, so joining
// without it would wait forever.
CKSLoadData::~CKSLoadData() {
    exitThread();
    JoinThreads();
}

void CKSLoadData::CopyFrom(const CKSLoadData& other) {
    // Threads, descriptors, the running count and the exit and announcing flags are not copied.
    std::scoped_lock lock(m_lock, other.m_lock);
    m_results = other.m_results;
    m_paths = other.m_paths;
    m_grids = other.m_grids;
    m_jobs = other.m_jobs;
    m_busy = other.m_busy;
    m_fileCount = other.m_fileCount;
    m_nextIndex = other.m_nextIndex;
    m_startRequest = other.m_startRequest;
    m_clearRequest = other.m_clearRequest;
    m_callBack = other.m_callBack;
    m_lastError = other.m_lastError;
}

void CKSLoadData::CreateLoadDataThread() {
    {
        std::lock_guard lock(m_lock);
        // After exitThread, the old threads are joined before the flags and jobs are reset.
        if (m_runningThreads > 0 && !m_exitRequest)
            return;
    }
    JoinThreads();
    std::lock_guard lock(m_lock);
    m_exitRequest = false;
    m_clearRequest = false;
    m_jobs.fill({});
    m_runningThreads = 1 + kWorkers;
    m_threads.emplace_back(&CKSLoadData::_ManagerFunc, this);
    for (auto& desc : m_workerDescs)
        m_threads.emplace_back(&CKSLoadData::_WorkerFunc, &desc);
}

void CKSLoadData::setCallBack(LoadCallBack function, void* user) {
    std::lock_guard lock(m_lock);
    m_callBack = {function, user};
}

bool CKSLoadData::addLoadFilePath(const std::string& path) {
    std::lock_guard lock(m_lock);
    if (m_busy || m_clearRequest)
        return Refuse("IDS_LoadDataFile_str1");
    if (m_fileCount >= kMaxFiles)
        return Refuse("IDS_LoadDataFile_str2");
    if (!FitsSlot(path))
        return Refuse("IDS_LoadDataFile_str13");
    m_paths[m_fileCount] = path;
    m_results[m_fileCount] = {path, "IDS_LoadDataFile_str3", 0};
    ++m_fileCount;
    return true;
}

bool CKSLoadData::removeLoadFilePath(const std::string& path) {
    std::lock_guard lock(m_lock);
    if (m_busy || m_clearRequest)
        return Refuse("IDS_LoadDataFile_str4");
    // Compacts in place and keeps m_nextIndex pointing at the first file not yet loaded. Example:
    // A, B, A, C with m_nextIndex 3 gives B, C with m_nextIndex 1, because only B lay below 3, so
    // C still loads in the next run.
    int kept = 0;
    int loadedKept = 0;
    for (int i = 0; i < m_fileCount; ++i) {
        if (m_paths[i] == path)
            continue;
        if (i < m_nextIndex)
            ++loadedKept;
        if (kept != i) {
            m_paths[kept] = std::move(m_paths[i]);
            m_results[kept] = std::move(m_results[i]);
            std::swap(m_grids[kept], m_grids[i]);
        }
        ++kept;
    }
    for (int i = kept; i < m_fileCount; ++i) {
        m_paths[i].clear();
        m_grids[i]._clearBuffer();
    }
    m_fileCount = kept;
    m_nextIndex = loadedKept;
    return true;
}

bool CKSLoadData::startWork() {
    {
        std::lock_guard lock(m_lock);
        if (m_busy || m_clearRequest)
            return Refuse("IDS_LoadDataFile_str10");
        if (m_fileCount == 0)
            return Refuse("IDS_LoadDataFile_str11");
        // Every worker starts the run idle. Loading resumes at m_nextIndex, so files loaded by an
        // earlier run are not read again.
        m_jobs.fill({});
        m_startRequest = true;
    }
    m_managerWake.Notify();
    return true;
}

tagLoadResult CKSLoadData::getResult(int index) const {
    if (index < 0 || index >= kMaxFiles)
        return {};
    std::lock_guard lock(m_lock);
    return m_results[index];
}

const CStdStringArray* CKSLoadData::getDataBuffer(int index) const {
    if (index < 0 || index >= kMaxFiles)
        return nullptr;
    return &m_grids[index];
}

int CKSLoadData::getFileCount() const {
    std::lock_guard lock(m_lock);
    return m_fileCount;
}

void CKSLoadData::SubtracFileCount() {
    std::lock_guard lock(m_lock);
    if (m_fileCount > 0)
        --m_fileCount;
}

void CKSLoadData::setResultBuffer(const std::string& path, bool loaded, const std::string& key) {
    std::lock_guard lock(m_lock);
    for (int i = 0; i < m_fileCount; ++i) {
        if (m_paths[i] == path) {
            m_results[i].loaded = loaded ? 1 : 0;
            m_results[i].stateKey = TruncateUtf16Units(key, kSlotUnits);
        }
    }
}

void CKSLoadData::clearAllDataBuffer() {
    std::lock_guard lock(m_lock);
    // A run asked for before the clear is loaded first; the run's end carries it out.
    if (m_busy || m_startRequest)
        m_clearRequest = true;
    else
        ClearLocked();
}

void CKSLoadData::exitThread() {
    {
        std::lock_guard lock(m_lock);
        m_exitRequest = true;
    }
    WakeAll();
}

std::string CKSLoadData::getLastError() const {
    std::lock_guard lock(m_lock);
    return m_lastError;
}

void CKSLoadData::SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_messageBoxHook = std::move(hook);
}

bool CKSLoadData::Refuse(const char* key) {
    m_lastError = FitsSlot(key) ? key : "";
    return false;
}

// The target is copied under the lock and called outside it, so the callback may call public
// operations, which take m_lock, without deadlock; a target without a user pointer gets nothing.
void CKSLoadData::Notify(int32_t message, int32_t index, int32_t value) {
    tagCallTarget target;
    {
        std::lock_guard lock(m_lock);
        target = m_callBack;
    }
    if (target.function == nullptr || target.user == nullptr)
        return;
    // A failing callback must not take a loader thread, and with it the run, down.
    try {
        target.function(target.user, message, index, value);
    } catch (const std::exception& e) {
        ZLOG_ERROR("callback of message " << message << " failed: " << e.what());
    } catch (...) {
        ZLOG_ERROR("callback of message " << message << " failed");
    }
}

// Runs without m_lock, since the ending threads need it to read their flags.
void CKSLoadData::JoinThreads() {
    for (auto& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
}

void CKSLoadData::WakeAll() {
    m_managerWake.Notify();
    for (auto& wake : m_workerWakes)
        wake.Notify();
}

void CKSLoadData::_ManagerFunc(CKSLoadData* owner) {
    RunThreadBody("loader manager", [owner] { owner->_Manager(); });
    owner->ThreadEnded();
}

void CKSLoadData::_WorkerFunc(tagWorkerDesc* desc) {
    RunThreadBody("loader worker", [desc] { desc->owner->_Worker(desc->number); });
    desc->owner->ThreadEnded();
}

void CKSLoadData::ThreadEnded() {
    std::lock_guard lock(m_lock);
    --m_runningThreads;
}

// Exit wins over a start; after taking up a start the loop turns at once, so jobs go out without
// waiting a poll period.
void CKSLoadData::_Manager() {
    for (;;) {
        bool exit = false;
        bool start = false;
        bool busy = false;
        {
            std::lock_guard lock(m_lock);
            exit = m_exitRequest;
            start = m_startRequest;
            busy = m_busy;
        }
        if (exit)
            break;
        if (start) {
            TakeUpStart();
            continue;
        }
        if (busy)
            HandOutJobs();
        m_managerWake.WaitFor(kPollPeriod);
    }
}

void CKSLoadData::TakeUpStart() {
    std::vector<std::string> paths;
    {
        std::lock_guard lock(m_lock);
        // m_busy and m_announcing are raised together, so no worker ends the run before 0x1001 is
        // out and 0x1003 always follows it.
        m_busy = true;
        m_announcing = true;
        m_startRequest = false;
        paths.assign(m_paths.begin(), m_paths.begin() + m_fileCount);
    }
    int64_t total = 0;
    for (const auto& path : paths)
        total += _getFileSize(path);
    Notify(kMsgStart, 0, ClampToInt32(total));
    {
        std::lock_guard lock(m_lock);
        m_announcing = false;
    }
    // A run with nothing left to load ends at once; any worker may notice it.
    m_workerWakes[0].Notify();
}

// Each idle worker gets the next index in list order, each index once per run: three files and ten
// idle workers give indices 0, 1 and 2 to workers 0, 1 and 2, then the loop stops.
void CKSLoadData::HandOutJobs() {
    for (int i = 0; i < kWorkers; ++i) {
        bool handed = false;
        {
            std::lock_guard lock(m_lock);
            // The manager saw the run going, but it may have ended since; files listed
            // after it wait for their own start and its 0x1001.
            if (!m_busy || m_nextIndex >= m_fileCount)
                break;
            if (m_jobs[i].index < 0) {
                m_jobs[i].index = m_nextIndex++;
                handed = true;
            }
        }
        if (handed)
            m_workerWakes[i].Notify();
    }
}

void CKSLoadData::ClearLocked() {
    for (auto& grid : m_grids)
        grid._clearBuffer();
    for (int i = 0; i < m_fileCount; ++i)
        m_paths[i].clear();
    m_clearRequest = false;
    m_fileCount = 0;
    m_nextIndex = 0;
}

// The exit flag is checked only between files, so a file being read is finished first.
// FinishRunIfDone runs on every turn, also without a job, so an idle worker can end a run that has
// nothing left to load.
void CKSLoadData::_Worker(int n) {
    for (;;) {
        int index = -1;
        std::string path;
        {
            std::lock_guard lock(m_lock);
            if (m_exitRequest)
                break;
            index = m_jobs[n].index;
            if (index >= 0)
                path = m_paths[index];
        }
        if (index >= 0)
            RunJob(n, index, path);
        FinishRunIfDone();
        m_workerWakes[n].WaitFor(kPollPeriod);
    }
}

void CKSLoadData::RunJob(int n, int index, const std::string& path) {
    tagLoadResult result;
    int64_t size = 0;
    // The grid of this index is written without the lock; no other worker holds the same index,
    // since HandOutJobs gives each index out once per run.
    try {
        _loadFile(path, index, result, size);
    } catch (const std::exception& e) {
        // In practice memory running out while the grid fills.
        ZLOG_ERROR(path << ": " << e.what());
        // A throw leaves no half-filled grid: the cells are dropped and the file is reported as
        // not loaded.
        m_grids[index]._clearBuffer();
        result = {path, "IDS_LoadDataFile_str14", 0};
    }
    {
        std::lock_guard lock(m_lock);
        m_results[index] = std::move(result);
    }
    // The slot stays taken until 0x1002 is out, so that the run's 0x1003 always
    // comes last and nothing else touches the grid while the callback reads it.
    Notify(kMsgFileDone, index, ClampToInt32(size));
    {
        std::lock_guard lock(m_lock);
        m_jobs[n].index = -1;
    }
    m_managerWake.Notify();
}

void CKSLoadData::FinishRunIfDone() {
    {
        std::lock_guard lock(m_lock);
        // A run ends only when its start was announced, every file is handed out and every job is
        // idle. Clearing m_busy under the same lock lets only one worker per run pass, so each run
        // sends 0x1003 once.
        if (!m_busy || m_announcing || m_nextIndex < m_fileCount || !AllJobsIdle())
            return;
        m_busy = false;
        // Before 0x1003, so that whoever waits for the end finds the loader idle.
        if (m_clearRequest)
            ClearLocked();
    }
    Notify(kMsgRunDone, 0, 0);
}

bool CKSLoadData::AllJobsIdle() const {
    for (const auto& job : m_jobs) {
        if (job.index >= 0)
            return false;
    }
    return true;
}

void CKSLoadData::_loadFile(const std::string& path, int index, tagLoadResult& result,
                            int64_t& size) {
    result = {path, "", 0};
    size = 0;
    // Only a regular file is read; a folder or a pipe "opens" but has no size to read.
    std::error_code error;
    std::ifstream in;
    // The error_code form does not throw; a path that is not a regular file leaves the stream
    // closed. Opening at the end makes tellg the size.
    if (std::filesystem::is_regular_file(path, error))
        in.open(path, std::ios::binary | std::ios::ate);
    if (!in.is_open() || in.tellg() < 0) {
        result.stateKey = "IDS_LoadDataFile_str5";
        return;
    }
    size = static_cast<int64_t>(in.tellg());
    std::vector<char> buffer;
    try {
        buffer.resize(static_cast<size_t>(size));
    } catch (const std::exception&) {
        result.stateKey = "IDS_LoadDataFile_str14";
        return;
    }
    in.seekg(0);
    if (!in.read(buffer.data(), size)) {
        result.stateKey = "IDS_LoadDataFile_str5";
        return;
    }
    const enTableCheck check =
        CTableFile::Read(buffer, CTableFile::FileNameOf(path), m_grids[index]);
    if (check == enTableCheck::HeaderFailed)
        ShowMessageBox("文件头校验失败!");
    else if (check == enTableCheck::TailFailed)
        ShowMessageBox("文件尾校验失败!");
    result.loaded = check == enTableCheck::Loaded ? 1 : 0;
    result.stateKey = CTableFile::StateKey(check);
}

int64_t CKSLoadData::_getFileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}
