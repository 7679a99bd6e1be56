#pragma once

#include "FuncodeTableReader.h"
#include "KSLoadData.h"
#include "LoadViews.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CKSLanHandle;
class CModelData;

// The process-wide loader of the device database: it lists each model's table files,
// loads them on the table loader's workers and interprets each table into the model
// registry as soon as it is read. Called from one thread (the user interface); the
// interpretation runs on the workers.
class CDatabaseLoader {
public:
    static CDatabaseLoader& Instance();

    // The language store whose texts the tables use (markers, messages). Read-only use.
    void SetLanguage(const CKSLanHandle* lanHandle) { m_lan = lanHandle; }

    // Loads "Database/MACHINE_LIST.db" of the program folder into the registry's slots.
    // On failure stateText tells why (a language text).
    bool LoadMachineList(const std::string& programFolder, std::string& stateText);
    // Lists, per machine-list model, the table files of the language; loads nothing.
    void PrepareFileLists(const std::string& languageCode, const std::string& programFolder);
    std::vector<std::string> FileList(const std::string& model) const;

    // Loads a model's tables behind the progress view (null: wait without one). Failed
    // files are shown to the result view (null: go on without them). False when the
    // user cancels, or when the model ends up not loaded; true at once for a model that
    // is loaded already.
    bool LoadModel(const std::string& model, ILoadProgressView* progress, ILoadResultView* result);

    // Frees the registry's models and the loader.
    void Clear();

    // Formats a table error as the state text of its file.
    std::string ErrorText(const tagTableError& error) const;
    std::string Text(const std::string& key) const;

private:
    CDatabaseLoader() = default;

    static void Callback(void* user, int32_t message, int32_t index, int32_t value);
    void OnMessage(int32_t message, int32_t index, int32_t value);
    void InterpretFile(int index);
    bool InterpretTable(const std::string& path, const std::string& table, int index,
                        CModelData& data);
    void MarkFailed(const std::string& path, const std::string& text);
    CKSLoadData& Loader();
    bool RunAndWait(ILoadProgressView* progress);
    std::vector<tagFailedTable> CollectFailed() const;
    void ClearLoaderAndWait();

    const CKSLanHandle* m_lan = nullptr;
    std::unique_ptr<CKSLoadData> m_loader;
    std::map<std::string, std::vector<std::string>> m_fileLists;
    tagFuncodeMarkers m_markers;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    ILoadProgressView* m_progress = nullptr;
    int m_toInterpret = 0;
    bool m_finished = false;
    bool m_machineListRead = false;
};
