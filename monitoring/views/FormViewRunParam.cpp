/*
 * Shows the run parameters of one drive as name, unit and current value. SetMachine picks the
 * entries the drive's run-parameter file selects, or every status entry when the host has no file
 * for it. It keeps those with an address on the current link and stores each row's entry index in
 * m_entries. RefreshValues fills the value column from the machine's readings. Follow makes
 * polling refresh the values, and a change of link rebuild the rows.
 */
#include "FormViewRunParam.h"

#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineRecordModel.h"
#include "ModelData.h"
#include "MonitorHelpMenu.h"
#include "MonitorList.h"
#include "RunParamSelection.h"
#include "TreeListCtrl.h"

#include <QHeaderView>
#include <QVBoxLayout>

CFormViewRunParam::CFormViewRunParam(const CKSLanHandle* lan, QWidget* parent)
    : QWidget(parent), m_lan(lan), m_list(new CTreeListCtrl(this)) {
    setAccessibleName("CFormViewRunParam");
    CMonitorList::Prepare(m_list, "CFormViewRunParam.list", true);
    m_list->InsertColumn(0, Text("IDS_CFormViewRunParam_str1"), TLCFMT_LEFT, 150);
    m_list->InsertColumn(1, Text("IDS_CFormViewRunParam_str2"), TLCFMT_LEFT, 50);
    m_list->InsertColumn(2, Text("IDS_CFormViewRunParam_str3"), TLCFMT_LEFT, 80);
    // A narrow pane gives the names what unit and value leave, without a scroll bar.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

QString CFormViewRunParam::Text(const char* key) const {
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

void CFormViewRunParam::Follow(const tagMonitorHost& host) {
    m_host = host;
    // Polling of drives other than the one shown is ignored.
    m_host.Listen(WM_MACHINE_POLL_STORED, this, [this](CMachine* machine, intptr_t) {
        if (machine != nullptr && machine == m_machine)
            RefreshValues();
    });
    m_host.Listen(WM_MACHINE_LINK_STATE, this, [this](CMachine* machine, intptr_t) {
        // A new link kind can change which entries have an address, so the rows are rebuilt; the
        // same link needs only values.
        if (machine != nullptr && machine == m_machine && machine->LinkKind() != m_linkShown)
            SetMachine(machine);
    });
    CMonitorHelpMenu::Install(m_list, &m_host, [this] { return HelpContext(); });
}

void CFormViewRunParam::SetMachine(CMachine* machine) {
    m_machine = machine;
    m_list->DeleteAllItems();
    m_entries.clear();
    // Null leaves an empty list, and RefreshValues then returns at once.
    if (machine == nullptr)
        return;
    m_model = CMachineRecordModel::Of(*machine, m_lan);
    m_linkShown = machine->LinkKind();
    // Without a status table no rows appear, but m_machine stays set; RefreshValues then loops
    // over an empty m_entries.
    if (m_model.data == nullptr || m_model.data->status == nullptr)
        return;
    const auto& status = m_model.data->status->entries;
    std::vector<int> selected;
    if (CConverterFile* file = m_host.FileOf(machine))
        selected = CRunParamSelection::Entries(*file, m_model);
    else
        for (int index = 0; index < static_cast<int>(status.size()); ++index)
            selected.push_back(index);
    for (int index : selected) {
        const tagStatusEntry& entry = status[static_cast<size_t>(index)];
        if (!CRunParamSelection::HasAddress(entry, m_linkShown))
            continue;
        HTREEITEM row = m_list->InsertItem(QString::fromStdString(entry.name));
        m_list->SetItemText(row, 1, QString::fromStdString(entry.unit));
        // Rows and m_entries grow together, so list row r shows status entry m_entries[r].
        m_entries.push_back(index);
    }
    RefreshValues();
}

void CFormViewRunParam::RefreshValues() {
    if (m_machine == nullptr)
        return;
    const tagMachineReadings readings = m_machine->Readings();
    for (size_t row = 0; row < m_entries.size(); ++row) {
        const QString text =
            IsRead(m_entries[row], readings)
                ? QString::fromStdString(m_machine->StatusText(m_entries[row], readings))
                : QString();
        HTREEITEM item = m_list->GetItemOfRow(static_cast<int>(row));
        // Only changed texts are written, so rows whose value stays the same between polls are
        // left alone.
        if (m_list->GetItemText(item, 2) != text)
            m_list->SetItemText(item, 2, text);
    }
}

bool CFormViewRunParam::IsRead(int entry, const tagMachineReadings& readings) const {
    // An unsigned value still holding the unknown marker was not read yet; a signed one
    // may be -1.
    const auto index = static_cast<size_t>(entry);
    // An entry beyond the monitored values counts as unread and shows an empty value.
    if (index >= readings.monitored.size())
        return false;
    return readings.monitored[index] != CMachineDecoder::kUnknown ||
           m_model.data->status->entries[index].nScale < 0;
}

int CFormViewRunParam::HelpContext() const {
    HTREEITEM item = m_list->GetFocusItem();
    const QString name = item ? m_list->GetItemText(item, 0) : QString();
    if (name.isEmpty())
        return 60000;
    // Example: a focused name "P12 Speed" gives mid(1, 2) = "12", so 10012; non-digits there give
    // toInt 0, so 10000.
    return 10000 + name.mid(1, 2).toInt();
}
