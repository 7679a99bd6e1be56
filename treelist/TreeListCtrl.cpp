/*
 * Provides a tree with columns on top of a QTreeView and a QStandardItemModel, addressed through
 * HTREEITEM handles that point at a row's column-0 item. Cells of other columns are siblings in
 * the parent's row table and are created only when first needed, so any of them may be missing.
 * m_columnFormats runs parallel to the model's columns and gives each new cell its alignment.
 * Rows() keeps a depth-first list of all rows for the row-number methods, rebuilt once m_rowsValid
 * is false; every insert and delete calls RowsChanged.
 */
#include "TreeListCtrl.h"

#include "TreeListDelegate.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// Roles past Qt::UserRole keep the user value and the image index apart from Qt's own data.
constexpr int kUserValueRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

// The low byte is red, the next green, the third blue: 0x00FF8000 gives red 0x00, green 0x80, blue
// 0xFF.
QColor ToQColor(COLORREF c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Packs the channels back through MakeRgb; alpha is dropped.
COLORREF ToColorRef(const QColor& c) {
    return MakeRgb(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                   static_cast<uint8_t>(c.blue()));
}

// Any format other than right or center aligns left.
Qt::Alignment AlignmentOf(int format) {
    switch (format) {
    case TLCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TLCFMT_CENTER:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Every row whose children form a cell table of their own.
template <typename Fn> void ForEachSubTable(QStandardItem* parent, Fn fn) {
    // Recurses depth first over rows with children; the starting item itself is never handed to
    // fn, because its table is covered by the caller's own model call.
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem* row = parent->child(r, 0);
        if (row->hasChildren()) {
            fn(row);
            ForEachSubTable(row, fn);
        }
    }
}

// Pre-order, collapsed rows included: A with children A1 and A2, followed by B, gives A, A1, A2,
// B.
void AppendSubtree(QStandardItem* parent, std::vector<HTREEITEM>& rows) {
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem* child = parent->child(r, 0);
        rows.push_back(child);
        AppendSubtree(child, rows);
    }
}

} // namespace

CTreeListCtrl::CTreeListCtrl(QWidget* parent)
    : QTreeView(parent), m_model(new QStandardItemModel(this)),
      m_delegate(new CTreeListDelegate(this)) {
    // Lets queued connections and signal spies carry row handles.
    qRegisterMetaType<HTREEITEM>("HTREEITEM");
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Nothing starts an editor by itself; editing opens only through OpenEditor, whose
    // AllEditTriggers overrides this.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(true);
    connect(m_delegate, &CTreeListDelegate::edited, this,
            [this](const QModelIndex& index, const QString& text, int comboIndex) {
                // An edit in any column is reported with the row's column-0 handle plus the edited
                // column.
                HTREEITEM row = m_model->itemFromIndex(index.siblingAtColumn(0));
                emit itemEdited(row, index.column(), text, comboIndex);
            });
    connect(m_model, &QStandardItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&, const QList<int>& roles) {
                // Only check-state changes of column-0 items are reported, together with whether
                // the row is now checked.
                if (topLeft.column() == 0 && roles.contains(Qt::CheckStateRole))
                    emit itemCheckChanged(m_model->itemFromIndex(topLeft),
                                          topLeft.data(Qt::CheckStateRole) == Qt::Checked);
            });
}

CTreeListCtrl::~CTreeListCtrl() = default;

// Always succeeds: it reparents, places and shows the view, and applies the style.
bool CTreeListCtrl::Create(unsigned extendedStyle, const QRect& rect, QWidget* parent,
                           int controlId) {
    setParent(parent);
    setGeometry(rect);
    m_controlId = controlId;
    SetExtendedStyle(extendedStyle);
    show();
    return true;
}

// The checkbox bit is read only by NewRow, so rows created before a style change keep their
// earlier checkability.
void CTreeListCtrl::SetExtendedStyle(unsigned style) {
    m_style = style;
    m_delegate->SetGridLines(style & TLS_EX_GRIDLINES);
    setSelectionBehavior((style & TLS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                        : QAbstractItemView::SelectItems);
    viewport()->update();
}

int CTreeListCtrl::InsertColumn(int column, const QString& heading, int format, int width) {
    // Clamped into range: 7 with three columns becomes 3 and appends, while -1 becomes 0.
    column = std::clamp(column, 0, GetColumnCount());
    m_model->insertColumn(column);
    // Rows under a parent keep their own cell table, which must shift as well.
    ForEachSubTable(m_model->invisibleRootItem(), [column](QStandardItem* table) {
        if (table->columnCount() > column)
            table->insertColumns(column, 1);
    });
    // Formats must shift along with the columns, because NewCell indexes m_columnFormats by
    // column.
    m_columnFormats.insert(m_columnFormats.begin() + column, format);
    m_model->setHeaderData(column, Qt::Horizontal, heading);
    m_model->setHeaderData(column, Qt::Horizontal, QVariant(AlignmentOf(format)),
                           Qt::TextAlignmentRole);
    header()->resizeSection(column, width);
    return column;
}

bool CTreeListCtrl::DeleteColumn(int column) {
    if (!IsValidColumn(column))
        return false;
    m_columnFormats.erase(m_columnFormats.begin() + column);
    // Formats and sub-tables go first, then the root column, whose result is the answer.
    ForEachSubTable(m_model->invisibleRootItem(), [column](QStandardItem* table) {
        if (table->columnCount() > column)
            table->removeColumns(column, 1);
    });
    return m_model->removeColumn(column);
}

int CTreeListCtrl::GetColumnCount() const {
    return m_model->columnCount();
}

bool CTreeListCtrl::IsValidColumn(int column) const {
    return column >= 0 && column < GetColumnCount();
}

HTREEITEM CTreeListCtrl::NewRow(const QString& text, int image, quintptr userValue) {
    auto* item = new QStandardItem(text);
    item->setData(QVariant::fromValue(userValue), kUserValueRole);
    item->setEditable(true);
    // The checkbox style must be set before rows are added for them to get a check box.
    if (m_style & TLS_EX_CHECKBOXES) {
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
    }
    if (!m_columnFormats.empty())
        item->setTextAlignment(AlignmentOf(m_columnFormats[0]));
    // The item is not in a model yet; EnsureCell returns the item itself for column 0. With no
    // columns, the column check fails and no image is stored.
    SetItemImageEx(item, 0, image);
    return item;
}

QStandardItem* CTreeListCtrl::ParentOf(HTREEITEM item) const {
    // Top-level items have no parent item, so they, like a null handle, map to the invisible root.
    return item && item->parent() ? item->parent() : m_model->invisibleRootItem();
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, HTREEITEM parent,
                                    HTREEITEM after, quintptr userValue) {
    QStandardItem* owner = parent ? parent : m_model->invisibleRootItem();
    int row = owner->rowCount();
    // after is used only when it shares the parent; after at row 2 puts the new row at 3, and any
    // other after appends.
    if (after && ParentOf(after) == owner)
        row = after->row() + 1;
    HTREEITEM item = NewRow(text, image, userValue);
    owner->insertRow(row, QList<QStandardItem*>{item});
    RowsChanged();
    return item;
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, HTREEITEM parent,
                                    quintptr userValue, PFNTLCOMPARE compare, quintptr param) {
    QStandardItem* owner = parent ? parent : m_model->invisibleRootItem();
    int row = owner->rowCount();
    // Inserts before the first row that compares greater, so equal keys keep their order of
    // insertion; with no compare the row is appended.
    for (int r = 0; compare && r < owner->rowCount(); ++r) {
        if (compare(userValue, GetItemData(owner->child(r, 0)), param) < 0) {
            row = r;
            break;
        }
    }
    HTREEITEM item = NewRow(text, image, userValue);
    owner->insertRow(row, QList<QStandardItem*>{item});
    RowsChanged();
    return item;
}

HTREEITEM CTreeListCtrl::InsertRow(HTREEITEM parent, const QStringList& texts, bool checked,
                                   quintptr userValue) {
    QStandardItem* owner = parent ? parent : m_model->invisibleRootItem();
    // Missing texts give empty cells, and texts past the last column are ignored; unlike
    // InsertItem, every cell exists at once.
    HTREEITEM item = NewRow(texts.value(0), -1, userValue);
    if (item->isCheckable())
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    QList<QStandardItem*> cells{item};
    for (int c = 1; c < GetColumnCount(); ++c) {
        cells << NewCell(c);
        cells.back()->setText(texts.value(c));
    }
    owner->appendRow(cells);
    RowsChanged();
    return item;
}

bool CTreeListCtrl::DeleteItem(HTREEITEM item) {
    // Rejects null handles and items that are detached or belong to another model.
    if (!item || item->model() != m_model)
        return false;
    ParentOf(item)->removeRow(item->row());
    RowsChanged();
    return true;
}

void CTreeListCtrl::DeleteAllItems() {
    // Removing the top-level rows removes their children and cells with them.
    m_model->removeRows(0, m_model->rowCount());
    RowsChanged();
}

QStandardItem* CTreeListCtrl::CellAt(HTREEITEM item, int column) const {
    if (!item || !IsValidColumn(column))
        return nullptr;
    // Other columns live in the parent's table at the same row, and may be null when never
    // created.
    return column == 0 ? item : ParentOf(item)->child(item->row(), column);
}

QStandardItem* CTreeListCtrl::EnsureCell(HTREEITEM item, int column) {
    if (!item || !IsValidColumn(column))
        return nullptr;
    if (QStandardItem* cell = CellAt(item, column))
        return cell;
    QStandardItem* cell = NewCell(column);
    // The new cell joins the parent's table at the row's position, widening that sub-table if
    // needed.
    ParentOf(item)->setChild(item->row(), column, cell);
    return cell;
}

QStandardItem* CTreeListCtrl::NewCell(int column) const {
    // Cells are editable by default; storing the flag again costs a value per cell.
    auto* cell = new QStandardItem;
    // The column must be valid, since it indexes m_columnFormats.
    cell->setTextAlignment(AlignmentOf(m_columnFormats[static_cast<size_t>(column)]));
    return cell;
}

bool CTreeListCtrl::SetItemText(HTREEITEM item, int column, const QString& text) {
    QStandardItem* cell = EnsureCell(item, column);
    if (!cell)
        return false;
    cell->setText(text);
    return true;
}

QString CTreeListCtrl::GetItemText(HTREEITEM item, int column) const {
    const QStandardItem* cell = CellAt(item, column);
    return cell ? cell->text() : QString();
}

bool CTreeListCtrl::SetItem(HTREEITEM item, int column, const QString& text, int image) {
    // Short-circuits: the image is not set when the text fails.
    return SetItemText(item, column, text) && SetItemImageEx(item, column, image);
}

quintptr CTreeListCtrl::GetItemData(HTREEITEM item) const {
    return item ? item->data(kUserValueRole).value<quintptr>() : 0;
}

bool CTreeListCtrl::SetItemData(HTREEITEM item, quintptr value) {
    if (!item)
        return false;
    item->setData(QVariant::fromValue(value), kUserValueRole);
    return true;
}

HTREEITEM CTreeListCtrl::GetParentItem(HTREEITEM item) const {
    return item ? item->parent() : nullptr;
}

HTREEITEM CTreeListCtrl::GetChildItem(HTREEITEM item, int index) const {
    QStandardItem* owner = item ? item : m_model->invisibleRootItem();
    // A null item means the top level; an index out of range gives null.
    return index >= 0 && index < owner->rowCount() ? owner->child(index, 0) : nullptr;
}

int CTreeListCtrl::GetChildCount(HTREEITEM item) const {
    return (item ? item : m_model->invisibleRootItem())->rowCount();
}

bool CTreeListCtrl::SetItemState(HTREEITEM item, unsigned state, unsigned mask) {
    if (!item)
        return false;
    const QModelIndex index = item->index();
    if (mask & TLIS_SELECTED) {
        const auto flags =
            (state & TLIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
        // Rows extends the selection to the whole row, whatever the selection behaviour.
        selectionModel()->select(index, flags | QItemSelectionModel::Rows);
    }
    if (mask & TLIS_EXPANDED)
        setExpanded(index, state & TLIS_EXPANDED);
    // Any masked state other than checked unchecks the row; rows without a check box ignore this
    // part.
    if ((mask & TLIS_STATEIMAGEMASK) && item->isCheckable())
        item->setCheckState((state & TLIS_STATEIMAGEMASK) == TLIS_CHECKED ? Qt::Checked
                                                                          : Qt::Unchecked);
    return true;
}

unsigned CTreeListCtrl::GetItemState(HTREEITEM item, unsigned mask) const {
    if (!item)
        return 0;
    unsigned state = 0;
    if (selectionModel()->isSelected(item->index()))
        state |= TLIS_SELECTED;
    if (isExpanded(item->index()))
        state |= TLIS_EXPANDED;
    // Rows without a check box report neither the checked nor the unchecked bit.
    if (item->isCheckable())
        state |= item->checkState() == Qt::Checked ? TLIS_CHECKED : TLIS_UNCHECKED;
    return state & mask;
}

bool CTreeListCtrl::GetCheck(HTREEITEM item) const {
    return GetItemState(item, TLIS_STATEIMAGEMASK) == TLIS_CHECKED;
}

bool CTreeListCtrl::SetCheck(HTREEITEM item, bool checked) {
    // False for rows without a check box, so no state is changed for them.
    return item && item->isCheckable() &&
           SetItemState(item, checked ? TLIS_CHECKED : TLIS_UNCHECKED, TLIS_STATEIMAGEMASK);
}

void CTreeListCtrl::SetImageList(const std::vector<QIcon>& images) {
    // Icons already shown keep their image; only later SetItemImageEx calls read the new list.
    m_images = images;
}

int CTreeListCtrl::GetItemImageEx(HTREEITEM item, int column) const {
    const QStandardItem* cell = CellAt(item, column);
    return cell && cell->data(kImageRole).isValid() ? cell->data(kImageRole).toInt() : -1;
}

bool CTreeListCtrl::SetItemImageEx(HTREEITEM item, int column, int image) {
    QStandardItem* cell = EnsureCell(item, column);
    if (!cell)
        return false;
    // The index is stored even when it is out of range; the icon is then cleared, but
    // GetItemImageEx still returns the stored index.
    cell->setData(image, kImageRole);
    const bool known = image >= 0 && static_cast<size_t>(image) < m_images.size();
    cell->setIcon(known ? m_images[static_cast<size_t>(image)] : QIcon());
    return true;
}

void CTreeListCtrl::ApplyColor(HTREEITEM item, int column, int role, COLORREF color) {
    // A negative column means every column, creating any missing cells.
    const int first = column < 0 ? 0 : column;
    const int last = column < 0 ? GetColumnCount() - 1 : column;
    for (int c = first; c <= last; ++c)
        if (QStandardItem* cell = EnsureCell(item, c))
            cell->setData(QBrush(ToQColor(color)), role);
}

COLORREF CTreeListCtrl::ReadColor(HTREEITEM item, int column, int role, COLORREF fallback) const {
    const QStandardItem* cell = CellAt(item, column);
    const QVariant brush = cell ? cell->data(role) : QVariant();
    // The fallback applies when the cell is missing or has no brush in this role.
    return brush.isValid() ? ToColorRef(brush.value<QBrush>().color()) : fallback;
}

bool CTreeListCtrl::SetItemColor(HTREEITEM item, int column, COLORREF text) {
    // Any negative column passes and colours the whole row.
    if (!item || (column >= 0 && !IsValidColumn(column)))
        return false;
    ApplyColor(item, column, Qt::ForegroundRole, text);
    return true;
}

bool CTreeListCtrl::SetItemBkColor(HTREEITEM item, int column, COLORREF background) {
    if (!item || (column >= 0 && !IsValidColumn(column)))
        return false;
    ApplyColor(item, column, Qt::BackgroundRole, background);
    return true;
}

COLORREF CTreeListCtrl::GetItemColor(HTREEITEM item, int column) const {
    return ReadColor(item, column, Qt::ForegroundRole, ToColorRef(palette().color(QPalette::Text)));
}

COLORREF CTreeListCtrl::GetItemBkColor(HTREEITEM item, int column) const {
    return ReadColor(item, column, Qt::BackgroundRole, ToColorRef(palette().color(QPalette::Base)));
}

const std::vector<HTREEITEM>& CTreeListCtrl::Rows() const {
    // Built lazily on first use after a change, so repeated row-number calls reuse one walk of the
    // tree.
    if (!m_rowsValid) {
        m_rows.clear();
        AppendSubtree(m_model->invisibleRootItem(), m_rows);
        m_rowsValid = true;
    }
    return m_rows;
}

HTREEITEM CTreeListCtrl::FindItem(HTREEITEM start, const QString& text, int column) const {
    const auto& rows = Rows();
    size_t from = 0;
    // The search includes start itself, and a start not in the tree finds nothing; both steps are
    // linear in the row count.
    if (start) {
        const int row = GetRowOfItem(start);
        if (row < 0)
            return nullptr;
        from = static_cast<size_t>(row);
    }
    for (size_t r = from; r < rows.size(); ++r)
        if (GetItemText(rows[r], column) == text)
            return rows[r];
    return nullptr;
}

int CTreeListCtrl::GetItemCount() const {
    return static_cast<int>(Rows().size());
}

HTREEITEM CTreeListCtrl::GetItemOfRow(int row) const {
    const auto& rows = Rows();
    return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)]
                                                              : nullptr;
}

int CTreeListCtrl::GetRowOfItem(HTREEITEM item) const {
    const auto& rows = Rows();
    const auto it = std::find(rows.begin(), rows.end(), item);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

bool CTreeListCtrl::ListSetItem(int row, int column, const QString& text) {
    return SetItemText(GetItemOfRow(row), column, text);
}

bool CTreeListCtrl::ListSetColor(int row, COLORREF text, COLORREF background) {
    HTREEITEM item = GetItemOfRow(row);
    // The background is not applied when the text colour fails, for instance for a row number out
    // of range.
    return SetItemColor(item, -1, text) && SetItemBkColor(item, -1, background);
}

bool CTreeListCtrl::ListDeleteItem(int row) {
    return DeleteItem(GetItemOfRow(row));
}

HTREEITEM CTreeListCtrl::GetFocusItem() const {
    const QModelIndex index = currentIndex();
    // Focus on any cell reports that row's column-0 handle.
    return index.isValid() ? m_model->itemFromIndex(index.siblingAtColumn(0)) : nullptr;
}

bool CTreeListCtrl::SetFocusItem(HTREEITEM item) {
    if (!item)
        return false;
    setCurrentIndex(item->index());
    return true;
}

bool CTreeListCtrl::EnsureVisible(HTREEITEM item) {
    if (!item)
        return false;
    // Expands every ancestor, so the row is reachable before scrolling to it.
    for (QStandardItem* p = item->parent(); p; p = p->parent())
        expand(p->index());
    scrollTo(item->index());
    return true;
}

QPixmap CTreeListCtrl::CreateDragImage(HTREEITEM item) {
    if (!item)
        return {};
    QRect rect = visualRect(item->index());
    // The image covers the union of the row's cells in all columns.
    for (int c = 1; c < GetColumnCount(); ++c)
        rect = rect.united(visualRect(item->index().siblingAtColumn(c)));
    return viewport()->grab(rect);
}

bool CTreeListCtrl::OpenEditor(HTREEITEM item, int column) {
    // EnsureCell gives the editor a cell even when the column was never filled.
    QStandardItem* cell = EnsureCell(item, column);
    if (!cell)
        return false;
    EnsureVisible(item);
    const QModelIndex index = cell->index();
    setCurrentIndex(index);
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

bool CTreeListCtrl::EditItemText(HTREEITEM item, int column) {
    // The text edit hands the delegate an empty option list, where EditItemCombo hands it its
    // options.
    m_delegate->PrepareEditor({}, 0);
    return OpenEditor(item, column);
}

bool CTreeListCtrl::EditItemCombo(HTREEITEM item, int column, const QStringList& options,
                                  int current) {
    // An empty list is rejected first, since the clamp below would otherwise get an upper bound of
    // -1.
    if (options.isEmpty())
        return false;
    // The current choice is clamped: 5 with three options becomes 2, and -1 becomes 0.
    m_delegate->PrepareEditor(options, std::clamp(current, 0, int(options.size()) - 1));
    return OpenEditor(item, column);
}
