/*
 * Runs once for each shipped language (EN, CN) against the real program folder. It reads the
 * machine list, loads every listed model and turns each table the loader refuses into a failure
 * showing the file name and state text. Each loaded model is then checked so that its references
 * resolve: limit references, signal function codes and terms, status addresses unique per link,
 * and the fault-record parameters named in the machine list.
 */
#include "DatabaseLoader.h"
#include "KSLanHandle.h"
#include "ModelRegistry.h"
#include "ShippedLanguage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace {

class RecordingResult : public ILoadResultView {
public:
    // Collects the refusals from every call and always answers continue, so one bad table does not
    // stop the remaining models from loading.
    bool Confirm(const std::vector<tagFailedTable>& failed) override {
        m_failed.insert(m_failed.end(), failed.begin(), failed.end());
        return true;
    }
    std::vector<tagFailedTable> m_failed;
};

// Splits a code as group * 65536 + number; for example, 10 * 65536 + 2 is group 10, number 2. It
// matches on nNumber, not on list position, and a missing group counts as not found.
bool ParameterExists(const CModelData& data, int32_t code) {
    const int group = code / 65536;
    const int number = code % 65536;
    const auto it = data.groups.find(group);
    if (it == data.groups.end())
        return false;
    for (const auto& p : it->second.parameters)
        if (p.nNumber == number)
            return true;
    return false;
}

// Every model of the shipped machine list loads in every language without a refused
// table, and what the tables point at exists.
class DeviceContentTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DeviceContentTest, EveryModelLoadsAndItsReferencesResolve) {
    const std::string code = GetParam();
    const std::string settings =
        (std::filesystem::temp_directory_path() / ("zor_content_" + code + ".ini")).string();
    CKSLanHandle lan;
    LoadShippedLanguage(lan, settings, code);
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    loader.SetLanguage(&lan);
    std::string state;
    ASSERT_TRUE(loader.LoadMachineList(ZOR_PROGRAM_FOLDER, state)) << state;
    loader.PrepareFileLists(code, ZOR_PROGRAM_FOLDER);

    CModelRegistry& registry = CModelRegistry::Instance();
    const auto models = registry.MachineListNames();
    EXPECT_GE(models.size(), 23u);
    for (const auto& model : models) {
        SCOPED_TRACE(model);
        RecordingResult result;
        EXPECT_TRUE(loader.LoadModel(model, nullptr, &result));
        for (const auto& f : result.m_failed)
            ADD_FAILURE() << f.fileName << ": " << f.stateText;
        const auto data = registry.Find(model, "");
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->status, nullptr);
        ASSERT_NE(data->alarms, nullptr);
        EXPECT_GT(data->groups.size(), 0u);

        for (const auto& [group, g] : data->groups) {
            for (const auto& p : g.parameters) {
                for (const tagLimitValue* limit : {&p.minimum, &p.maximum}) {
                    // Only limits flagged as references hold a parameter code; plain limits hold
                    // scaled values and are skipped.
                    if (limit->bReference) {
                        EXPECT_TRUE(ParameterExists(*data, limit->nValue))
                            << g.name << " " << p.name << " refers to " << limit->nValue;
                    }
                }
            }
        }
        for (const auto& table : {data->serialSignals, data->ethernetSignals}) {
            if (!table)
                continue;
            for (const auto& s : table->entries) {
                EXPECT_TRUE(ParameterExists(*data, s.nFunctionCode)) << s.name;
                for (const auto& t : s.terms)
                    EXPECT_TRUE(ParameterExists(*data, t.nCode)) << s.name;
            }
        }
        // Two status entries on the same serial or Ethernet address fail the test; each link is
        // checked on its own.
        std::set<int32_t> serial, ethernet;
        for (const auto& e : data->status->entries) {
            EXPECT_TRUE(serial.insert(e.nSerialAddr).second) << e.name;
            EXPECT_TRUE(ethernet.insert(e.nEthernetAddr).second) << e.name;
        }
        const tagMachineListRecord* record = registry.MachineListRecord(model);
        ASSERT_NE(record, nullptr);
        // Columns 10 and 11: the first fault-record parameter (group * 256 + position, but
        // for the two multi-unit models a register address) and how many follow it.
        if (model == "VX7100" || model == "eVARG")
            continue;
        // With first = 256 and a count of 3, the loop checks group 1, positions 0, 1 and 2.
        const int first = record->values[9];
        for (int i = 0; i < record->values[10]; ++i)
            EXPECT_NE(data->Parameter((first + i) / 256, (first + i) % 256), nullptr)
                << "fault record parameter " << i;
    }
    // Clear empties the shared loader before the next language runs.
    loader.Clear();
    std::remove(settings.c_str());
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceContentTest, ::testing::Values("EN", "CN"));

} // namespace
