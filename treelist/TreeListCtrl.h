#pragma once

#include <QStringList>
#include <QTreeView>

#include <cstdint>
#include <vector>

#include <QStandardItem>
class QStandardItemModel;
class CTreeListDelegate;

// A row of a tree-list; valid until the row is deleted.
using HTREEITEM = QStandardItem*;

// Colours are RGB values laid out as 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF MakeRgb(uint8_t r, uint8_t g, uint8_t b) {
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}

// Row state bits of SetItemState/GetItemState; the check box is a state image:
// TLIS_UNCHECKED or TLIS_CHECKED under TLIS_STATEIMAGEMASK.
inline constexpr unsigned TLIS_SELECTED = 0x0002;
inline constexpr unsigned TLIS_EXPANDED = 0x0020;
inline constexpr unsigned TLIS_STATEIMAGEMASK = 0xF000;
inline constexpr unsigned TLIS_UNCHECKED = 0x1000;
inline constexpr unsigned TLIS_CHECKED = 0x2000;

// Extended styles.
inline constexpr unsigned TLS_EX_CHECKBOXES = 0x0001;
inline constexpr unsigned TLS_EX_GRIDLINES = 0x0002;
inline constexpr unsigned TLS_EX_FULLROWSELECT = 0x0004;

// Column formats.
inline constexpr int TLCFMT_LEFT = 0;
inline constexpr int TLCFMT_RIGHT = 1;
inline constexpr int TLCFMT_CENTER = 2;

// Orders a new row among its siblings by their user values.
using PFNTLCOMPARE = int (*)(quintptr newValue, quintptr siblingValue, quintptr param);

// The list control of the program: a tree whose rows have columns, check boxes, cell
// images and colours, and in-place editing. Rows are addressed by handle, or by row
// number in display order (parents before their children, all levels counted).
class CTreeListCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CTreeListCtrl(QWidget* parent = nullptr);
    ~CTreeListCtrl() override;

    bool Create(unsigned extendedStyle, const QRect& rect, QWidget* parent, int controlId);
    int ControlId() const { return m_controlId; }
    void SetExtendedStyle(unsigned style);
    unsigned GetExtendedStyle() const { return m_style; }

    int InsertColumn(int column, const QString& heading, int format = TLCFMT_LEFT, int width = 100);
    bool DeleteColumn(int column);
    int GetColumnCount() const;

    // Appends a row under parent (nullptr: top level); after names the sibling to insert
    // behind (nullptr: last).
    HTREEITEM InsertItem(const QString& text, int image = -1, HTREEITEM parent = nullptr,
                         HTREEITEM after = nullptr, quintptr userValue = 0);
    // Inserts before the first sibling that compare() orders after the new row.
    HTREEITEM InsertItem(const QString& text, int image, HTREEITEM parent, quintptr userValue,
                         PFNTLCOMPARE compare, quintptr param);
    // Appends a row under parent (nullptr: top level) with a cell for every column, texts
    // in column order (missing ones empty), built whole and added in one model change: the
    // fast way to fill a large list. The check box is set without itemCheckChanged.
    HTREEITEM InsertRow(HTREEITEM parent, const QStringList& texts, bool checked = false,
                        quintptr userValue = 0);
    bool DeleteItem(HTREEITEM item);
    void DeleteAllItems();

    bool SetItemText(HTREEITEM item, int column, const QString& text);
    QString GetItemText(HTREEITEM item, int column) const;
    bool SetItem(HTREEITEM item, int column, const QString& text, int image);
    quintptr GetItemData(HTREEITEM item) const;
    bool SetItemData(HTREEITEM item, quintptr value);
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetChildItem(HTREEITEM item, int index) const;
    int GetChildCount(HTREEITEM item) const;

    bool SetItemState(HTREEITEM item, unsigned state, unsigned mask);
    unsigned GetItemState(HTREEITEM item, unsigned mask) const;
    bool GetCheck(HTREEITEM item) const;
    bool SetCheck(HTREEITEM item, bool checked);

    void SetImageList(const std::vector<QIcon>& images);
    int GetItemImageEx(HTREEITEM item, int column) const;
    bool SetItemImageEx(HTREEITEM item, int column, int image);

    // Cell colours; column -1 colours the whole row.
    bool SetItemColor(HTREEITEM item, int column, COLORREF text);
    bool SetItemBkColor(HTREEITEM item, int column, COLORREF background);
    COLORREF GetItemColor(HTREEITEM item, int column) const;
    COLORREF GetItemBkColor(HTREEITEM item, int column) const;

    // The first row from start (inclusive; nullptr: the first row) in row order whose
    // cell text equals text.
    HTREEITEM FindItem(HTREEITEM start, const QString& text, int column) const;

    int GetItemCount() const;
    HTREEITEM GetItemOfRow(int row) const;
    int GetRowOfItem(HTREEITEM item) const;
    bool ListSetItem(int row, int column, const QString& text);
    bool ListSetColor(int row, COLORREF text, COLORREF background);
    bool ListDeleteItem(int row);

    HTREEITEM GetFocusItem() const;
    bool SetFocusItem(HTREEITEM item);
    bool EnsureVisible(HTREEITEM item);
    QPixmap CreateDragImage(HTREEITEM item);

    // Opens an editor in the cell; its result arrives through itemEdited and leaves the
    // cell text to the caller, who decides whether the value is taken.
    bool EditItemText(HTREEITEM item, int column);
    bool EditItemCombo(HTREEITEM item, int column, const QStringList& options, int current);

signals:
    // comboIndex is the chosen entry of a drop-down edit, -1 for an edit box.
    void itemEdited(HTREEITEM item, int column, const QString& text, int comboIndex);
    void itemCheckChanged(HTREEITEM item, bool checked);

private:
    QStandardItem* CellAt(HTREEITEM item, int column) const;
    QStandardItem* EnsureCell(HTREEITEM item, int column);
    QStandardItem* NewCell(int column) const;
    HTREEITEM NewRow(const QString& text, int image, quintptr userValue);
    QStandardItem* ParentOf(HTREEITEM item) const;
    bool IsValidColumn(int column) const;
    bool OpenEditor(HTREEITEM item, int column);
    void ApplyColor(HTREEITEM item, int column, int role, COLORREF color);
    COLORREF ReadColor(HTREEITEM item, int column, int role, COLORREF fallback) const;
    const std::vector<HTREEITEM>& Rows() const;
    void RowsChanged() { m_rowsValid = false; }

    QStandardItemModel* m_model;
    CTreeListDelegate* m_delegate;
    std::vector<QIcon> m_images;
    std::vector<int> m_columnFormats;
    unsigned m_style = 0;
    int m_controlId = 0;
    // Rows in display order, rebuilt after inserts and deletes on first use.
    mutable std::vector<HTREEITEM> m_rows;
    mutable bool m_rowsValid = false;
};
