/*
 * Drives CKSLoadData through gtest. Each test gets its own temp directory and started loader
 * threads, and every callback message goes into a CCollector, which counts kMsgRunDone messages so
 * a test can block until a given total of runs has ended. Table files come from CTableFile::Write,
 * are listed with addLoadFilePath and are loaded by startWork. The tests then check the start,
 * per-file and end messages and the per-index results and grids. CRunGate blocks the worker inside
 * the start callback, so a test can act while the loader is busy.
 */
#include "KSLoadData.h"
#include "TableFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One callback message as received, with the id of the thread that delivered it, so tests can see
// that delivery happens off the test thread.
struct tagMessage {
    int32_t message;
    int32_t index;
    int32_t value;
    std::thread::id thread;
};

// Collects the loader's callback messages and lets the test wait for the end of a run.
class CCollector {
public:
    // Matches the loader's callback signature; user is the CCollector that was passed to
    // setCallBack.
    static void CallBack(void* user, int32_t message, int32_t index, int32_t value) {
        static_cast<CCollector*>(user)->Add({message, index, value, std::this_thread::get_id()});
    }

    void Add(const tagMessage& m) {
        // Workers may report at the same time, so each append happens under the lock.
        std::lock_guard lock(m_mutex);
        m_messages.push_back(m);
        if (m.message == CKSLoadData::kMsgRunDone)
            ++m_runsDone;
        // Notifies after every message so that WaitRuns checks its count again.
        m_cond.notify_all();
    }
    // Gives false if fewer than runs runs have ended within 20 s. The count adds up over the whole
    // test, which is why a second run is awaited with 2.
    bool WaitRuns(int runs) {
        std::unique_lock lock(m_mutex);
        return m_cond.wait_for(lock, 20s, [&] { return m_runsDone >= runs; });
    }
    std::vector<tagMessage> Messages() {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<tagMessage> m_messages;
    int m_runsDone = 0;
};

// Polls done every millisecond for up to 20 s, for events that send no message, such as a clear
// taking effect.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class LoadDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name make the directory unique to this test.
        m_dir = fs::temp_directory_path() /
                ("zor_load_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_loader.CreateLoadDataThread();
        m_loader.setCallBack(&CCollector::CallBack, &m_collector);
    }
    void TearDown() override {
        // Threads end first, so no worker is still reading a file when the directory is deleted.
        m_loader.exitThread();
        fs::remove_all(m_dir);
    }

    // Writes a table file named name.db holding rows x 2 cells "name:r:c".
    std::string Table(const std::string& name, int rows = 2) {
        // Cell text is name:row:column; for example, Table("A") gives the rows {"A:0:0","A:0:1"}
        // and {"A:1:0","A:1:1"}.
        std::vector<std::vector<std::string>> cells;
        for (int r = 0; r < rows; ++r)
            cells.push_back(
                {name + ":" + std::to_string(r) + ":0", name + ":" + std::to_string(r) + ":1"});
        return WriteFile(name + ".db", CTableFile::Write(name, cells));
    }
    std::string WriteFile(const std::string& fileName, const std::string& bytes) {
        const fs::path path = m_dir / fileName;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Fails at once if startWork refuses. runs is the total number of ended runs to wait for.
    bool Run(int runs = 1) { return m_loader.startWork() && m_collector.WaitRuns(runs); }

    fs::path m_dir;
    CCollector m_collector;
    CKSLoadData m_loader;
};

TEST_F(LoadDataTest, RunLoadsEveryFileAndReportsInOrder) {
    const std::string good = Table("EN_ALPHA_STATUS");
    // The file name says EN_ALPHA_ALARM, but the table inside is named EN_ALPHA_X.
    const std::string misnamed =
        WriteFile("EN_ALPHA_ALARM.db", CTableFile::Write("EN_ALPHA_X", {{"a"}}));
    const std::string missing = (m_dir / "EN_ALPHA_FUNCODE.db").string();
    ASSERT_TRUE(m_loader.addLoadFilePath(good));
    ASSERT_TRUE(m_loader.addLoadFilePath(misnamed));
    ASSERT_TRUE(m_loader.addLoadFilePath(missing));
    // A path that does not exist already gets its own key when it is listed, before any run.
    EXPECT_EQ(m_loader.getResult(2).stateKey, "IDS_LoadDataFile_str3");
    EXPECT_EQ(m_loader.getResult(2).filePath, missing);

    ASSERT_TRUE(Run());

    const auto messages = m_collector.Messages();
    // Five messages: one start, one kMsgFileDone for each of the three listed files, and one end.
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages.front().message, CKSLoadData::kMsgStart);
    // The start value adds up the sizes of the files that exist; the missing one adds nothing.
    EXPECT_EQ(messages.front().value,
              static_cast<int32_t>(fs::file_size(good) + fs::file_size(misnamed)));
    EXPECT_EQ(messages.back().message, CKSLoadData::kMsgRunDone);
    std::vector<bool> seen(3, false);
    // Workers finish in no fixed order, so only the set of reported indices is checked.
    for (size_t i = 1; i + 1 < messages.size(); ++i) {
        ASSERT_EQ(messages[i].message, CKSLoadData::kMsgFileDone);
        seen[messages[i].index] = true;
        const std::string path = m_loader.getResult(messages[i].index).filePath;
        // The missing file is still reported done, with a size of 0.
        EXPECT_EQ(messages[i].value,
                  path == missing ? 0 : static_cast<int32_t>(fs::file_size(path)));
        EXPECT_NE(messages[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(seen, std::vector<bool>(3, true));

    EXPECT_EQ(m_loader.getResult(0).loaded, 1);
    EXPECT_EQ(m_loader.getResult(0).stateKey, "IDS_LoadDataFile_str9");
    // getString takes (column, row), so this reads column 1 of row 1.
    EXPECT_EQ(*m_loader.getDataBuffer(0)->getString(1, 1), "EN_ALPHA_STATUS:1:1");
    // The misnamed file is not loaded and gets a key of its own.
    EXPECT_EQ(m_loader.getResult(1).loaded, 0);
    EXPECT_EQ(m_loader.getResult(1).stateKey, "IDS_LoadDataFile_str7");
    EXPECT_EQ(m_loader.getResult(2).stateKey, "IDS_LoadDataFile_str5");
}

TEST_F(LoadDataTest, SecondRunLoadsOnlyTheNewFileButCountsAllSizes) {
    const std::string first = Table("A");
    ASSERT_TRUE(m_loader.addLoadFilePath(first));
    ASSERT_TRUE(Run());
    const std::string second = Table("B", 3);
    ASSERT_TRUE(m_loader.addLoadFilePath(second));
    ASSERT_TRUE(Run(2));

    const auto messages = m_collector.Messages();
    // The first run gave 3 messages; the second gives start, one kMsgFileDone and end, for 6 in
    // all.
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[3].message, CKSLoadData::kMsgStart);
    EXPECT_EQ(messages[3].value,
              static_cast<int32_t>(fs::file_size(first) + fs::file_size(second)));
    EXPECT_EQ(messages[4].message, CKSLoadData::kMsgFileDone);
    // Only the newly listed file, at index 1, is loaded again.
    EXPECT_EQ(messages[4].index, 1);
    EXPECT_EQ(messages[5].message, CKSLoadData::kMsgRunDone);
    EXPECT_EQ(m_loader.getDataBuffer(1)->getRow(), 3);
}

TEST_F(LoadDataTest, RefusalsKeepTheirKey) {
    CKSLoadData idle; // no threads: a start request stays pending
    EXPECT_FALSE(idle.startWork());
    EXPECT_EQ(idle.getLastError(), "IDS_LoadDataFile_str11");
    // The list holds 256 paths. The call with 257 in its name is the 257th entry, which is refused
    // while the count stays at 256.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(idle.addLoadFilePath("/none/" + std::to_string(i) + ".db"));
    EXPECT_FALSE(idle.addLoadFilePath("/none/257.db"));
    EXPECT_EQ(idle.getLastError(), "IDS_LoadDataFile_str2");
    EXPECT_EQ(idle.getFileCount(), 256);
    // A path of more than 600 characters is refused, even on a loader that has threads.
    EXPECT_FALSE(m_loader.addLoadFilePath("/" + std::string(600, 'x') + ".db"));
    EXPECT_EQ(m_loader.getLastError(), "IDS_LoadDataFile_str13");

    // Indices outside the list, 256 and -1, give an empty result and a null grid.
    const tagLoadResult outside = idle.getResult(256);
    EXPECT_TRUE(outside.filePath.empty());
    EXPECT_TRUE(outside.stateKey.empty());
    EXPECT_EQ(outside.loaded, 0);
    EXPECT_TRUE(idle.getResult(-1).filePath.empty());
    EXPECT_EQ(idle.getDataBuffer(256), nullptr);
    EXPECT_EQ(idle.getDataBuffer(-1), nullptr);
}

// A callback that holds a run open at its start, so the loader stays busy until Open().
class CRunGate {
public:
    // On kMsgStart it sets started, then keeps the worker waiting (for at most 20 s) until Open.
    // Every message, the start included, is still passed on to the collector.
    static void CallBack(void* user, int32_t message, int32_t index, int32_t value) {
        auto* gate = static_cast<CRunGate*>(user);
        if (message == CKSLoadData::kMsgStart) {
            std::unique_lock lock(gate->m_mutex);
            gate->m_started = true;
            gate->m_cond.notify_all();
            // wait_for releases the mutex while it waits, so Open and WaitStarted can take it.
            gate->m_cond.wait_for(lock, 20s, [gate] { return gate->m_open; });
        }
        CCollector::CallBack(&gate->collector, message, index, value);
    }
    bool WaitStarted() {
        std::unique_lock lock(m_mutex);
        return m_cond.wait_for(lock, 20s, [&] { return m_started; });
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cond.notify_all();
    }

    CCollector collector;

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_open = false;
    bool m_started = false;
};

TEST_F(LoadDataTest, BusyLoaderRefusesChanges) {
    CRunGate gate;
    m_loader.setCallBack(&CRunGate::CallBack, &gate);
    const std::string path = Table("A");
    ASSERT_TRUE(m_loader.addLoadFilePath(path));
    ASSERT_TRUE(m_loader.startWork());
    ASSERT_TRUE(gate.WaitStarted());
    // While the run is held at its start, starting, adding and removing are each refused with a
    // key of their own.
    EXPECT_FALSE(m_loader.startWork());
    EXPECT_EQ(m_loader.getLastError(), "IDS_LoadDataFile_str10");
    EXPECT_FALSE(m_loader.addLoadFilePath(path));
    EXPECT_EQ(m_loader.getLastError(), "IDS_LoadDataFile_str1");
    EXPECT_FALSE(m_loader.removeLoadFilePath(path));
    EXPECT_EQ(m_loader.getLastError(), "IDS_LoadDataFile_str4");
    gate.Open();
    ASSERT_TRUE(gate.collector.WaitRuns(1));
    // Three messages: the refused startWork did not begin a second run.
    EXPECT_EQ(gate.collector.Messages().size(), 3u);
    // Once the run has ended, the same remove succeeds.
    EXPECT_TRUE(m_loader.removeLoadFilePath(path));
}

TEST_F(LoadDataTest, AClearAskedForDuringARunFollowsItAndNothingSlipsInBetween) {
    CRunGate gate;
    m_loader.setCallBack(&CRunGate::CallBack, &gate);
    const std::string path = Table("A");
    ASSERT_TRUE(m_loader.addLoadFilePath(path));
    ASSERT_TRUE(m_loader.startWork());
    ASSERT_TRUE(gate.WaitStarted());
    m_loader.clearAllDataBuffer();
    // The clear does not act while the run is in progress; the file is still listed.
    EXPECT_EQ(m_loader.getFileCount(), 1);
    gate.Open();
    ASSERT_TRUE(gate.collector.WaitRuns(1));
    // The run ended with its file loaded, and the clear was carried out before 0x1003.
    EXPECT_EQ(gate.collector.Messages().size(), 3u);
    EXPECT_EQ(m_loader.getResult(0).loaded, 1);
    EXPECT_EQ(m_loader.getFileCount(), 0);
    // After the clear, index 0 still returns a grid, but an empty one.
    EXPECT_EQ(m_loader.getDataBuffer(0)->getRow(), 0);
}

TEST_F(LoadDataTest, ClearAddAndStartKeepTheirOrderOverManyShortRuns) {
    const std::string a = Table("A");
    const std::string b = Table("B", 3);
    constexpr int kRuns = 100;
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(run);
        // No waiting for the clear: what is listed after it belongs to the next run.
        m_loader.clearAllDataBuffer();
        ASSERT_TRUE(m_loader.addLoadFilePath(a));
        ASSERT_TRUE(m_loader.addLoadFilePath(b));
        ASSERT_TRUE(m_loader.startWork());
        // On even runs a second clear is asked for right after startWork. It is expected to follow
        // the run, so both files are loaded but the list is empty afterwards.
        const bool clearBehind = run % 2 == 0;
        if (clearBehind)
            m_loader.clearAllDataBuffer(); // asked for while the start may still be pending
        ASSERT_TRUE(m_collector.WaitRuns(run));
        EXPECT_EQ(m_loader.getResult(0).loaded, 1);
        EXPECT_EQ(m_loader.getResult(1).loaded, 1);
        if (clearBehind) {
            EXPECT_EQ(m_loader.getFileCount(), 0);
        } else {
            EXPECT_EQ(m_loader.getFileCount(), 2);
            // Column 1 of row 2, the last of B's three rows.
            const std::string* cell = m_loader.getDataBuffer(1)->getString(1, 2);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(*cell, "B:2:1");
        }
    }
    // Every run announced itself, loaded both files and ended once.
    EXPECT_EQ(m_collector.Messages().size(), static_cast<size_t>(kRuns * 4));
}

// A second run with nothing new sends a start and an end but no kMsgFileDone, for 3 + 2 = 5
// messages.
TEST_F(LoadDataTest, RunWithEveryFileLoadedAlreadyStartsAndEnds) {
    ASSERT_TRUE(m_loader.addLoadFilePath(Table("A")));
    ASSERT_TRUE(Run());
    ASSERT_TRUE(Run(2));
    const auto messages = m_collector.Messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[3].message, CKSLoadData::kMsgStart);
    EXPECT_EQ(messages[4].message, CKSLoadData::kMsgRunDone);
}

TEST_F(LoadDataTest, RemoveTakesResultsAndGridsAlong) {
    const std::string a = Table("A");
    const std::string b = Table("B");
    const std::string c = Table("C");
    // a is listed twice, at index 0 and index 2.
    for (const auto& p : {a, b, a, c})
        ASSERT_TRUE(m_loader.addLoadFilePath(p));
    ASSERT_TRUE(Run());
    // Removing a drops both of its entries, so b and c move to indices 0 and 1 together with their
    // grids. Removing a path that is not listed still gives true.
    ASSERT_TRUE(m_loader.removeLoadFilePath(a));
    ASSERT_TRUE(m_loader.removeLoadFilePath("/not/listed.db"));
    ASSERT_EQ(m_loader.getFileCount(), 2);
    EXPECT_EQ(m_loader.getResult(0).filePath, b);
    EXPECT_EQ(*m_loader.getDataBuffer(0)->getString(0, 0), "B:0:0");
    EXPECT_EQ(m_loader.getResult(1).filePath, c);
    EXPECT_EQ(*m_loader.getDataBuffer(1)->getString(0, 0), "C:0:0");

    // A file listed afterwards is the only one the next run loads.
    ASSERT_TRUE(m_loader.addLoadFilePath(a));
    ASSERT_TRUE(Run(2));
    const auto messages = m_collector.Messages();
    // The first run gives start, 4 done and end (6); the second gives start, one done and end (3).
    // messages[7] is the second run's only kMsgFileDone.
    ASSERT_EQ(messages.size(), 9u);
    EXPECT_EQ(messages[7].index, 2);
    EXPECT_EQ(*m_loader.getDataBuffer(2)->getString(0, 0), "A:0:0");
}

TEST_F(LoadDataTest, ClearEmptiesListAndGrids) {
    ASSERT_TRUE(m_loader.addLoadFilePath(Table("A")));
    ASSERT_TRUE(Run());
    // The result slot is found by path; this sets it to not loaded, with the given text as its
    // state.
    m_loader.setResultBuffer(m_loader.getResult(0).filePath, false, "Row 3, column 5: bad");
    EXPECT_EQ(m_loader.getResult(0).loaded, 0);
    EXPECT_EQ(m_loader.getResult(0).stateKey, "Row 3, column 5: bad");

    m_loader.clearAllDataBuffer();
    // A clear sends no message, so the test polls the count instead.
    ASSERT_TRUE(WaitFor([&] { return m_loader.getFileCount() == 0; }));
    EXPECT_EQ(m_loader.getDataBuffer(0)->getRow(), 0);
    // After a clear the list starts again at index 0 and is loaded anew.
    ASSERT_TRUE(m_loader.addLoadFilePath(Table("B")));
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(*m_loader.getDataBuffer(0)->getString(0, 0), "B:0:0");
}

TEST_F(LoadDataTest, FailedHeaderGoesToTheMessageHook) {
    std::mutex mutex;
    std::vector<std::string> shown;
    // Workers call the hook, so appends are guarded. The lambda captures locals by reference,
    // which is why it is reset at 421 before they go out of scope.
    CKSLoadData::SetMessageBoxHook([&](const std::string& text, const std::string& caption) {
        std::lock_guard lock(mutex);
        shown.push_back(caption + ": " + text);
    });
    // This file has no valid header. The next one is a valid table with its last 3 bytes cut off,
    // which damages the tail.
    ASSERT_TRUE(m_loader.addLoadFilePath(WriteFile("H.db", "not a table file at all, no header")));
    const std::string good = CTableFile::Write("T", {{"a"}});
    ASSERT_TRUE(m_loader.addLoadFilePath(WriteFile("T.db", good.substr(0, good.size() - 3))));
    ASSERT_TRUE(Run());
    CKSLoadData::SetMessageBoxHook(nullptr);

    EXPECT_EQ(m_loader.getResult(0).stateKey, "IDS_LoadDataFile_str6");
    EXPECT_EQ(m_loader.getResult(1).stateKey, "IDS_LoadDataFile_str6");
    // Sorted because the two files are read on workers in no fixed order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"tip: 文件头校验失败!", "tip: 文件尾校验失败!"}));
}

TEST_F(LoadDataTest, ThrowingCallbackDoesNotStopTheRun) {
    // Records each message, then throws after every kMsgFileDone.
    auto callBack = [](void* user, int32_t message, int32_t index, int32_t value) {
        CCollector::CallBack(user, message, index, value);
        if (message == CKSLoadData::kMsgFileDone)
            throw std::runtime_error("callback failed");
    };
    m_loader.setCallBack(callBack, &m_collector);
    for (const auto& name : {"A", "B", "C"})
        ASSERT_TRUE(m_loader.addLoadFilePath(Table(name)));
    ASSERT_TRUE(Run());
    // All five messages still arrive, the end included, despite three throws.
    EXPECT_EQ(m_collector.Messages().size(), 5u);
    // The workers are still there for the next run.
    ASSERT_TRUE(m_loader.addLoadFilePath(Table("D")));
    ASSERT_TRUE(Run(2));
    EXPECT_EQ(m_loader.getResult(3).loaded, 1);
}

TEST_F(LoadDataTest, CopyTakesEverySlotAndGrid) {
    ASSERT_TRUE(m_loader.addLoadFilePath(Table("A")));
    ASSERT_TRUE(Run());
    // The copy gets the list, the results and the loaded grids.
    const CKSLoadData copy(m_loader);
    EXPECT_EQ(copy.getFileCount(), 1);
    EXPECT_EQ(copy.getResult(0).loaded, 1);
    // Column 1 of row 0.
    EXPECT_EQ(*copy.getDataBuffer(0)->getString(1, 0), "A:0:1");
}

// Two hundred files on the ten workers: each is loaded once into its own grid and the
// run ends with exactly one 0x1003 after every 0x1002.
TEST_F(LoadDataTest, TwoHundredFilesOnTenWorkers) {
    // Row counts cycle from 1 to 7 by i % 7.
    constexpr int kFiles = 200;
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(m_loader.addLoadFilePath(Table("T" + std::to_string(i), 1 + i % 7)));
    ASSERT_TRUE(Run());
    std::this_thread::sleep_for(50ms); // a second 0x1003 would arrive here

    const auto messages = m_collector.Messages();
    // 200 kMsgFileDone messages, plus one start and one end.
    ASSERT_EQ(messages.size(), static_cast<size_t>(kFiles + 2));
    EXPECT_EQ(messages.front().message, CKSLoadData::kMsgStart);
    EXPECT_EQ(messages.back().message, CKSLoadData::kMsgRunDone);
    std::vector<int> done(kFiles, 0);
    for (size_t i = 1; i + 1 < messages.size(); ++i) {
        ASSERT_EQ(messages[i].message, CKSLoadData::kMsgFileDone);
        ++done[messages[i].index];
    }
    EXPECT_EQ(done, std::vector<int>(kFiles, 1));
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "T" + std::to_string(i);
        ASSERT_EQ(m_loader.getResult(i).loaded, 1) << name;
        ASSERT_EQ(m_loader.getDataBuffer(i)->getRow(), 1 + i % 7) << name;
        // The last row (index i % 7), column 1.
        ASSERT_EQ(*m_loader.getDataBuffer(i)->getString(1, i % 7),
                  name + ":" + std::to_string(i % 7) + ":1");
    }
}

TEST_F(LoadDataTest, ExitEndsIdleThreadsAndTheyCanStartAgain) {
    // Stops threads that are idle, then creates them again before a run.
    m_loader.exitThread();
    m_loader.CreateLoadDataThread();
    ASSERT_TRUE(m_loader.addLoadFilePath(Table("A")));
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_loader.getResult(0).loaded, 1);
}

} // namespace
