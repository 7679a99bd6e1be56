/*
 * Tests CTreeListCtrl through a fixture that creates a three-column list with checkboxes in a
 * shown window. FillGroups adds two groups with three children between them. Rows are numbered in
 * display order, with parents and children counted alike. The tests cover that numbering, cell
 * texts, images and colours, searching, deletion, and state flags. They also cover in-place
 * editors, seen through the itemEdited signal, and InsertRow, whose cells are compared role by
 * role with a twin list built cell by cell.
 */
#include "TreeListCtrl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TreeListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(600, 400);
        // A failed Create stops each test here, before any row is inserted.
        ASSERT_TRUE(m_list.Create(TLS_EX_CHECKBOXES | TLS_EX_FULLROWSELECT, QRect(0, 0, 600, 400),
                                  &m_window, 1057));
        m_list.InsertColumn(0, "Code", TLCFMT_LEFT, 80);
        // Column 1 takes the default format and width.
        m_list.InsertColumn(1, "Name");
        m_list.InsertColumn(2, "Value", TLCFMT_RIGHT, 60);
        m_window.show();
    }

    // P00 with P00.00 and P00.01 under it, then P01 with P01.00.
    void FillGroups() {
        // The last argument is the user value read back by GetItemData. P00 and P01.00 both carry
        // 100, so values need not be unique.
        m_p0 = m_list.InsertItem("P00", -1, nullptr, nullptr, 100);
        m_p000 = m_list.InsertItem("P00.00", -1, m_p0, nullptr, 0);
        m_p001 = m_list.InsertItem("P00.01", -1, m_p0, nullptr, 1);
        m_p1 = m_list.InsertItem("P01", -1, nullptr, nullptr, 101);
        m_p100 = m_list.InsertItem("P01.00", -1, m_p1, nullptr, 100);
        m_list.SetItemText(m_p001, 1, "Run command");
        m_list.SetItemText(m_p100, 1, "Run command");
    }

    QWidget m_window;
    CTreeListCtrl m_list;
    HTREEITEM m_p0 = nullptr, m_p000 = nullptr, m_p001 = nullptr, m_p1 = nullptr, m_p100 = nullptr;
};

TEST_F(TreeListCtrlTest, RowsKeepTheirOrderUnderTheirParents) {
    FillGroups();
    EXPECT_EQ(m_list.ControlId(), 1057);
    EXPECT_EQ(m_list.GetColumnCount(), 3);
    EXPECT_EQ(m_list.GetItemCount(), 5);
    // The display order is P00 at row 0, P00.00 at 1, P00.01 at 2, P01 at 3 and P01.00 at 4. Rows
    // -1 and 5 give null.
    const HTREEITEM expected[] = {m_p0, m_p000, m_p001, m_p1, m_p100};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(m_list.GetItemOfRow(row), expected[row]) << row;
        EXPECT_EQ(m_list.GetRowOfItem(expected[row]), row);
    }
    EXPECT_EQ(m_list.GetItemOfRow(5), nullptr);
    EXPECT_EQ(m_list.GetItemOfRow(-1), nullptr);
    EXPECT_EQ(m_list.GetParentItem(m_p001), m_p0);
    EXPECT_EQ(m_list.GetChildCount(m_p0), 2);
    EXPECT_EQ(m_list.GetItemData(m_p100), 100u);

    // Insert behind a named sibling, and the sort-callback variant.
    const HTREEITEM between = m_list.InsertItem("P00.00a", -1, m_p0, m_p000, 5);
    // Inserted after P00.00, it takes row 2 and pushes P00.01 down to row 3.
    EXPECT_EQ(m_list.GetRowOfItem(between), 2);
    // Compares user values. Among siblings holding 0, 5 and 1, the test expects value 3 to land at
    // child index 1.
    auto byValue = [](quintptr a, quintptr b, quintptr) { return a < b ? -1 : a > b ? 1 : 0; };
    const HTREEITEM sorted = m_list.InsertItem("P00.00b", -1, m_p0, 3, byValue, 0);
    EXPECT_EQ(m_list.GetChildItem(m_p0, 1), sorted);
    EXPECT_EQ(m_list.GetItemCount(), 7);
}

TEST_F(TreeListCtrlTest, CellsHoldTextsImagesAndColours) {
    FillGroups();
    // Two empty icons make image index 1 valid.
    m_list.SetImageList({QIcon(), QIcon()});
    EXPECT_TRUE(m_list.SetItem(m_p000, 2, "50.00", 1));
    EXPECT_EQ(m_list.GetItemText(m_p000, 2), "50.00");
    EXPECT_EQ(m_list.GetItemText(m_p000, 1), "");
    EXPECT_EQ(m_list.GetItemImageEx(m_p000, 2), 1);
    // -1 means a cell has no image.
    EXPECT_EQ(m_list.GetItemImageEx(m_p000, 1), -1);
    // Column 3 is past the three columns, and a null item has no row, so both calls fail.
    EXPECT_FALSE(m_list.SetItemText(m_p000, 3, "no such column"));
    EXPECT_FALSE(m_list.SetItemText(nullptr, 0, "no row"));

    EXPECT_TRUE(m_list.SetItemColor(m_p001, 2, MakeRgb(255, 0, 0)));
    EXPECT_EQ(m_list.GetItemColor(m_p001, 2), MakeRgb(255, 0, 0));
    // Row 1 is P00.00, and the colours reach every column of it.
    EXPECT_TRUE(m_list.ListSetColor(1, MakeRgb(0, 0, 255), MakeRgb(255, 255, 0)));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m_list.GetItemColor(m_p000, c), MakeRgb(0, 0, 255));
        EXPECT_EQ(m_list.GetItemBkColor(m_p000, c), MakeRgb(255, 255, 0));
    }

    // Row 4 is P01.00.
    EXPECT_TRUE(m_list.ListSetItem(4, 2, "1"));
    EXPECT_EQ(m_list.GetItemText(m_p100, 2), "1");

    // A column inserted later shifts the cells to its right.
    m_list.InsertColumn(1, "Unit");
    EXPECT_EQ(m_list.GetItemText(m_p000, 3), "50.00");
    // Deleting the column moves the cells back one to the left.
    EXPECT_TRUE(m_list.DeleteColumn(1));
    EXPECT_EQ(m_list.GetItemText(m_p000, 2), "50.00");
}

TEST_F(TreeListCtrlTest, FindSearchesFromTheStartRowOn) {
    FillGroups();
    // The start item is searched itself: starting at P00.01 returns P00.01, and starting at P01
    // finds P01.00. Column 7 does not exist, so nothing is found.
    EXPECT_EQ(m_list.FindItem(nullptr, "Run command", 1), m_p001);
    EXPECT_EQ(m_list.FindItem(m_p001, "Run command", 1), m_p001);
    EXPECT_EQ(m_list.FindItem(m_p1, "Run command", 1), m_p100);
    EXPECT_EQ(m_list.FindItem(nullptr, "Stop", 1), nullptr);
    EXPECT_EQ(m_list.FindItem(nullptr, "Run command", 7), nullptr);
}

TEST_F(TreeListCtrlTest, DeletingRowsRenumbersTheRest) {
    FillGroups();
    EXPECT_TRUE(m_list.ListDeleteItem(0)); // a parent takes its children along
    EXPECT_EQ(m_list.GetItemCount(), 2);
    EXPECT_EQ(m_list.GetItemOfRow(0), m_p1);
    EXPECT_EQ(m_list.GetItemOfRow(1), m_p100);
    // Only rows 0 and 1 remain.
    EXPECT_FALSE(m_list.ListDeleteItem(2));
    m_list.DeleteAllItems();
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(TreeListCtrlTest, StateCoversSelectionExpansionAndCheckBox) {
    FillGroups();
    std::vector<std::pair<HTREEITEM, bool>> checks;
    QObject::connect(&m_list, &CTreeListCtrl::itemCheckChanged,
                     [&](HTREEITEM item, bool checked) { checks.emplace_back(item, checked); });
    // With TLS_EX_CHECKBOXES, every row starts unchecked.
    EXPECT_EQ(m_list.GetItemState(m_p000, TLIS_STATEIMAGEMASK), TLIS_UNCHECKED);
    EXPECT_TRUE(m_list.SetCheck(m_p000, true));
    EXPECT_TRUE(m_list.GetCheck(m_p000));
    // SetCheck reports through itemCheckChanged exactly once.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0], std::make_pair(m_p000, true));

    m_list.SetItemState(m_p0, TLIS_EXPANDED | TLIS_SELECTED, TLIS_EXPANDED | TLIS_SELECTED);
    EXPECT_EQ(m_list.GetItemState(m_p0, TLIS_EXPANDED | TLIS_SELECTED),
              TLIS_EXPANDED | TLIS_SELECTED);
    // The mask limits the change to EXPANDED, so SELECTED stays set.
    m_list.SetItemState(m_p0, 0, TLIS_EXPANDED);
    EXPECT_EQ(m_list.GetItemState(m_p0, TLIS_EXPANDED | TLIS_SELECTED), TLIS_SELECTED);

    // Making P01.00 visible expands its parent P01.
    EXPECT_TRUE(m_list.EnsureVisible(m_p100));
    EXPECT_EQ(m_list.GetItemState(m_p1, TLIS_EXPANDED), TLIS_EXPANDED);
    EXPECT_TRUE(m_list.SetFocusItem(m_p100));
    EXPECT_EQ(m_list.GetFocusItem(), m_p100);
    EXPECT_FALSE(m_list.CreateDragImage(m_p100).isNull());
}

TEST_F(TreeListCtrlTest, InPlaceEditorsReportTheValueAndLeaveTheCell) {
    FillGroups();
    m_list.SetItemText(m_p000, 2, "50.00");
    struct tagEdit {
        HTREEITEM item;
        int column;
        QString text;
        int comboIndex;
    };
    std::vector<tagEdit> edits;
    QObject::connect(&m_list, &CTreeListCtrl::itemEdited,
                     [&](HTREEITEM item, int column, const QString& text, int comboIndex) {
                         edits.push_back({item, column, text, comboIndex});
                     });

    // The editor is a QLineEdit child of the list, filled with the cell's text.
    ASSERT_TRUE(m_list.EditItemText(m_p000, 2));
    auto* line = m_list.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "50.00");
    line->setText("49.5");
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits on the next turn of the event loop
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].item, m_p000);
    EXPECT_EQ(edits[0].column, 2);
    EXPECT_EQ(edits[0].text, "49.5");
    EXPECT_EQ(edits[0].comboIndex, -1);
    // The signal reports the new text, but the cell keeps "50.00" until a receiver writes it.
    EXPECT_EQ(m_list.GetItemText(m_p000, 2), "50.00");

    // The combo opens at index 1. Events are processed before the test looks for the combo.
    ASSERT_TRUE(m_list.EditItemCombo(m_p001, 2, {"0: Keypad", "1: Terminal", "2: Serial"}, 1));
    QApplication::processEvents();
    auto* combo = m_list.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(2);
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[1].item, m_p001);
    // The signal carries the chosen entry's text together with its index.
    EXPECT_EQ(edits[1].text, "2: Serial");
    EXPECT_EQ(edits[1].comboIndex, 2);

    // An empty list of entries is refused.
    EXPECT_FALSE(m_list.EditItemCombo(m_p001, 2, {}, 0));
}

} // namespace

TEST_F(TreeListCtrlTest, AWholeRowEqualsOneBuiltCellByCell) {
    FillGroups();
    // The same rows added cell by cell to a twin list, to compare every cell's data with.
    CTreeListCtrl twin;
    // The twin is never created in a window. Only its model is compared.
    twin.SetExtendedStyle(TLS_EX_CHECKBOXES);
    twin.InsertColumn(0, "Code", TLCFMT_LEFT, 80);
    twin.InsertColumn(1, "Name");
    twin.InsertColumn(2, "Value", TLCFMT_RIGHT, 60);
    const HTREEITEM twinP0 = twin.InsertItem("P00");
    std::vector<std::pair<HTREEITEM, bool>> checks;
    QObject::connect(&m_list, &CTreeListCtrl::itemCheckChanged,
                     [&](HTREEITEM item, bool checked) { checks.emplace_back(item, checked); });
    // Every role of a cell but its icon, which has no equality (both lists leave it empty).
    const auto dataOf = [](const QModelIndex& index) {
        // Takes every role of the cell and drops DecorationRole, since QIcon has no equality.
        auto data = index.model()->itemData(index);
        EXPECT_TRUE(data.value(Qt::DecorationRole).value<QIcon>().isNull());
        data.remove(Qt::DecorationRole);
        return data;
    };
    const struct {
        bool underP0;
        QStringList texts;
        bool checked;
        quintptr userValue;
    } cases[] = {
        {true, {"P00.02", "Acceleration", "10.0"}, true, 2},
        {true, {"P00.03"}, false, 3},                      // missing texts leave empty cells
        {false, {"P02", "Group", "", "beyond"}, false, 7}, // a text past the columns is dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.join('|').toStdString());
        // InsertRow takes the parent, the texts, the check state and the user value in one call.
        const HTREEITEM row =
            m_list.InsertRow(c.underP0 ? m_p0 : nullptr, c.texts, c.checked, c.userValue);
        const HTREEITEM twinRow = twin.InsertItem(
            c.texts.value(0), -1, c.underP0 ? twinP0 : nullptr, nullptr, c.userValue);
        for (int col = 1; col < 3; ++col)
            twin.SetItemText(twinRow, col, c.texts.value(col));
        twin.SetCheck(twinRow, c.checked);

        EXPECT_EQ(m_list.GetParentItem(row), c.underP0 ? m_p0 : nullptr);
        const HTREEITEM owner = c.underP0 ? m_p0 : nullptr;
        // InsertRow appends the row as the last child of its parent.
        EXPECT_EQ(m_list.GetChildItem(owner, m_list.GetChildCount(owner) - 1), row);
        EXPECT_EQ(m_list.GetCheck(row), c.checked);
        EXPECT_EQ(m_list.GetItemData(row), c.userValue);
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(m_list.GetItemText(row, col), c.texts.value(col)) << col;
            EXPECT_EQ(m_list.GetItemImageEx(row, col), -1) << col;
            // Both indexes come from row() and the parent's index, so each cell is compared with
            // the same position in the twin.
            const QModelIndex ours = m_list.model()->index(row->row(), col, row->index().parent());
            const QModelIndex theirs =
                twin.model()->index(twinRow->row(), col, twinRow->index().parent());
            EXPECT_EQ(dataOf(ours), dataOf(theirs)) << col;
            EXPECT_EQ(m_list.model()->flags(ours), twin.model()->flags(theirs)) << col;
        }
    }
    EXPECT_TRUE(checks.empty()); // a row starts checked without a click being reported
    // Five rows from FillGroups plus three inserted rows make 8.
    EXPECT_EQ(m_list.GetItemCount(), 8);
    // P00.03 is child 3 of P00. It sits at row 4, after P00, P00.00, P00.01 and P00.02.
    EXPECT_EQ(m_list.GetRowOfItem(m_list.GetChildItem(m_p0, 3)), 4);
    // P02 is the third top-level row and the last row, 7.
    EXPECT_EQ(m_list.GetItemOfRow(7), m_list.GetChildItem(nullptr, 2));

    // Such rows take colours, edits and clicks on the check box like any other.
    const HTREEITEM row = m_list.GetChildItem(m_p0, 2);
    // Column -1 applies the colour to every column of the row.
    EXPECT_TRUE(m_list.SetItemBkColor(row, -1, MakeRgb(0xC2, 0xFF, 0x81)));
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(m_list.GetItemBkColor(row, col), MakeRgb(0xC2, 0xFF, 0x81)) << col;
    EXPECT_TRUE(m_list.SetItemText(row, 2, "12.5"));
    EXPECT_EQ(m_list.GetItemText(row, 2), "12.5");
    // Unlike InsertRow, SetCheck on such a row reports one change.
    EXPECT_TRUE(m_list.SetCheck(row, false));
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0], std::make_pair(row, false));
}
