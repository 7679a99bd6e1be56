/*
 * Dialog that lets the user choose which records of a parameter file a download writes. Fill
 * builds one tree node per group and one checkable row per record, storing the record index as
 * each row's item data and kGroupRow on group nodes. It also marks rows whose file value differs
 * from a value already read from a connected drive. Check changes flow through OnCheck, which
 * keeps group boxes and rows in step under the m_syncing guard, while the context menu and the
 * differing-only box tick rows in bulk. Records reads the ticks back into a copy of the records.
 */
#include "DownloadDlg.h"

#include "Machine.h"
#include "MachineDefine.h"
#include "ModelData.h"
#include "ModelRegistry.h"
#include "ParameterCsv.h"
#include "ValueText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace {

// Item data of group nodes, kept apart from the record indexes that rows carry, so a group node is
// told apart from any row.
constexpr quintptr kGroupRow = ~quintptr(0);
// Light background for rows whose drive value differs from the file's.
constexpr COLORREF kDifferingBackground = MakeRgb(255, 236, 200);

} // namespace

CDownloadDlg::CDownloadDlg(const CMachine& machine, std::vector<tagParameterRecord> records,
                           CKSLanHandle* lanHandle, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_records(std::move(records)),
      m_differs(m_records.size(), false), m_list(new CTreeListCtrl(this)),
      m_onlyDiffering(new QCheckBox(this)) {
    SetLanHandlePoint(lanHandle);
    auto* prompt = new QLabel(this);
    AddControl(prompt, kPromptLabel);

    m_list->SetExtendedStyle(TLS_EX_CHECKBOXES | TLS_EX_GRIDLINES | TLS_EX_FULLROWSELECT);
    m_list->setAccessibleName(Text("IDD428_Title"));
    const int widths[] = {70, 80, 220, 200, 200};
    // Columns 0 to 3 take texts str1 to str4; the drive column takes str6, since str5 is the group
    // caption format used in Fill.
    for (int c = 0; c < 4; ++c)
        m_list->InsertColumn(c, Text("IDS_CDownloadDlg_str" + std::to_string(c + 1)), TLCFMT_LEFT,
                             widths[c]);
    m_list->InsertColumn(kColumnDrive, Text("IDS_CDownloadDlg_str6"), TLCFMT_LEFT,
                         widths[kColumnDrive]);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowMenu(at); });
    // Filled before the check signal is connected, so the checks set while filling do not run
    // OnCheck.
    Fill(machine);
    connect(m_list, &CTreeListCtrl::itemCheckChanged, this,
            [this](HTREEITEM item, bool checked) { OnCheck(item, checked); });

    m_onlyDiffering->setText(Text("IDS_CDownloadDlg_str7"));
    m_onlyDiffering->setAccessibleName(m_onlyDiffering->text());
    // The box is usable only when Fill found at least one differing row, which needs a connected
    // drive.
    m_onlyDiffering->setEnabled(DifferingCount() > 0);
    connect(m_onlyDiffering, &QCheckBox::toggled, this,
            [this](bool only) { TickOnlyDiffering(only); });

    auto* ok = new QPushButton(this);
    auto* cancel = new QPushButton(this);
    AddControl(ok, kOkButton);
    AddControl(cancel, kCancelButton);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_onlyDiffering);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(860, 560);
}

void CDownloadDlg::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    CDialogBase::showEvent(event);
}

void CDownloadDlg::Fill(const CMachine& machine) {
    const auto model = CModelRegistry::Instance().Find(machine.ModelName(), "");
    if (!model)
        return;
    // Drive values are shown only when the drive is connected and the parameter has been read;
    // otherwise the drive column stays blank and the row counts as not differing.
    const bool known = machine.GetConnectState() == kMachineConnected;
    const int hidden = machine.HiddenGroup();
    const QString groupFormat = Text("IDS_CDownloadDlg_str5");
    std::map<int, HTREEITEM> groups;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const tagParameterRecord& r = m_records[i];
        const tagParameter* p = model->Parameter(r.nGroup, r.nPosition);
        // Records with no parameter in the model, or in the hidden group, get no row, and Records
        // later leaves their choice as it was in the file.
        if (p == nullptr || r.nGroup == hidden)
            continue;
        // The map entry starts null, so a group node is created at the group's first shown record;
        // records in groups 3, 3, 5 make two nodes.
        HTREEITEM& group = groups[r.nGroup];
        if (group == nullptr) {
            // Group nodes carry kGroupRow as item data and show the group number through the
            // format, with the model's group name beside it.
            group = m_list->InsertItem(QString(), -1, nullptr, nullptr, kGroupRow);
            m_list->SetItemText(group, kColumnCode,
                                QString::asprintf(groupFormat.toUtf8().constData(), r.nGroup));
            m_list->SetItemText(group, kColumnName,
                                QString::fromStdString(model->groups.at(r.nGroup).name));
        }
        // The row is placed under its group and tagged with record index i, so Records and
        // TickOnlyDiffering find its record.
        HTREEITEM row = m_list->InsertItem(QString(), -1, group, nullptr, i);
        m_list->SetItemText(row, kColumnCode,
                            QString::fromStdString(CValueText::CodeLabel(r.nGroup, p->nNumber,
                                                                         machine.HexNumbering())));
        m_list->SetItemText(row, kColumnName, QString::fromStdString(p->name));
        m_list->SetItemText(row, kColumnValue,
                            QString::fromStdString(CParameterCsv::ValueText(
                                machine, r.nGroup, r.nPosition, r.wValue)));
        if (known && machine.Data().IsRead(r.nGroup, p->nNumber)) {
            const uint16_t drive = machine.Data().ParameterValue(r.nGroup, p->nNumber);
            m_list->SetItemText(row, kColumnDrive,
                                QString::fromStdString(CParameterCsv::ValueText(
                                    machine, r.nGroup, r.nPosition, drive)));
            // A file value of 100 against a drive value of 120 marks the row differing and colours
            // it, while equal values leave it plain.
            m_differs[i] = drive != r.wValue;
            if (m_differs[i])
                m_list->SetItemBkColor(row, -1, kDifferingBackground);
        }
        // The initial tick comes from the file's own choice.
        m_list->SetCheck(row, r.bChosen);
    }
    for (const auto& [number, group] : groups) {
        (void)number;
        // Each group is expanded, and its box is ticked only when every row under it is ticked.
        m_list->SetItemState(group, TLIS_EXPANDED, TLIS_EXPANDED);
        ShowGroupCheck(group);
    }
}

std::vector<tagParameterRecord> CDownloadDlg::Records() const {
    std::vector<tagParameterRecord> records = m_records;
    for (int g = 0; g < m_list->GetChildCount(nullptr); ++g) {
        HTREEITEM group = m_list->GetChildItem(nullptr, g);
        for (int c = 0; c < m_list->GetChildCount(group); ++c) {
            HTREEITEM row = m_list->GetChildItem(group, c);
            // Rows map back to records through their item data; group nodes themselves are never
            // read here, only their children.
            records[m_list->GetItemData(row)].bChosen = m_list->GetCheck(row);
        }
    }
    return records;
}

void CDownloadDlg::ShowGroupCheck(HTREEITEM group) {
    bool all = true;
    // A group with no rows counts as all ticked.
    for (int c = 0; c < m_list->GetChildCount(group); ++c)
        all = all && m_list->GetCheck(m_list->GetChildItem(group, c));
    m_list->SetCheck(group, all);
}

void CDownloadDlg::OnCheck(HTREEITEM item, bool checked) {
    // A group's box ticks or clears the group; it shows whether all its rows are ticked.
    if (m_syncing)
        return;
    m_syncing = true;
    // A group's box ticks or clears all its rows, while a row's box only recomputes its parent's
    // box.
    if (m_list->GetItemData(item) == kGroupRow)
        TickGroup(item, checked);
    else
        ShowGroupCheck(m_list->GetParentItem(item));
    m_syncing = false;
}

int CDownloadDlg::DifferingCount() const {
    return static_cast<int>(std::count(m_differs.begin(), m_differs.end(), true));
}

void CDownloadDlg::TickGroup(HTREEITEM group, bool ticked) {
    // The caller's guard state is restored afterwards, so when called from OnCheck the guard stays
    // on until OnCheck clears it.
    const bool syncing = m_syncing;
    m_syncing = true;
    for (int c = 0; c < m_list->GetChildCount(group); ++c)
        m_list->SetCheck(m_list->GetChildItem(group, c), ticked);
    // The group box is set last to the same state, since every row under it now matches.
    m_list->SetCheck(group, ticked);
    m_syncing = syncing;
}

void CDownloadDlg::ApplyMenu(enMenu command) {
    // Only the two select commands tick; the two clear commands untick.
    const bool ticked = command == MenuSelectGroup || command == MenuSelectAll;
    if (command == MenuSelectAll || command == MenuClearAll) {
        for (int g = 0; g < m_list->GetChildCount(nullptr); ++g)
            TickGroup(m_list->GetChildItem(nullptr, g), ticked);
        return;
    }
    // Group commands act on the focused item's group, which is the item itself if it is a group
    // node and otherwise its parent; nothing happens without focus.
    HTREEITEM focus = m_list->GetFocusItem();
    if (focus == nullptr)
        return;
    TickGroup(m_list->GetItemData(focus) == kGroupRow ? focus : m_list->GetParentItem(focus),
              ticked);
}

void CDownloadDlg::TickOnlyDiffering(bool only) {
    for (int g = 0; g < m_list->GetChildCount(nullptr); ++g) {
        HTREEITEM group = m_list->GetChildItem(nullptr, g);
        for (int c = 0; c < m_list->GetChildCount(group); ++c) {
            HTREEITEM row = m_list->GetChildItem(group, c);
            const size_t i = m_list->GetItemData(row);
            // Ticking the box ticks exactly the differing rows; clearing it restores each row's
            // choice from the file, not any tick made meanwhile.
            m_list->SetCheck(row, only ? m_differs[i] : m_records[i].bChosen);
        }
    }
}

void CDownloadDlg::ShowMenu(const QPoint& at) {
    QMenu menu(this);
    const std::pair<enMenu, const char*> entries[] = {
        {MenuSelectGroup, "IDS_RBT_MENU_SELECT_GROUP_Str"},
        {MenuClearGroup, "IDS_RBT_MENU_CLEAR_GROUP_Str"},
        {MenuSelectAll, "IDS_RBT_MENU_SELECT_ALL_Str"},
        {MenuClearAll, "IDS_RBT_MENU_CLEAR_ALL_Str"}};
    for (const auto& [command, key] : entries)
        menu.addAction(Text(key), this, [this, c = command] { ApplyMenu(c); });
    // The request point comes in viewport coordinates and is mapped to global ones for the popup.
    menu.exec(m_list->viewport()->mapToGlobal(at));
}
