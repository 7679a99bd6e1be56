// The parameter data file against the device tables of a real model.
#include "ParameterFile.h"
#include "DataFile.h"
#include "MachineTestSupport.h"
#include "ModelRegistry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test runs against the VX410 tables from the test support and writes into a scratch folder
// of its own.
class ParameterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        machinetest::LoadModels({"VX410"});
        m_model = CModelRegistry::Instance().Find("VX410", "");
        ASSERT_TRUE(m_model);
        // The process id in the folder name keeps test processes that run at the same time apart;
        // TearDown removes the folder with all it holds.
        m_dir = fs::temp_directory_path() / ("zor_parfile_" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    std::shared_ptr<CModelData> m_model;
    fs::path m_dir;
};

TEST_F(ParameterFileTest, WritesEveryParameterInTableOrderAndReadsItBack) {
    // Group 7 is left out, and the callback makes each value group * 100 + number, so a record of
    // group 0 carries the parameter's number as its value.
    const auto records = CParameterFile::Records(*m_model, 7, [](int group, int number) {
        return static_cast<uint16_t>(group * 100 + number);
    });
    size_t expected = 0;
    // The expected count is the parameter count of every machine group but the skipped one.
    for (int group = 0; group < CModelData::kMachineGroups; ++group)
        if (group != 7)
            expected += static_cast<size_t>(m_model->ParameterCount(group));
    ASSERT_EQ(records.size(), expected);
    for (size_t i = 1; i < records.size(); ++i) {
        const auto& a = records[i - 1];
        const auto& b = records[i];
        // Table order: groups ascend, and inside a group each position is one past the one before.
        EXPECT_TRUE(a.nGroup < b.nGroup ||
                    (a.nGroup == b.nGroup && a.nPosition + 1 == b.nPosition));
        EXPECT_NE(b.nGroup, 7);
    }
    const tagParameter& p0 = *m_model->Parameter(0, 1);
    EXPECT_EQ(records[1].wValue, p0.nNumber);
    // A record is chosen exactly when the parameter's attribute is below 2.
    EXPECT_EQ(records[1].bChosen, p0.nAttribute < 2);

    ASSERT_EQ(CParameterFile::Write(Path("set.dat"), "VX410", records), FILE_SUCCESS);
    std::string model;
    std::vector<tagParameterRecord> read;
    ASSERT_EQ(CParameterFile::Read(Path("set.dat"), model, read), CParameterFile::READ_OK);
    EXPECT_EQ(model, "VX410");
    EXPECT_EQ(read, records);

    // The stored layout: the model record, then group << 24 | position << 16 | flag, value.
    CDataFile raw;
    ASSERT_EQ(raw.Open(Path("set.dat"), false, true), FILE_SUCCESS);
    // One container record per parameter, plus the leading model record.
    ASSERT_EQ(raw.GetTipCount(), static_cast<int>(records.size()) + 1);
    EXPECT_EQ(raw.GetTip(0)->nStrNum, 1);
    EXPECT_EQ(raw.GetTip(0)->nValueNum, 0);
    const tagValueInfo& second = *raw.GetTip(2);
    EXPECT_EQ(second.nValueNum, 2);
    // records[1] is taken as group 0, position 1: 0 << 24 | 1 << 16 = 65536, plus 1 when chosen;
    // the value is the second word.
    EXPECT_EQ(second.nValue[0], 1 * 65536 + (records[1].bChosen ? 1 : 0));
    EXPECT_EQ(second.nValue[1], records[1].wValue);
}

TEST_F(ParameterFileTest, ChoiceFlagFollowsTheAttribute) {
    const auto records = CParameterFile::Records(*m_model, -1, [](int, int) { return 0; });
    int chosen = 0, notChosen = 0;
    for (const tagParameterRecord& r : records) {
        const bool expected = m_model->Parameter(r.nGroup, r.nPosition)->nAttribute < 2;
        EXPECT_EQ(r.bChosen, expected);
        (expected ? chosen : notChosen)++;
    }
    // Both flag values occur, so the rule is checked in both directions.
    EXPECT_GT(chosen, 0);
    EXPECT_GT(notChosen, 0); // the tables hold read-only codes too
}

TEST_F(ParameterFileTest, RefusesWhatIsNoParameterFile) {
    // A plain text file, a container whose one record has no strings and three values, and a
    // container of two model records with no parameter records must all be refused.
    std::ofstream(Path("text.dat")) << "not a container";
    CDataFile records;
    ASSERT_EQ(records.Open(Path("records.dat"), true), FILE_SUCCESS);
    tagValueInfo tip;
    tip.nStrNum = 0;
    tip.nValueNum = 3;
    ASSERT_TRUE(records.AddTip(tip, false, true));
    records.Close();
    CDataFile stringsAfter;
    ASSERT_EQ(stringsAfter.Open(Path("strings.dat"), true), FILE_SUCCESS);
    tagValueInfo header;
    header.nStrNum = 1;
    header.strValue[0] = "VX410";
    header.nValueNum = 0;
    ASSERT_TRUE(stringsAfter.AddTip(header, false, true));
    ASSERT_TRUE(stringsAfter.AddTip(header, false, true));
    stringsAfter.Close();

    const struct {
        const char* name;
        CParameterFile::enReadResult result;
    } cases[] = {
        {"missing.dat", CParameterFile::READ_OPEN_FAILED},
        {"text.dat", CParameterFile::READ_NOT_PARAMETERS},
        {"records.dat", CParameterFile::READ_NOT_PARAMETERS},
        {"strings.dat", CParameterFile::READ_NOT_PARAMETERS},
    };
    for (const auto& c : cases) {
        std::string model;
        // The output starts non-empty so that each failing read is seen to clear it.
        std::vector<tagParameterRecord> read{{1, 2, true, 3}};
        EXPECT_EQ(CParameterFile::Read(Path(c.name), model, read), c.result) << c.name;
        EXPECT_TRUE(read.empty()) << c.name;
    }
    // A failed read does not create the file it was asked to open.
    EXPECT_FALSE(fs::exists(m_dir / "missing.dat"));
}

} // namespace
