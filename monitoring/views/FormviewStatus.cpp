/*
 * Shows one tree node per project drive and, under each, its current faults in red. SyncDrives
 * rebuilds every node when the host's drive list differs in members or order from the one shown,
 * and caches each drive's record model. Fill redraws a node's children only when its faults or
 * connect state changed. Every machine message goes to UpdateDrive, which first syncs the drives
 * and then refills the node of the drive that sent it.
 */
#include "FormviewStatus.h"

#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MachineRecordModel.h"
#include "MonitorList.h"
#include "TreeListCtrl.h"

#include <QStandardItem>
#include <QVBoxLayout>

namespace {

constexpr COLORREF kRed = MakeRgb(255, 0, 0);

// The status tree keeps one line per bit: further causes follow on the same line.
QString OneLine(const std::string& text) {
    return QString::fromStdString(text).replace('\n', ' ');
}

} // namespace

CFormviewStatus::CFormviewStatus(const CKSLanHandle* lan, QWidget* parent)
    : QWidget(parent), m_lan(lan), m_list(new CTreeListCtrl(this)) {
    setAccessibleName("CFormviewStatus");
    CMonitorList::Prepare(m_list, "CFormviewStatus.list", false);
    m_list->InsertColumn(0, Text("IDS_CDownloadDlg_str3"), TLCFMT_LEFT, 160);
    m_list->InsertColumn(1, Text("IDS_CFormviewStatus_str1"), TLCFMT_LEFT, 100);
    m_list->InsertColumn(2, Text("IDS_CFormviewAlarm_str2"), TLCFMT_LEFT, 200);
    m_list->InsertColumn(3, Text("IDS_CFormviewAlarm_str3"), TLCFMT_LEFT, 300);
    m_list->InsertColumn(4, Text("IDS_CFormviewAlarm_str4"), TLCFMT_LEFT, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

QString CFormviewStatus::Text(const char* key) const {
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

void CFormviewStatus::Follow(const tagMonitorHost& host) {
    m_host = host;
    for (uint32_t message : {WM_MACHINE_NOTICE, WM_MACHINE_POLL_STORED, WM_MACHINE_FAULT_RECORD,
                             WM_MACHINE_LINK_STATE})
        m_host.Listen(message, this, [this](CMachine* machine, intptr_t) { UpdateDrive(machine); });
    // The project hook is optional; without it, drive changes are picked up on the next message or
    // selection.
    if (m_host.projectChanged)
        m_host.projectChanged(this, [this] { SyncDrives(); });
}

// The selected machine is unused: the tree always shows every drive.
void CFormviewStatus::SetMachine(CMachine*) {
    SyncDrives();
}

void CFormviewStatus::SyncDrives() {
    const std::vector<CMachine*> drives =
        m_host.drives ? m_host.drives() : std::vector<CMachine*>{};
    // Compared by position, so the same drives in a new order also rebuild.
    bool same = drives.size() == m_nodes.size();
    for (size_t i = 0; same && i < drives.size(); ++i)
        same = drives[i] == m_nodes[i].machine;
    if (same)
        return;
    m_list->DeleteAllItems();
    m_nodes.clear();
    for (CMachine* machine : drives) {
        tagNode node;
        node.machine = machine;
        // The record model is fetched once per rebuild and reused by every later Fill of this
        // node.
        node.model = CMachineRecordModel::Of(*machine, m_lan);
        node.item = m_list->InsertItem(
            QString::fromStdString(m_host.nameOf ? m_host.nameOf(machine) : machine->ModelName()));
        m_nodes.push_back(std::move(node));
    }
    // New nodes hold an empty fault list and shownState -2, so Fill draws each one unless the
    // drive reports no faults and state -2.
    for (tagNode& node : m_nodes)
        Fill(node);
}

void CFormviewStatus::UpdateDrive(CMachine* machine) {
    SyncDrives();
    for (tagNode& node : m_nodes)
        if (node.machine == machine)
            Fill(node);
}

void CFormviewStatus::Fill(tagNode& node) {
    const tagMachineReadings readings = node.machine->Readings();
    std::vector<tagCurrentFault> faults = CCurrentFaults::Of(node.model, readings);
    // Unchanged faults and connect state leave the node as drawn.
    if (faults == node.shown && readings.nConnectState == node.shownState)
        return;
    node.shown = std::move(faults);
    node.shownState = readings.nConnectState;
    m_list->SetItemText(node.item, 1,
                        Text(node.shownState == kMachineConnected ? "IDS_CFormviewStatus_str2"
                                                                  : "IDS_CFormviewStatus_str3"));
    // Old fault rows are removed from the front until none remain, then the new ones are added.
    while (m_list->GetChildCount(node.item) > 0)
        m_list->DeleteItem(m_list->GetChildItem(node.item, 0));
    for (const tagCurrentFault& fault : node.shown) {
        HTREEITEM row = m_list->InsertItem(QString::fromStdString(fault.shortName), -1, node.item);
        m_list->SetItemText(row, 1, QString::number(fault.nCode));
        m_list->SetItemText(row, 2, QString::fromStdString(fault.name));
        m_list->SetItemText(row, 3, OneLine(fault.cause));
        m_list->SetItemText(row, 4, OneLine(fault.remedy));
        for (int column = 0; column < 5; ++column)
            m_list->SetItemColor(row, column, kRed);
    }
    m_list->setExpanded(node.item->index(), true);
}
