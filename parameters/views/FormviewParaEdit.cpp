/*
 * Shows every parameter of the drive's model in one tree, a node per group, and hides rows by a
 * text filter and a changed-only box placed above the grid. Fill builds the nodes and rows and
 * keeps the nodes in m_groupRows. ApplyFilter walks those nodes, asks IsRowShown for each row, and
 * hides a node whose rows are all hidden. The filter runs again whenever the text or the box
 * changes. With the box checked, it also runs after each stored poll, since new values can change
 * which rows differ.
 */
#include "FormviewParaEdit.h"

#include "CodeCompare.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "ModelData.h"
#include "ParaEditRules.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr int ID_REFRESH_ALL = 0x8037;
constexpr int ID_EXPAND_ALL = 0x8038;
constexpr int ID_COLLAPSE_ALL = 0x8039;

} // namespace

CFormviewParaEdit::CFormviewParaEdit(const CKSLanHandle* lan, QWidget* parent)
    : CParaGridView(lan, "CFormviewParaEdit", parent), m_filter(new QLineEdit(this)),
      m_changedOnly(new QCheckBox(this)) {
    SetLabelSuffix(" ");
    m_filter->setPlaceholderText(Text("IDS_CFormviewParaEdit_str4"));
    m_filter->setAccessibleName(m_filter->placeholderText());
    m_filter->setClearButtonEnabled(true);
    for (QAbstractButton* clear : m_filter->findChildren<QAbstractButton*>())
        clear->setAccessibleName("CFormviewParaEdit.clearFilter");
    m_changedOnly->setText(Text("IDS_CFormviewParaEdit_str5"));
    m_changedOnly->setAccessibleName(m_changedOnly->text());
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_filter, 1);
    bar->addWidget(m_changedOnly);
    // The bar goes above the grid in the vertical layout the base class created; the cast relies
    // on that layout's type.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, bar);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(m_changedOnly, &QCheckBox::toggled, this, [this] { ApplyFilter(); });
}

void CFormviewParaEdit::Fill() {
    m_groupRows.clear();
    const CModelData& model = *Machine()->ModelData();
    const int hidden = Machine()->HiddenGroup();
    for (const auto& [group, definition] : model.groups) {
        // Groups outside the machine range and the drive's hidden group get no node.
        if (group < 0 || group >= CModelData::kMachineGroups || group == hidden)
            continue;
        HTREEITEM node = List()->InsertItem(QString());
        // Without a check state or the checkable flag the node shows no box, and it is not in the
        // row map either.
        node->setData(QVariant(), Qt::CheckStateRole); // a group node has no selection
        node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
        List()->SetItemText(node, COL_CODE, QString::asprintf("P%.2d ", group));
        List()->SetItemText(node, COL_NAME, QString::fromStdString(definition.name));
        for (int position = 0; position < model.ParameterCount(group); ++position)
            AddRow(node, group, position);
        m_groupRows.push_back(node);
    }
    List()->expandAll();
    // Every fill ends with the filter, since freshly inserted rows are all visible.
    ApplyFilter();
}

bool CFormviewParaEdit::IsRowShown(HTREEITEM row) const {
    int group = -1;
    const tagParameter* p = ParameterOf(row, &group);
    // Group nodes and rows not in the map count as hidden here; a node's own visibility is decided
    // in ApplyFilter.
    if (p == nullptr)
        return false;
    const std::string label = List()->GetItemText(row, COL_CODE).toStdString();
    if (!CParaEditRules::MatchesFilter(m_filter->text().toStdString(), label, p->name))
        return false;
    if (!m_changedOnly->isChecked())
        return true;
    const CMachineDecoder& data = Machine()->Data();
    const uint16_t value = data.ParameterValue(group, p->nNumber);
    // A value never read and still at kUnknown has nothing to compare, so the changed-only box
    // hides it.
    if (!data.IsRead(group, p->nNumber) && value == CMachineDecoder::kUnknown)
        return false;
    // The rows the compare would list: a default that depends on the drive never differs.
    return p->defaultText != (Lan() ? Lan()->LoadIniString("IDS_TYPE_MACHINE") : "") &&
           CCodeCompare::Differs(*p, value);
}

void CFormviewParaEdit::ApplyFilter() {
    for (HTREEITEM node : m_groupRows) {
        bool any = false;
        for (int r = 0; r < node->rowCount(); ++r) {
            const bool shown = IsRowShown(node->child(r, 0));
            // Hiding a row lays the tree out again: only rows that change are touched.
            if (List()->isRowHidden(r, node->index()) == shown)
                List()->setRowHidden(r, node->index(), !shown);
            any |= shown;
        }
        // A node stays visible only while at least one of its rows is shown, so a group with no
        // matching row leaves the tree.
        if (List()->isRowHidden(node->row(), QModelIndex()) == any)
            List()->setRowHidden(node->row(), QModelIndex(), !any);
    }
}

void CFormviewParaEdit::AfterStored() {
    if (m_changedOnly->isChecked())
        ApplyFilter();
}

void CFormviewParaEdit::AddMenuEntries(QMenu& menu, HTREEITEM) {
    // Reads every group of the machine range, not only those shown, and is enabled only while the
    // drive is connected.
    QAction* refresh = menu.addAction(Text("IDS_RBT_MENU_REFRESH_ALL_Str"), [this] {
        for (int g = 0; g < CModelData::kMachineGroups; ++g)
            Machine()->ReadGroup(g);
    });
    refresh->setData(ID_REFRESH_ALL);
    refresh->setEnabled(Machine()->GetConnectState() == kMachineConnected);
    menu.addAction(Text("IDS_RBT_MENU_OPEN_Str"), [this] { List()->expandAll(); })
        ->setData(ID_EXPAND_ALL);
    menu.addAction(Text("IDS_RBT_MENU_CLOSE_Str"), [this] { List()->collapseAll(); })
        ->setData(ID_COLLAPSE_ALL);
    menu.addSeparator();
}
