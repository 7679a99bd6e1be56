/*
 * Provides the grid shared by the parameter views: a row per parameter with code, name, value,
 * limits, default and unit, plus a selection box. Subclasses add rows with AddRow from Fill, which
 * Refill calls after clearing the grid and its maps. m_rows maps a row to its group, position and
 * number, and m_rowBySlot maps a slot back to the row. Edits go through Accept or EditBits to
 * Write, which sends the value, records history and keeps it pending until a poll confirms it or a
 * notice refuses it. Results reach every view of the same drive through the hub's signals.
 */
#include "ParaGridView.h"

#include "DialogBase.h"
#include "DlgHex.h"
#include "DlgSetPassWord.h"
#include "KSLanHandle.h"
#include "LocalClock.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "ModelData.h"
#include "ParaEditRules.h"
#include "ParaViewHub.h"
#include "PollPlan.h"
#include "ResultTexts.h"
#include "ValueText.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// A parameter whose nAttribute equals this cannot be edited, either by click or through the bits
// dialog.
constexpr int kAttributeNotEdited = 2;
// Scales the group in the code compared with the drive's PasswordCode: group 2, number 7 gives
// 519.
constexpr int kPasswordGroupFactor = 256;
constexpr int ID_REFRESH_GROUP = 0x8036;
constexpr int ID_SELECT_GROUP = 0x804E;
constexpr int ID_CLEAR_ALL = 0x8050;
constexpr int ID_EDIT_BITS = 0x804A;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Local time as zero-padded year-month-day hours:minutes:seconds, for history records.
std::string TimeStamp() {
    const tagLocalTime t = CLocalClock::Now();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.nYear, t.nMonth, t.nDay,
                  t.nHour, t.nMinute, t.nSecond);
    return text;
}

} // namespace

CParaGridView::CParaGridView(const CKSLanHandle* lan, const QString& name, QWidget* parent)
    : QWidget(parent), m_lan(lan), m_list(new CTreeListCtrl(this)) {
    setAccessibleName(name);
    setObjectName(name);
    m_list->setAccessibleName(name + ".grid");
    m_list->header()->setAccessibleName(name + ".columns");
    m_list->SetExtendedStyle(TLS_EX_CHECKBOXES | TLS_EX_GRIDLINES | TLS_EX_FULLROWSELECT);
    // Exactly COL_COUNT entries in column order; without a language handle the key itself becomes
    // the header.
    const struct {
        const char* key;
        int width;
    } columns[COL_COUNT] = {
        {"IDS_CDownloadDlg_str1", 56},         {"IDS_CDownloadDlg_str2", 72},
        {"IDS_CDownloadDlg_str3", 230},        {"IDS_CFormViewMould_str1", 220},
        {"IDS_CFormviewModifyPara_str4", 80},  {"IDS_CFormviewModifyPara_str5", 80},
        {"IDS_CFormviewModifyPara_str6", 120}, {"IDS_CFormViewMould_str2", 60},
    };
    for (int c = 0; c < COL_COUNT; ++c)
        m_list->InsertColumn(c, Text(columns[c].key), TLCFMT_LEFT, columns[c].width);
    // The custom policy sends right clicks to OnContextMenu with a viewport position.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);

    connect(m_list, &QTreeView::clicked, this, &CParaGridView::OnClicked);
    connect(m_list, &CTreeListCtrl::itemEdited, this, &CParaGridView::OnEdited);
    connect(m_list, &CTreeListCtrl::itemCheckChanged, this, &CParaGridView::OnCheck);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CParaGridView::OnContextMenu);
    CParaViewHub& hub = CParaViewHub::Instance();
    // Hub signals carry every drive's events; each handler acts only for this view's drive, so all
    // views of one drive stay in step.
    connect(&hub, &CParaViewHub::valueWritten, this, [this](CMachine* machine, int g, int n) {
        if (machine == m_machine)
            OnWritten(g, n);
    });
    connect(&hub, &CParaViewHub::valueRefused, this,
            [this](CMachine* machine, int g, int n, const QString& reason) {
                if (machine == m_machine)
                    OnRefused(g, n, reason);
            });
    connect(&hub, &CParaViewHub::selectionChanged, this,
            [this](CMachine* machine, int g, int n, bool selected) {
                if (machine == m_machine)
                    OnSelectionChanged(g, n, selected);
            });
}

CParaGridView::~CParaGridView() {
    // The list goes with the widget's children, after this part of the object.
    disconnect(m_list, nullptr, this, nullptr);
}

QString CParaGridView::Text(const char* key) const {
    return m_lan ? Q(m_lan->LoadIniString(key)) : QString(key);
}

void CParaGridView::SetMachine(CMachine* machine) {
    m_machine = machine;
    Refill();
}

void CParaGridView::Refill() {
    // One repaint for the whole fill, not one per cell.
    m_list->setUpdatesEnabled(false);
    // While m_filling is set, OnCheck ignores the boxes set as rows are inserted, so a fill never
    // changes the drive's selection.
    m_filling = true;
    m_list->DeleteAllItems();
    m_rows.clear();
    m_rowBySlot.clear();
    // Pending writes go too, so a confirmation or refusal arriving after the refill finds no entry
    // and changes nothing.
    m_pendingWrites.clear();
    if (m_machine && m_machine->ModelData())
        Fill();
    m_filling = false;
    m_list->setUpdatesEnabled(true);
}

// Registers OnMachineMessage for both messages, with this view as the owner.
void CParaGridView::Route(const ParaMessageRoute& route) {
    const auto handler = [this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        OnMachineMessage(message, wParam, lParam);
    };
    for (uint32_t message : {WM_MACHINE_POLL_STORED, WM_MACHINE_NOTICE})
        route(message, this, handler);
}

void CParaGridView::OnMachineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // wParam carries the sending machine object; messages from other drives, or those arriving
    // with no drive set, are dropped.
    if (m_machine == nullptr || wParam != reinterpret_cast<uintptr_t>(m_machine))
        return;
    if (message == WM_MACHINE_POLL_STORED)
        OnStored(static_cast<uint32_t>(lParam) & 0xFFFF, static_cast<uint32_t>(lParam) >> 16);
    else if (message == WM_MACHINE_NOTICE)
        OnNotice(lParam);
}

HTREEITEM CParaGridView::RowOf(int group, int number) const {
    // The slot key is group times kSlotsPerGroup plus number, the same key AddRow and RemoveRow
    // use.
    const auto it = m_rowBySlot.find(group * CMachineDecoder::kSlotsPerGroup + number);
    return it == m_rowBySlot.end() ? nullptr : it->second;
}

std::string CParaGridView::Label(int group, int number) const {
    // Hex numbering applies only with a drive set; the suffix a subclass sets is appended to every
    // label.
    return CValueText::CodeLabel(group, number, m_machine && m_machine->HexNumbering()) +
           m_labelSuffix;
}

HTREEITEM CParaGridView::AddRow(HTREEITEM parent, int group, int position) {
    const tagParameter* p = m_machine->ModelData()->Parameter(group, position);
    // A number outside 0..kSlotsPerGroup-1 would share its slot key with a parameter of another
    // group, so such a parameter gets no row.
    if (p == nullptr || p->nNumber < 0 || p->nNumber >= CMachineDecoder::kSlotsPerGroup)
        return nullptr;
    QStringList texts(COL_COUNT);
    texts[COL_CODE] = Q(Label(group, p->nNumber));
    texts[COL_NAME] = Q(p->name);
    texts[COL_VALUE] = ValueText(*p, group);
    texts[COL_MINIMUM] = Q(CParaEditRules::LimitText(*p, p->minimumText));
    texts[COL_MAXIMUM] = Q(CParaEditRules::LimitText(*p, p->maximumText));
    texts[COL_DEFAULT] = Q(CParaEditRules::LimitText(*p, p->defaultText));
    texts[COL_UNIT] = Q(p->shortText);
    // The whole row in one model change: cell by cell, a large grid fills many times slower.
    HTREEITEM row = m_list->InsertRow(parent, texts, m_machine->IsSelected(group, p->nNumber));
    // Both maps change together here, in RemoveRow and in Refill.
    m_rows[row] = {group, position, p->nNumber};
    m_rowBySlot[group * CMachineDecoder::kSlotsPerGroup + p->nNumber] = row;
    return row;
}

void CParaGridView::RemoveRow(HTREEITEM row) {
    const auto it = m_rows.find(row);
    if (it == m_rows.end())
        return;
    m_rowBySlot.erase(it->second.group * CMachineDecoder::kSlotsPerGroup + it->second.number);
    m_rows.erase(it);
    m_list->DeleteItem(row);
}

const tagParameter* CParaGridView::ParameterOf(HTREEITEM row, int* group) const {
    const auto it = m_rows.find(row);
    if (it == m_rows.end() || m_machine == nullptr || !m_machine->ModelData())
        return nullptr;
    if (group)
        *group = it->second.group;
    // The parameter is looked up again from the stored position on each call, so it always comes
    // from the current model data.
    return m_machine->ModelData()->Parameter(it->second.group, it->second.position);
}

QString CParaGridView::ValueText(const tagParameter& parameter, int group) const {
    const CMachineDecoder& data = m_machine->Data();
    const uint16_t value = data.ParameterValue(group, parameter.nNumber);
    // A value counts as known once read, or when it differs from kUnknown. An unknown value passes
    // nullopt and no drive text to the edit rules.
    const bool known = data.IsRead(group, parameter.nNumber) || value != CMachineDecoder::kUnknown;
    const std::string machineText =
        known ? m_machine->ParameterText(group, parameter.nNumber, value) : std::string();
    return Q(CParaEditRules::ValueText(
        parameter, known ? std::optional(value) : std::nullopt, machineText,
        m_lan ? m_lan->LoadIniString("IDS_CKELMStudioApp_str2") : ""));
}

void CParaGridView::ShowValue(HTREEITEM row, const tagParameter& parameter, int group) {
    m_list->SetItemText(row, COL_VALUE, ValueText(parameter, group));
}

void CParaGridView::OnClicked(const QModelIndex& index) {
    if (index.column() != COL_VALUE)
        return;
    auto* model = static_cast<QStandardItemModel*>(m_list->model());
    // A click on any value cell starts editing on the row's first-column item, which is the row
    // handle.
    BeginEdit(model->itemFromIndex(index.siblingAtColumn(0)));
}

bool CParaGridView::BeginEdit(HTREEITEM row) {
    int group = -1;
    const tagParameter* p = ParameterOf(row, &group);
    if (p == nullptr || p->nAttribute == kAttributeNotEdited)
        return false;
    // The password parameter opens the password dialog instead of an editor, whatever its display
    // type.
    if (group * kPasswordGroupFactor + p->nNumber == m_machine->PasswordCode()) {
        CDlgSetPassWord dialog(m_machine, this);
        dialog.SetLanHandlePoint(const_cast<CKSLanHandle*>(m_lan));
        dialog.exec();
        return true;
    }
    switch (p->nDisplayType) {
    case kDisplayOptions: {
        QStringList options;
        const QString shown = m_list->GetItemText(row, COL_VALUE);
        // The combo starts on the option whose text matches the shown value, or on the first
        // option when none does.
        int current = 0;
        for (const tagOption& option : p->options) {
            if (Q(option.text) == shown)
                current = int(options.size());
            options << Q(option.text);
        }
        return m_list->EditItemCombo(row, COL_VALUE, options, current);
    }
    case kDisplayDecimal:
        return m_list->EditItemText(row, COL_VALUE);
    case kDisplayHex:
        // Hex values are edited through EditBits' dialog rather than in place.
        return EditBits(row);
    default:
        return false;
    }
}

bool CParaGridView::EditBits(HTREEITEM row) {
    int group = -1;
    const tagParameter* p = ParameterOf(row, &group);
    if (p == nullptr || p->nAttribute == kAttributeNotEdited || p->nDisplayType == kDisplayOptions)
        return false;
    // For a value never read, old is whatever the data holds; that is why an unread value is
    // written even when it comes back unchanged.
    const uint16_t old = m_machine->Data().ParameterValue(group, p->nNumber);
    CDlgHex dialog(this);
    dialog.SetLanHandlePoint(const_cast<CKSLanHandle*>(m_lan));
    dialog.SetParameter(m_machine->ModelData(), group * 65536 + p->nNumber);
    dialog.SetValue(old);
    // A cancelled dialog still returns true: the edit was handled and nothing is written.
    if (dialog.exec() != QDialog::Accepted)
        return true;
    // Only a changed value is written, as for a typed text.
    if (dialog.GetValue() != old || !m_machine->Data().IsRead(group, p->nNumber))
        Write(row, *p, dialog.GetValue());
    return true;
}

void CParaGridView::OnEdited(HTREEITEM row, int column, const QString& text, int) {
    // An editor of a row that has gone since (the grid was refilled) is ignored.
    if (column == COL_VALUE && m_rows.count(row))
        Accept(row, text.toStdString());
}

void CParaGridView::Accept(HTREEITEM row, const std::string& text) {
    int group = -1;
    const tagParameter* p = ParameterOf(row, &group);
    if (p == nullptr)
        return;
    const CMachineDecoder& data = m_machine->Data();
    // Gives the edit rules other parameters' values by code (group times 65536 plus number), and
    // nullopt for a value not read yet.
    const auto valueOf = [&data](int32_t code) -> std::optional<uint16_t> {
        const int g = code / 65536;
        const int n = code % 65536;
        if (!data.IsRead(g, n))
            return std::nullopt;
        return data.ParameterValue(g, n);
    };
    const std::string shown = m_list->GetItemText(row, COL_VALUE).toStdString();
    // Only a WRITE outcome reaches the drive; UNCHANGED returns silently, and the two errors show
    // a message box.
    const tagParaEdit edit = CParaEditRules::Accept(*p, text, shown, valueOf);
    switch (edit.outcome) {
    case tagParaEdit::UNCHANGED:
        return;
    case tagParaEdit::NOT_A_NUMBER:
        Message(Text("IDS_CFormViewMould_str3"));
        return;
    case tagParaEdit::OUT_OF_LIMITS:
        Message(
            Text("IDS_CFormViewMould_str4")
                .arg(m_list->GetItemText(row, COL_MINIMUM), m_list->GetItemText(row, COL_MAXIMUM)));
        return;
    case tagParaEdit::WRITE:
        Write(row, *p, edit.value);
        return;
    }
}

void CParaGridView::Write(HTREEITEM row, const tagParameter& parameter, uint16_t value) {
    // at() throws for a row missing from the map; both callers pass a row ParameterOf has just
    // found there.
    const int group = m_rows.at(row).group;
    const int number = parameter.nNumber;
    const std::string oldText = m_list->GetItemText(row, COL_VALUE).toStdString();
    // The register is taken first, because it is the key under which the pending write waits for
    // confirmation.
    const int32_t reg = m_machine->CodeRegister(group, number);
    // A lost drive's failed writes are not reported, so none is sent until it answers.
    if (m_machine->GetConnectState() == kMachineLost ||
        !m_machine->WriteCode(group, number, value)) {
        // Nothing went to the drive: no history, and the row says why.
        CParaViewHub::Instance().valueRefused(m_machine, group, number,
                                              Text("IDS_CFormViewMould_str5"));
        return;
    }
    const std::string newText =
        CParaEditRules::ValueText(parameter, value, m_machine->ParameterText(group, number, value),
                                  m_lan ? m_lan->LoadIniString("IDS_CKELMStudioApp_str2") : "");
    // Keyed by register, a later write to the same register replaces the earlier pending one.
    m_pendingWrites[static_cast<uint32_t>(reg)] = {group, number, value, Q(newText)};
    m_machine->AddModifyRecord(
        CParaEditRules::HistoryRecord(parameter, group, TimeStamp(), oldText, newText));
    CParaViewHub& hub = CParaViewHub::Instance();
    // The signals reach every view of the drive, this one included; OnWritten then repaints the
    // value and marks the row.
    hub.valueWritten(m_machine, group, number);
    hub.historyAdded(m_machine);
}

void CParaGridView::OnWritten(int group, int number) {
    HTREEITEM row = RowOf(group, number);
    const tagParameter* p = ParameterOf(row);
    if (p == nullptr)
        return;
    ShowValue(row, *p, group);
    // Column -1 here and COL_VALUE in OnRefused: OnStored reads the colour of COL_CODE to tell the
    // two marks apart.
    m_list->SetItemBkColor(row, -1, kChangedColor);
    // An empty tip removes a reason left by an earlier refusal.
    SetTip(row, QString());
}

void CParaGridView::OnRefused(int group, int number, const QString& reason) {
    HTREEITEM row = RowOf(group, number);
    const tagParameter* p = ParameterOf(row);
    if (p == nullptr)
        return;
    ShowValue(row, *p, group); // the machine object put the old value back
    m_list->SetItemBkColor(row, COL_VALUE, kRefusedColor);
    SetTip(row, reason);
}

QStandardItem* CParaGridView::Cell(HTREEITEM row, int column) const {
    // A top-level row has no parent item, so its cells are taken from the model's invisible root.
    QStandardItem* parent = row->parent();
    if (parent == nullptr)
        parent = static_cast<QStandardItemModel*>(m_list->model())->invisibleRootItem();
    return parent->child(row->row(), column);
}

void CParaGridView::SetTip(HTREEITEM row, const QString& tip) {
    if (QStandardItem* cell = Cell(row, COL_VALUE))
        cell->setToolTip(tip);
}

void CParaGridView::OnStored(uint32_t first, uint32_t count) {
    const uint32_t groups = m_machine->GroupsOfRange(first, count);
    // A range that touches none of the groups with rows here is skipped; a subclass can narrow
    // ShownGroups to its own group.
    if ((groups & ShownGroups()) == 0)
        return;
    const CMachineDecoder& data = m_machine->Data();
    for (uint32_t reg = first; reg < first + count; ++reg) {
        // Registers that map to no slot are skipped; a slot splits into group and number by
        // kSlotsPerGroup.
        const int slot = data.SlotOfRegister(reg);
        if (slot < 0)
            continue;
        // A read that brings the value written shows that the write was taken; one that
        // was under way before the write brings the old value and proves nothing.
        if (const auto it = m_pendingWrites.find(reg);
            it != m_pendingWrites.end() && data.SlotValue(slot) == it->second.value)
            m_pendingWrites.erase(it);
        const int group = slot / CMachineDecoder::kSlotsPerGroup;
        HTREEITEM row = RowOf(group, slot % CMachineDecoder::kSlotsPerGroup);
        if (const tagParameter* p = ParameterOf(row)) {
            ShowValue(row, *p, group);
            // A new read ends the mark of a change, not that of a refusal.
            if (m_list->GetItemBkColor(row, COL_CODE) == kChangedColor)
                for (int c = 0; c < COL_COUNT; ++c)
                    if (c != COL_VALUE || m_list->GetItemBkColor(row, c) == kChangedColor)
                        if (QStandardItem* cell = Cell(row, c))
                            cell->setData(QVariant(), Qt::BackgroundRole);
        }
    }
    // AfterStored runs once per stored range that touches a shown group, after all of that range's
    // rows are updated.
    AfterStored();
}

void CParaGridView::OnNotice(intptr_t argument) {
    // The low 16 bits give the result and the next 16 the register; RESULT_ACCEPTED and results
    // above RESULT_MISMATCH are ignored.
    const int result = static_cast<int>(argument & 0xFFFF);
    if (result == RESULT_ACCEPTED || result > RESULT_MISMATCH)
        return;
    const auto it = m_pendingWrites.find(static_cast<uint32_t>(argument >> 16) & 0xFFFF);
    if (it == m_pendingWrites.end())
        return;
    // The entry is copied before it is erased, because its text is still needed for the message.
    const tagPendingWrite write = it->second;
    // Erasing the entry means one write is refused at most once.
    m_pendingWrites.erase(it);
    CParaViewHub::Instance().valueRefused(
        m_machine, write.group, write.number,
        Text("IDS_CFormViewMould_str6").arg(write.text, ReasonText(result)));
}

QString CParaGridView::ReasonText(int result) const {
    switch (result) {
    case RESULT_NO_ANSWER:
        return Text("IDS_CMainFrame_str25");
    case RESULT_CHECKSUM_ERROR:
        return Text("IDS_CMainFrame_str26");
    case RESULT_MISMATCH:
        return Text("IDS_CMainFrame_str27");
    default:
        break;
    }
    const std::string& named = CResultTexts::Instance().Named(m_machine->LinkKind(), result);
    // A result with no name for the drive's link kind gets a generic text with the number
    // appended, such as that text followed by " (5)".
    return named.empty() ? Text("IDS_CMainFrame_str28") + QString(" (%1)").arg(result) : Q(named);
}

void CParaGridView::OnCheck(HTREEITEM row, bool checked) {
    const auto it = m_rows.find(row);
    // Boxes changed by the code itself during fills or hub updates run with m_filling set and are
    // ignored, as are rows not in the map.
    if (m_filling || it == m_rows.end())
        return;
    // The hub is told only when SetSelected reports a change, so checking an already selected code
    // sends nothing.
    if (m_machine->SetSelected(it->second.group, it->second.number, checked))
        CParaViewHub::Instance().selectionChanged(m_machine, it->second.group, it->second.number,
                                                  checked);
}

void CParaGridView::OnSelectionChanged(int group, int number, bool selected) {
    // m_filling keeps OnCheck from sending this change back to the drive and the hub.
    if (HTREEITEM row = RowOf(group, number); row && m_list->GetCheck(row) != selected) {
        m_filling = true;
        m_list->SetCheck(row, selected);
        m_filling = false;
    }
}

uint32_t CParaGridView::ShownGroups() const {
    uint32_t groups = 0;
    for (const auto& [row, where] : m_rows)
        groups |= 1u << where.group;
    return groups;
}

bool CParaGridView::IsOnLine() const {
    return m_machine && m_machine->GetConnectState() == kMachineConnected;
}

// No extra entries by default; the entries a subclass adds come before the common ones.
void CParaGridView::AddMenuEntries(QMenu&, HTREEITEM) {}

void CParaGridView::OnContextMenu(const QPoint& at) {
    if (m_machine == nullptr)
        return;
    auto* model = static_cast<QStandardItemModel*>(m_list->model());
    const QModelIndex index = m_list->indexAt(at);
    // A right click on empty space gives a null row, which leaves the bits entry disabled.
    HTREEITEM row = index.isValid() ? model->itemFromIndex(index.siblingAtColumn(0)) : nullptr;
    QMenu menu(this);
    menu.setAccessibleName("CParaGridView.menu");
    AddMenuEntries(menu, row);
    // The groups are taken when the menu opens and captured, so the action reads those groups even
    // if the rows change before it is chosen.
    const uint32_t groups = ShownGroups();
    QAction* refresh = menu.addAction(Text("IDS_RBT_MENU_REFRESH_GROUP_Str"), [this, groups] {
        for (int g = 0; g < CMachineDecoder::kGroups; ++g)
            if (groups & (1u << g))
                m_machine->ReadGroup(g);
    });
    refresh->setData(ID_REFRESH_GROUP);
    refresh->setEnabled(IsOnLine());
    menu.addAction(Text("IDS_RBT_MENU_SELECT_GROUP_Str"),
                   [this] {
                       // SetCheck goes through OnCheck, so each newly checked row updates the
                       // drive's selection and tells the hub.
                       for (const auto& [r, where] : m_rows)
                           if (!m_list->GetCheck(r))
                               m_list->SetCheck(r, true);
                   })
        ->setData(ID_SELECT_GROUP);
    menu.addAction(Text("IDS_RBT_MENU_CLEAR_ALL_Str"),
                   [this] {
                       // Rows are gathered before any box changes, and each is looked up again
                       // before use. Clearing a box runs OnCheck and the hub handlers while the
                       // loop is still going.
                       std::vector<HTREEITEM> checked;
                       for (const auto& [r, where] : m_rows)
                           if (m_list->GetCheck(r))
                               checked.push_back(r);
                       for (HTREEITEM r : checked)
                           if (m_rows.count(r))
                               m_list->SetCheck(r, false);
                   })
        ->setData(ID_CLEAR_ALL);
    const tagParameter* p = ParameterOf(row);
    // The row is captured as a handle; EditBits checks it against the map again when the entry is
    // chosen.
    QAction* bits = menu.addAction(Text("IDS_RBT_MENU_MUL_Str"), [this, row] { EditBits(row); });
    bits->setData(ID_EDIT_BITS);
    bits->setEnabled(p && p->nAttribute != kAttributeNotEdited &&
                     p->nDisplayType != kDisplayOptions);
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

void CParaGridView::Message(const QString& text) const {
    CDialogBase::RunMessageBox(const_cast<CParaGridView*>(this), windowTitle(), text,
                               QMessageBox::Ok, QMessageBox::Warning);
}
