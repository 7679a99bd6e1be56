/*
 * A dialog that lists, by group, the rows CCodeCompare::Compare returns for one drive. ReadFirst
 * asks whether to read every parameter first and, if so, runs ReadAll behind a progress dialog fed
 * by the upload messages. Fill builds a tagCompareSource from the machine's held values and model
 * and passes the result to Show. Show fills the tree and the note that NoteText composes.
 */
#include "DlgCompareCode.h"

#include "DlgProgress.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "ModelRegistry.h"
#include "SettingStore.h"
#include "TreeListCtrl.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The fourth header reuses a string key of the modification-history view.
constexpr std::array<const char*, 4> kColumnKeys = {
    "IDS_CDlgCompareCode_str1", "IDS_CDlgCompareCode_str2", "IDS_CDlgCompareCode_str3",
    "IDS_CFormviewModifyPara_str6"};
constexpr std::array<int, 4> kColumnWidths = {80, 260, 180, 120};

} // namespace

CDlgCompareCode::CDlgCompareCode(CMachine& machine, CKSLanHandle* lan, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_machine(machine), m_list(new CTreeListCtrl(this)),
      m_note(new QLabel(this)) {
    SetLanHandlePoint(lan);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Control id 2 is the Close button that NameControls names.
    AddControl(buttons->button(QDialogButtonBox::Close), 2);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCompareCode::reject);
    for (size_t i = 0; i < kColumnKeys.size(); ++i)
        m_list->InsertColumn(int(i), Text(kColumnKeys[i]), TLCFMT_LEFT, kColumnWidths[i]);
    m_list->SetExtendedStyle(TLS_EX_GRIDLINES | TLS_EX_FULLROWSELECT);
    m_note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    resize(680, 460);
}

bool CDlgCompareCode::ReadFirst(const MachineMessageSubscribe& subscribe) {
    // When the drive is not connected, Yes means go on with the held values. Only No, returned as
    // false, stops.
    if (m_machine.GetConnectState() != kMachineConnected)
        return ShowMessage("IDS_CDlgCompareCode_str4", QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    // When connected, No skips the read and still returns true, so the comparison uses the values
    // already held.
    if (ShowMessage("IDS_CDlgCompareCode_str5", QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return true;
    return ReadAll(subscribe);
}

bool CDlgCompareCode::ReadAll(const MachineMessageSubscribe& subscribe) {
    // Clearing before and after keeps block counts from another transfer out of this progress.
    m_machine.ClearTransfer();
    int done = 0;
    CDlgProgress progress(this);
    progress.SetLanHandlePoint(LanHandle());
    progress.SetCancelAllowed(true);
    progress.SetTimeOut(
        static_cast<uint32_t>(std::max(0, CSettingStore::Instance().ComTimeOut())) * 2 + 100);
    // The messages carry their sender as an integer, so only this drive's blocks and stops are
    // counted.
    const auto drive = reinterpret_cast<uintptr_t>(&m_machine);
    if (subscribe) {
        subscribe(WM_MACHINE_UPLOAD_BLOCK, &progress, [&](uint32_t, uintptr_t from, intptr_t n) {
            // done adds up each block's count. The lambdas hold progress and done by reference, so
            // they are only valid while this call runs.
            if (from == drive)
                progress.SetPos(done += static_cast<int>(n));
        });
        subscribe(WM_MACHINE_UPLOAD_STOPPED, &progress, [&](uint32_t, uintptr_t from, intptr_t) {
            // A stopped upload closes the progress dialog and ends exec.
            if (from == drive)
                progress.reject();
        });
    }
    // If the read cannot start, false is returned before any progress is shown.
    if (!m_machine.ReadAllParameters())
        return false;
    // The answers are posted to this thread, so none is handled before the total is set.
    progress.SetTotal(static_cast<int>(m_machine.TransferTotal()));
    progress.exec();
    const bool completed = progress.IsCompleted();
    m_machine.ClearTransfer();
    return completed;
}

tagCompareSource CDlgCompareCode::Source() const {
    tagCompareSource source;
    const auto model = CModelRegistry::Instance().Find(m_machine.ModelName(), "");
    source.pModel = model.get();
    const CMachineDecoder& data = m_machine.Data();
    // A slot still holding the unknown mark that no read confirmed was never delivered.
    source.value = [&data](int group, int number) -> std::optional<uint16_t> {
        // The lambda holds the decoder by reference, so the source is only valid while the machine
        // lives.
        const uint16_t value = data.ParameterValue(group, number);
        // A slot that holds kUnknown but was read is a real value.
        if (value == CMachineDecoder::kUnknown && !data.IsRead(group, number))
            return std::nullopt;
        return value;
    };
    source.bHexNumbering = m_machine.HexNumbering();
    source.nHiddenGroup = m_machine.HiddenGroup();
    source.modelDependentText = Text("IDS_TYPE_MACHINE").toStdString();
    source.noOptionText = Text("IDS_CKELMStudioApp_str2").toStdString();
    return source;
}

void CDlgCompareCode::Fill() {
    // The model stays registered while its drive is in the project.
    Show(CCodeCompare::Compare(Source()));
}

void CDlgCompareCode::Show(tagCompareResult result) {
    // The result is kept because NoteText reads its groups and nNotRead later.
    m_result = std::move(result);
    m_list->DeleteAllItems();
    for (const tagCompareGroup& group : m_result.groups) {
        HTREEITEM node = m_list->InsertItem(QString::fromStdString(group.caption));
        for (const tagCompareRow& row : group.rows) {
            HTREEITEM item = m_list->InsertItem(QString::fromStdString(row.label), -1, node);
            m_list->SetItemText(item, 1, QString::fromStdString(row.name));
            m_list->SetItemText(item, 2, QString::fromStdString(row.value));
            m_list->SetItemText(item, 3, QString::fromStdString(row.defaultText));
        }
        m_list->SetItemState(node, TLIS_EXPANDED, TLIS_EXPANDED);
        // The group's caption runs across the columns, as a heading.
        m_list->setFirstColumnSpanned(node->row(), QModelIndex(), true);
    }
    // The first column is sized after the captions are spanned, so it fits the row labels.
    m_list->resizeColumnToContents(0);
    m_note->setText(NoteText());
    // An empty note is hidden instead of leaving a blank line.
    m_note->setVisible(!m_note->text().isEmpty());
}

QString CDlgCompareCode::NoteText() const {
    QString note;
    // Both notes can appear, joined by one space. The unread count replaces "%d" in the second.
    if (m_result.groups.empty())
        note = Text("IDS_CDlgCompareCode_str7");
    if (m_result.nNotRead > 0)
        note += (note.isEmpty() ? "" : " ") +
                Text("IDS_CDlgCompareCode_str6").replace("%d", QString::number(m_result.nNotRead));
    return note;
}

void CDlgCompareCode::showEvent(QShowEvent* event) {
    // Strings are applied before the controls are named, so the accessible names use the
    // translated texts.
    ApplyDialogStrings();
    NameControls();
    CDialogBase::showEvent(event);
}

void CDlgCompareCode::NameControls() {
    m_list->setAccessibleName(windowTitle());
    // An empty note takes the window title as its accessible name.
    m_note->setAccessibleName(m_note->text().isEmpty() ? windowTitle() : m_note->text());
    Control(2)->setAccessibleName(ControlAs<QPushButton>(2)->text());
}
