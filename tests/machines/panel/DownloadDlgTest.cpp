// The download choice without a drive: the groups of the file, the hidden group left out,
// the file's choice as ticked, and the menu that ticks or clears a group or all.
#include "DownloadDlg.h"
#include "Machine.h"
#include "MachineTestSupport.h"
#include "ModelRegistry.h"

#include <QCheckBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Built out of line: GCC 12 at -O3 warns falsely about the strings of a record filled inline.
tagConverterInfo Drive() {
    tagConverterInfo info;
    info.strMachineType = "VX410";
    info.strKey = "d1";
    return info;
}

class DownloadDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        machinetest::LoadModels({"VX410"});
        const tagConverterInfo info = Drive();
        m_machine =
            std::make_unique<CMachine>(info, nullptr, tagMachineSetup{nullptr, nullptr, false});
        const auto model = CModelRegistry::Instance().Find("VX410", "");
        ASSERT_TRUE(model);
        // Every group of the model, the hidden one too, as an extended-mode upload holds.
        m_records = CParameterFile::Records(*model, -1, [](int, int) { return uint16_t(1); });
        ASSERT_FALSE(m_records.empty());
    }
    static size_t Chosen(const std::vector<tagParameterRecord>& records, int group) {
        return static_cast<size_t>(
            std::count_if(records.begin(), records.end(), [&](const auto& r) {
                return r.bChosen && (group < 0 || r.nGroup == group);
            }));
    }

    machinetest::CTestSettings m_settings;
    std::unique_ptr<CMachine> m_machine;
    std::vector<tagParameterRecord> m_records;
};

TEST_F(DownloadDlgTest, ListsTheFileByGroupWithoutTheHiddenGroupAndKeepsItsChoice) {
    CDownloadDlg dialog(*m_machine, m_records, nullptr);
    const int hidden = m_machine->HiddenGroup();
    ASSERT_GE(hidden, 0);
    std::set<int> groups;
    for (const tagParameterRecord& r : m_records)
        if (r.nGroup != hidden)
            groups.insert(r.nGroup);
    CTreeListCtrl& list = dialog.List();
    ASSERT_EQ(list.GetChildCount(nullptr), static_cast<int>(groups.size()));
    // Untouched, the choice is the file's; nothing is known of the drive off line.
    EXPECT_EQ(dialog.Records(), m_records);
    EXPECT_EQ(dialog.DifferingCount(), 0);
    EXPECT_FALSE(dialog.OnlyDiffering().isEnabled());
}

TEST_F(DownloadDlgTest, MenuTicksAndClearsTheFocusedGroupOrAll) {
    CDownloadDlg dialog(*m_machine, m_records, nullptr);
    CTreeListCtrl& list = dialog.List();
    HTREEITEM first = list.GetChildItem(nullptr, 0);
    const int group = m_records.front().nGroup;
    ASSERT_TRUE(list.SetFocusItem(list.GetChildItem(first, 1))); // a row of the group

    dialog.ApplyMenu(CDownloadDlg::MenuClearGroup);
    EXPECT_EQ(Chosen(dialog.Records(), group), 0u);
    EXPECT_EQ(Chosen(dialog.Records(), -1), Chosen(m_records, -1) - Chosen(m_records, group));

    dialog.ApplyMenu(CDownloadDlg::MenuSelectAll);
    const std::vector<tagParameterRecord> all = dialog.Records();
    const int hidden = m_machine->HiddenGroup();
    ASSERT_EQ(all.size(), m_records.size());
    for (size_t i = 0; i < all.size(); ++i) // the hidden group, not listed, keeps its choice
        EXPECT_EQ(all[i].bChosen, all[i].nGroup != hidden || m_records[i].bChosen)
            << all[i].nGroup << "." << all[i].nPosition;
    EXPECT_EQ(Chosen(all, group), static_cast<size_t>(list.GetChildCount(first)));

    ASSERT_TRUE(list.SetFocusItem(first)); // the group's own row
    dialog.ApplyMenu(CDownloadDlg::MenuClearAll);
    dialog.ApplyMenu(CDownloadDlg::MenuSelectGroup);
    EXPECT_EQ(Chosen(dialog.Records(), group), static_cast<size_t>(list.GetChildCount(first)));
    EXPECT_EQ(Chosen(dialog.Records(), -1) - Chosen(m_records, hidden),
              static_cast<size_t>(list.GetChildCount(first)));

    // The group's own box clears and ticks the group.
    dialog.ApplyMenu(CDownloadDlg::MenuClearGroup);
    ASSERT_TRUE(list.SetCheck(first, true));
    EXPECT_EQ(Chosen(dialog.Records(), group), static_cast<size_t>(list.GetChildCount(first)));
    ASSERT_TRUE(list.SetCheck(first, false));
    EXPECT_EQ(Chosen(dialog.Records(), group), 0u);
}

} // namespace
