/*
 * Runs a reader thread that polls three held settings in a loop while the test thread sets them
 * forty times to alternating values. The reader counts any value that is neither one of the two
 * written values nor the one value expected after loading from a missing file. At the end the test
 * checks that reads happened, that no unexpected value was seen, and that the last write stands.
 */
#include "KSLanHandle.h"
#include "SettingStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// Machine objects read the held settings on their own threads while the settings dialog
// changes them on the user-interface thread; ThreadSanitizer checks that this is safe.
TEST(SettingStoreThreadTest, MachineThreadsReadWhileTheUserInterfaceWrites) {
    const auto path = std::filesystem::temp_directory_path() / "zor_settings_threads.ini";
    // Removing the file makes LoadAll start with no stored keys, so the first reads give the
    // values the store holds for missing keys.
    std::filesystem::remove(path);
    CKSLanHandle lan;
    lan.SetSettingIniPathName(path.string());
    CSettingStore& store = CSettingStore::Instance();
    store.SetLanHandle(&lan);
    store.SetLinkModifier([](const tagUserAction&, uint16_t, int) {});
    store.LoadAll();

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    int unexpected = 0;
    std::thread machine([&] {
        // Reads go on until stop is set, and always at least once, so reads > 0 holds even if the
        // writes finish before this thread runs.
        while (!stop || reads == 0) {
            const int32_t timeOut = store.ComTimeOut();
            const int32_t save = store.SaveTime();
            const int32_t refresh = store.FuncodeTime();
            // unexpected is a plain int written only by this thread; join orders those writes
            // before the main thread reads it.
            unexpected += (timeOut != 0 && timeOut != 1000 && timeOut != 2000) ? 1 : 0;
            unexpected += (save != 30 && save != 10 && save != 20) ? 1 : 0;
            unexpected += (refresh != 5 && refresh != 15 && refresh != -15) ? 1 : 0;
            ++reads;
        }
    });
    // The last pass has i = 39, which is odd, so the final values are 1000, 10, 15 and retry on.
    for (int i = 0; i < 40; ++i) {
        const bool odd = i % 2 != 0;
        EXPECT_TRUE(store.SetComTimeOut(odd ? 1000 : 2000));
        EXPECT_TRUE(store.SetSaveTime(odd ? 10 : 20));
        EXPECT_TRUE(store.SetFuncodeTime(odd ? 15 : -15));
        EXPECT_TRUE(store.SetRetryConnect(odd));
    }
    stop = true;
    machine.join();
    // The store is a process-wide instance while lan is local, so the handle and modifier are
    // cleared before lan is destroyed.
    store.SetLinkModifier(nullptr);
    store.SetLanHandle(nullptr);
    std::filesystem::remove(path);

    EXPECT_GT(reads, 0);
    EXPECT_EQ(unexpected, 0);
    EXPECT_EQ(store.ComTimeOut(), 1000);
    EXPECT_EQ(store.SaveTime(), 10);
    EXPECT_TRUE(store.RetryConnect());
}

} // namespace
