#pragma once

#include "LoadResult.h"
#include "StdStringArray.h"
#include "WakeSignal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Loads up to 256 table files per run on ten worker threads steered by one manager
// thread, and reports the run to one callback:
//   0x1001 (index 0, total bytes of all listed files) when the manager takes up a start,
//   0x1002 (file index, file size) from a worker when one file has finished,
//   0x1003 (0, 0) from the worker that finishes the last file of the run.
// The callback runs on those threads, never while the loader's lock is held, and may run
// on several workers at once. Public operations may be called from any thread.
class CKSLoadData {
public:
    static constexpr int kMaxFiles = 256;
    static constexpr int kWorkers = 10;
    static constexpr int32_t kMsgStart = 0x1001;
    static constexpr int32_t kMsgFileDone = 0x1002;
    static constexpr int32_t kMsgRunDone = 0x1003;

    using LoadCallBack = void (*)(void* user, int32_t message, int32_t index, int32_t value);
    // Shows a failed header or tail check (text, caption); the user interface installs a
    // hook that shows a message box. It is called on a worker thread. Without a hook the
    // text is logged.
    using MessageBoxHook = std::function<void(const std::string& text, const std::string& caption)>;

    CKSLoadData();
    // A copy takes every slot, grid, counter and the callback; it starts no thread.
    CKSLoadData(const CKSLoadData& other);
    CKSLoadData& operator=(const CKSLoadData& other);
    // Asks the threads to end and waits for them (each finishes its current file first).
    ~CKSLoadData();

    // Starts the manager and the ten workers; does nothing while they already run.
    void CreateLoadDataThread();
    void setCallBack(LoadCallBack function, void* user);

    // Lists a file (UTF-8 path, at most 511 UTF-16 units). Refused while a run is in
    // progress or a clear waits for one, when 256 files are listed and for a longer path;
    // the key of a refusal is kept as the last error.
    bool addLoadFilePath(const std::string& path);
    // Takes every listed copy of the path out; the files behind keep their order and take
    // their results and grids along. Refused while a run is in progress or a clear waits
    // for one.
    bool removeLoadFilePath(const std::string& path);
    // Requests a run over the listed files not loaded yet; returns at once. Refused while
    // a run is in progress or a clear waits for one, and when nothing is listed.
    bool startWork();

    // A copy of the index's result; an empty result outside 0 .. 255.
    tagLoadResult getResult(int index) const;
    // The index's grid, or null outside 0 .. 255. Valid until that index is cleared or
    // loaded again; read it only while no run is loading that index.
    const CStdStringArray* getDataBuffer(int index) const;
    int getFileCount() const;
    void SubtracFileCount();
    // Marks every listed file with this path (the program rejected its contents).
    void setResultBuffer(const std::string& path, bool loaded, const std::string& key);
    // Empties the list and the grids: at once when no run is in progress or asked for,
    // else when that run ends (before its 0x1003). Until then adding, removing and
    // starting are refused, so nothing listed after the clear is lost to it. Done once
    // getFileCount() is 0.
    void clearAllDataBuffer();
    // Asks every thread to end within about 10 ms of finishing its current file.
    void exitThread();

    std::string getLastError() const;

    static void SetMessageBoxHook(MessageBoxHook hook);

private:
    struct tagJob {
        int index = -1; // -1: the worker is idle
    };
    struct tagWorkerDesc {
        CKSLoadData* owner = nullptr;
        int number = 0;
    };
    struct tagCallTarget {
        LoadCallBack function = nullptr;
        void* user = nullptr;
    };

    void CopyFrom(const CKSLoadData& other);
    bool Refuse(const char* key);
    void Notify(int32_t message, int32_t index, int32_t value);
    void JoinThreads();
    void ThreadEnded();
    void WakeAll();

    static void _ManagerFunc(CKSLoadData* owner);
    static void _WorkerFunc(tagWorkerDesc* desc);
    void _Manager();
    void _Worker(int n);
    void TakeUpStart();
    void HandOutJobs();
    // Empties the list and the grids; the lock is held and no run is in progress.
    void ClearLocked();
    void RunJob(int n, int index, const std::string& path);
    void FinishRunIfDone();
    bool AllJobsIdle() const;

    void _loadFile(const std::string& path, int index, tagLoadResult& result, int64_t& size);
    static int64_t _getFileSize(const std::string& path);

    std::array<tagLoadResult, kMaxFiles> m_results;
    std::array<std::string, kMaxFiles> m_paths;
    std::array<CStdStringArray, kMaxFiles> m_grids;
    std::array<tagWorkerDesc, kWorkers> m_workerDescs;
    std::array<tagJob, kWorkers> m_jobs;
    bool m_busy = false;
    // Between taking up a start and sending 0x1001: no worker may end the run yet.
    bool m_announcing = false;
    int m_fileCount = 0;
    int m_nextIndex = 0;
    bool m_exitRequest = false;
    bool m_startRequest = false;
    bool m_clearRequest = false;
    int m_runningThreads = 0;
    mutable std::mutex m_lock;
    tagCallTarget m_callBack;
    std::string m_lastError;

    // The threads poll every 10 ms and are also woken at once when work arrives or they
    // must end.
    CWakeSignal m_managerWake;
    std::array<CWakeSignal, kWorkers> m_workerWakes;
    std::vector<std::thread> m_threads;
};
