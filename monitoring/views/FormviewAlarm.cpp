/*
 * Lists the current faults of the selected drive with name, cause and remedy, or a single state
 * row when it reports none. SetMachine resets the cache and redraws. Follow makes notices, polls,
 * fault records and link changes of that drive call Refresh. Refresh compares the new fault list
 * and state text with m_shown and m_shownState, and rewrites the list only when they differ.
 */
#include "FormviewAlarm.h"

#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineRecordModel.h"
#include "MonitorHelpMenu.h"
#include "MonitorList.h"
#include "TreeListCtrl.h"

#include <QVBoxLayout>

CFormviewAlarm::CFormviewAlarm(const CKSLanHandle* lan, QWidget* parent)
    : QWidget(parent), m_lan(lan), m_list(new CTreeListCtrl(this)) {
    setAccessibleName("CFormviewAlarm");
    CMonitorList::Prepare(m_list, "CFormviewAlarm.list", true);
    m_list->InsertColumn(0, Text("IDS_CFormviewAlarm_str2"), TLCFMT_LEFT, 220);
    m_list->InsertColumn(1, Text("IDS_CFormviewAlarm_str3"), TLCFMT_LEFT, 420);
    m_list->InsertColumn(2, Text("IDS_CFormviewAlarm_str4"), TLCFMT_LEFT, 360);
    m_list->setWordWrap(true); // causes and remedies are sentences
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

QString CFormviewAlarm::Text(const char* key) const {
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

void CFormviewAlarm::Follow(const tagMonitorHost& host) {
    m_host = host;
    for (uint32_t message : {WM_MACHINE_NOTICE, WM_MACHINE_POLL_STORED, WM_MACHINE_FAULT_RECORD,
                             WM_MACHINE_LINK_STATE})
        m_host.Listen(message, this, [this](CMachine* machine, intptr_t) {
            if (machine != nullptr && machine == m_machine)
                Refresh();
        });
    CMonitorHelpMenu::Install(m_list, &m_host, [] { return kHelpContext; });
}

void CFormviewAlarm::SetMachine(CMachine* machine) {
    m_machine = machine;
    // A null machine gets an empty model; Refresh then returns early, leaving the list empty.
    m_model = machine ? CMachineRecordModel::Of(*machine, m_lan) : tagRecordModel{};
    // Clearing the cache makes the next Refresh redraw even if the new drive's faults equal the
    // previous drive's.
    m_shown.clear();
    m_shownState.clear();
    m_list->DeleteAllItems();
    Refresh();
}

QString CFormviewAlarm::StateRow(int32_t connectState) const {
    if (connectState == kMachineConnected)
        return Text("IDS_CFormviewAlarm_str5");
    if (connectState == kMachineLost || connectState == kMachineReopened)
        return Text("IDS_CFormviewAlarm_str6");
    // Any state other than connected, lost or reopened gives an empty text, so no row appears.
    return QString();
}

void CFormviewAlarm::Refresh() {
    if (m_machine == nullptr)
        return;
    const tagMachineReadings readings = m_machine->Readings();
    std::vector<tagCurrentFault> faults = CCurrentFaults::Of(m_model, readings);
    // The state row appears only when no fault is reported; faults take its place.
    const QString state = faults.empty() ? StateRow(readings.nConnectState) : QString();
    // The item count check redraws an emptied list even when the cache matches, as after
    // SetMachine. No faults with an empty state text leaves the list empty, so it is rebuilt on
    // every call.
    if (faults == m_shown && state == m_shownState && m_list->GetItemCount() > 0)
        return;
    m_shown = std::move(faults);
    m_shownState = state;
    m_list->DeleteAllItems();
    if (!state.isEmpty())
        m_list->InsertItem(state);
    for (const tagCurrentFault& fault : m_shown) {
        HTREEITEM row = m_list->InsertItem(QString::fromStdString(fault.name));
        m_list->SetItemText(row, 1, QString::fromStdString(fault.cause));
        m_list->SetItemText(row, 2, QString::fromStdString(fault.remedy));
        m_list->SetItemColor(row, 0, MakeRgb(255, 0, 0));
    }
}
