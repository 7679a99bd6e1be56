/*
 * Exercises the CDatabaseLoader and CModelRegistry singletons against the fixture program folder.
 * The machine list fills registry slots. PrepareFileLists picks each listed model's table files
 * for one language. LoadModel then reads those tables into the registry and reports through a
 * progress view and a result view. SetUp has to run in its order: the language handle is set
 * before the machine list is read, and the file lists come after the machine list. Both singletons
 * outlive each test, so TearDown clears the loader and deletes the settings file that
 * LoadShippedLanguage wrote.
 */
#include "DatabaseLoader.h"
#include "KSLanHandle.h"
#include "ModelRegistry.h"
#include "ShippedLanguage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Records what the load showed instead of showing windows.
class FakeProgress : public ILoadProgressView {
public:
    void SetProgressRange(int range) override { m_range = range; }
    // Adds up each reported position instead of storing the last one, so a test can check that the
    // steps add up to the range that was set.
    void SetProgressPos(int pos) override { m_total += pos; }
    void Close() override { m_closed = true; }
    void RunModal() override { m_ran = true; }

    // Range, total and closed are atomic so they can be written from a thread other than the
    // test's and read safely afterwards; m_ran is a plain bool.
    std::atomic<int> m_range{0};
    std::atomic<int> m_total{0};
    std::atomic<bool> m_closed{false};
    bool m_ran = false;
};

class FakeResult : public ILoadResultView {
public:
    explicit FakeResult(bool answer) : m_answer(answer) {}
    // Keeps a copy of the failed tables it was shown and returns the fixed m_answer, which lets a
    // test choose between continue and exit.
    bool Confirm(const std::vector<tagFailedTable>& failed) override {
        m_failed = failed;
        return m_answer;
    }
    bool m_answer;
    std::vector<tagFailedTable> m_failed;
};

class DatabaseLoaderTest : public ::testing::Test {
protected:
    // The settings file goes in the system temp folder under a fixed name. If the machine list
    // cannot be read, SetUp stops the test and prints the loader's state text.
    void SetUp() override {
        m_settings = (std::filesystem::temp_directory_path() / "zor_db_setting.ini").string();
        LoadShippedLanguage(m_lan, m_settings);
        m_loader.SetLanguage(&m_lan);
        std::string state;
        ASSERT_TRUE(m_loader.LoadMachineList(ZOR_FIXTURE_PROGRAM, state)) << state;
        m_loader.PrepareFileLists("EN", ZOR_FIXTURE_PROGRAM);
    }
    void TearDown() override {
        m_loader.Clear();
        std::remove(m_settings.c_str());
    }

    std::string m_settings;
    CKSLanHandle m_lan;
    // These are references to process-wide singletons, so whatever one test loads stays until
    // TearDown calls Clear.
    CDatabaseLoader& m_loader = CDatabaseLoader::Instance();
    CModelRegistry& m_registry = CModelRegistry::Instance();
};

TEST_F(DatabaseLoaderTest, MachineListFillsTheFirstHundredSlots) {
    ASSERT_NE(m_registry.MachineListSlot(0), nullptr);
    EXPECT_EQ(m_registry.MachineListSlot(0)->name, "ALPHA");
    EXPECT_EQ(m_registry.MachineListRecord("ALPHA")->values[9], 256);
    EXPECT_EQ(m_registry.MachineListRecord("ALPHA")->text, "V1.0");
    // Slots 0 to 99 come from the first hundred rows. Row 100 (LATE) is not taken in at all, so
    // looking up its record gives null.
    EXPECT_EQ(m_registry.MachineListSlot(99)->name, "FILL99");
    EXPECT_EQ(m_registry.MachineListRecord("LATE"), nullptr); // row 100
}

TEST_F(DatabaseLoaderTest, FileListsTakeOnlyTheLanguagesFilesOfListedModels) {
    const auto files = m_loader.FileList("ALPHA");
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(std::filesystem::path(f).filename().string());
    // Only EN files of ALPHA come back, in name order. They include the XK410 expansion-card
    // table, even though no XK410 sub-type is created later.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "EN_ALPHA_ALARM.db", "EN_ALPHA_COMSIGNAL.db", "EN_ALPHA_ETHSIGNAL.db",
                  "EN_ALPHA_FUNCODE.db", "EN_ALPHA_FUNCODE_SUB1.db", "EN_ALPHA_FUNCODE_SUB2.db",
                  "EN_ALPHA_FUNCODE_SUB3.db", "EN_ALPHA_FUNCODE_SUB4.db",
                  "EN_ALPHA_FUNCODE_SUB5.db", "EN_ALPHA_FUNCODE_XK410.db", "EN_ALPHA_STATUS.db"}));
    EXPECT_TRUE(m_loader.FileList("GAMMA").empty());
}

// Ten tables are interpreted on the loader's workers at once (run under ThreadSanitizer).
TEST_F(DatabaseLoaderTest, LoadsAModelWithAllItsTables) {
    FakeProgress progress;
    FakeResult result(true);
    ASSERT_TRUE(m_loader.LoadModel("ALPHA", &progress, &result));
    EXPECT_TRUE(progress.m_ran);
    EXPECT_TRUE(progress.m_closed);
    // m_total is the sum of every position passed to SetProgressPos, so matching the range means
    // the run reported exactly its full range.
    EXPECT_GT(progress.m_range, 0);
    EXPECT_EQ(progress.m_total, progress.m_range);
    EXPECT_TRUE(result.m_failed.empty());

    const auto alpha = m_registry.Find("ALPHA", "");
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(m_registry.IsModelLoaded("ALPHA"));
    EXPECT_EQ(alpha->ParameterCount(0), 5);
    EXPECT_EQ(alpha->ParameterCount(10), 1);
    const tagParameter* stop = alpha->Parameter(0, 4);
    ASSERT_NE(stop, nullptr);
    ASSERT_EQ(stop->options.size(), 4u);
    EXPECT_EQ(stop->options[1].text, "1:Coast to stop");
    EXPECT_EQ(stop->options[2].text, "2:DC brake then coast");
    // -1 marks a parameter that group 0 does not have, since it holds only five.
    EXPECT_EQ(alpha->ParameterAddress(0, 2, kLinkSerial), 2);
    EXPECT_EQ(alpha->ParameterAddress(0, 5, kLinkSerial), -1);
    EXPECT_EQ(alpha->ParameterByAddress(2560, kLinkEthernet), 10 * 65536);
    EXPECT_EQ(alpha->ParameterByAddress(9000, kLinkSerial), -1); // special set is not searched
    EXPECT_EQ(alpha->special.parameters.size(), 1u);
    // A default text equal to the given machine-type string yields 0xFFFF, matching the last case
    // of ModelDataTest.
    EXPECT_EQ(CModelData::DefaultValue(alpha->special.parameters[0],
                                       m_lan.LoadIniString("IDS_TYPE_MACHINE")),
              0xFFFF);
    ASSERT_NE(alpha->status, nullptr);
    EXPECT_EQ(alpha->status->entries.size(), 3u);
    ASSERT_NE(alpha->alarms, nullptr);
    EXPECT_EQ(alpha->alarms->entries.size(), 2u);
    ASSERT_NE(alpha->serialSignals, nullptr);
    EXPECT_EQ(alpha->serialSignals->nFlaggedCount, 2);

    // Each sub-type keeps its own groups and shares the model's other tables.
    for (const char* subType : {"SUB1", "SUB2", "SUB3", "SUB4", "SUB5"}) {
        SCOPED_TRACE(subType);
        const auto sub = m_registry.Find("ALPHA", subType);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->ParameterCount(0), 1);
        // Equal pointers show that each sub-type uses the same status, alarm and Ethernet signal
        // objects as the base model.
        EXPECT_EQ(sub->status, alpha->status);
        EXPECT_EQ(sub->alarms, alpha->alarms);
        EXPECT_EQ(sub->ethernetSignals, alpha->ethernetSignals);
    }
    // The XK410 function-code file is an expansion-card table and produces no sub-type.
    EXPECT_EQ(m_registry.Find("ALPHA", "XK410"), nullptr);

    // A second load leaves the loaded data as it is: drives point into it.
    const tagParameter* first = alpha->Parameter(0, 0);
    EXPECT_TRUE(m_loader.LoadModel("ALPHA", nullptr, nullptr));
    EXPECT_EQ(m_registry.Find("ALPHA", ""), alpha);
    EXPECT_EQ(alpha->ParameterCount(0), 5);
    // The parameter has the same address before and after, which shows the second LoadModel did
    // not rebuild group 0.
    EXPECT_EQ(alpha->Parameter(0, 0), first);
}

// Copies the fixture into a temp folder whose name contains XK210. IsExpansionCardFile looks only
// at the file name, so the main FUNCODE table still loads: group 0 keeps five parameters, SUB1
// exists and XK410 does not.
TEST_F(DatabaseLoaderTest, AProgramFolderNamedLikeAnExpansionCardKeepsItsFunctionCodes) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zor_XK210_bin";
    std::filesystem::remove_all(folder);
    std::filesystem::copy(ZOR_FIXTURE_PROGRAM, folder, std::filesystem::copy_options::recursive);
    m_loader.PrepareFileLists("EN", folder.string());
    const bool loaded = m_loader.LoadModel("ALPHA", nullptr, nullptr);
    // The copy is removed before any assertion, so a failed check does not leave it in the temp
    // folder.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(m_registry.Find("ALPHA", "")->ParameterCount(0), 5);
    EXPECT_NE(m_registry.Find("ALPHA", "SUB1"), nullptr);
    EXPECT_EQ(m_registry.Find("ALPHA", "XK410"), nullptr);
}

TEST_F(DatabaseLoaderTest, AModelWhoseTableFailsIsRemovedAfterTheResultIsShown) {
    for (const bool goOn : {true, false}) {
        FakeResult result(goOn);
        // Both answers give the same outcome: the result view is shown the one refused table,
        // LoadModel returns false and BETA is not marked loaded.
        EXPECT_FALSE(m_loader.LoadModel("BETA", nullptr, &result));
        ASSERT_EQ(result.m_failed.size(), 1u);
        EXPECT_EQ(result.m_failed[0].nNumber, 1);
        EXPECT_EQ(result.m_failed[0].fileName, "EN_BETA_STATUS.db");
        EXPECT_EQ(result.m_failed[0].model, "BETA");
        EXPECT_EQ(result.m_failed[0].stateText, "Row 2, column 5: the scale must not be 0.");
        EXPECT_FALSE(m_registry.IsModelLoaded("BETA"));
    }
    // FILL7 is on the machine list but has no table files, and LoadModel treats that as a failure
    // too.
    EXPECT_FALSE(m_loader.LoadModel("FILL7", nullptr, nullptr)); // listed, but no tables
    EXPECT_FALSE(m_registry.IsModelLoaded("FILL7"));
}

TEST_F(DatabaseLoaderTest, RegistryCreatesOnlyListedModels) {
    // FindOrCreate refuses names missing from the machine list and returns the same object on a
    // second call. Find with the unknown sub-type X gives null.
    EXPECT_EQ(m_registry.FindOrCreate("UNKNOWN", ""), nullptr);
    const auto created = m_registry.FindOrCreate("FILL3", "");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(m_registry.FindOrCreate("FILL3", ""), created);
    EXPECT_EQ(m_registry.Find("FILL3", "X"), nullptr);
}

} // namespace
