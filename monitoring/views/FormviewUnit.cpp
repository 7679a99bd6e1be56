/*
 * Shows the power units of the selected drive: one node per section, and under it a row per fitted
 * unit with state, DC voltage and version. Refresh does nothing for models without units.
 * Otherwise it reads the unit rows and presence words, rebuilds the tree when the presence words
 * or the row count changed, and then writes the values. m_rows holds each unit's item in the order
 * of the rows, so SetValues pairs them by index.
 */
#include "FormviewUnit.h"

#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "MonitorList.h"
#include "TreeListCtrl.h"

#include <QStandardItem>
#include <QVBoxLayout>

namespace {

constexpr const char* kColumnKeys[6] = {"IDS_CFormviewUnit_str1", "IDS_CFormviewUnit_str2",
                                        "IDS_CFormviewUnit_str3", "IDS_CFormviewUnit_str4",
                                        "IDS_CFormviewUnit_str5", "IDS_CFormviewUnit_str6"};
constexpr const char* kSectionKeys[CUnitInfo::kSections] = {
    "IDS_CFormviewUnit_str7", "IDS_CFormviewUnit_str8", "IDS_CFormviewUnit_str9"};

} // namespace

CFormviewUnit::CFormviewUnit(const CKSLanHandle* lan, QWidget* parent)
    : QWidget(parent), m_lan(lan), m_list(new CTreeListCtrl(this)) {
    setAccessibleName("CFormviewUnit");
    CMonitorList::Prepare(m_list, "CFormviewUnit.list", false);
    for (int column = 0; column < 6; ++column)
        m_list->InsertColumn(column, Text(kColumnKeys[column]), TLCFMT_LEFT,
                             column == 0 ? 160 : 110);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

QString CFormviewUnit::Text(const char* key) const {
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

void CFormviewUnit::Follow(const tagMonitorHost& host) {
    m_host = host;
    for (uint32_t message : {WM_MACHINE_POLL_STORED, WM_MACHINE_LINK_STATE})
        m_host.Listen(message, this, [this](CMachine* machine, intptr_t) {
            // Polls and link changes of other drives are ignored.
            if (machine != nullptr && machine == m_machine)
                Refresh();
        });
}

void CFormviewUnit::SetMachine(CMachine* machine) {
    m_machine = machine;
    // A null drive, or one whose model has no units, keeps this empty list, because Refresh
    // returns early.
    m_presence.clear();
    m_rows.clear();
    m_list->DeleteAllItems();
    Refresh();
}

QString CFormviewUnit::StateText(uint16_t state) const {
    // 0xFFFF marks an unread state word. The fault bit outranks the running bit, so a state of 3
    // shows as fault and a state of 1 as running.
    if (state == 0xFFFF)
        return Text("IDS_CFormviewUnit_str29");
    if (state & 2)
        return Text("IDS_CFormviewUnit_str12");
    return Text(state & 1 ? "IDS_CFormviewUnit_str11" : "IDS_CFormviewUnit_str13");
}

void CFormviewUnit::Refresh() {
    if (m_machine == nullptr || !CUnitInfo::HasUnits(m_machine->ModelName()))
        return;
    const tagMachineReadings readings = m_machine->Readings();
    const std::vector<tagUnitRow> rows = CUnitInfo::Rows(m_machine->ModelName(), readings);
    const std::vector<uint16_t> presence = CUnitInfo::Presence(readings);
    // A change in row count under the same presence words also rebuilds, keeping m_rows matched to
    // rows.
    if (presence != m_presence || rows.size() != m_rows.size()) {
        m_presence = presence;
        Rebuild(rows);
    }
    SetValues(rows);
}

void CFormviewUnit::Rebuild(const std::vector<tagUnitRow>& rows) {
    m_list->DeleteAllItems();
    m_rows.clear();
    // No rows leaves the list empty, without section nodes.
    if (rows.empty())
        return;
    HTREEITEM sections[CUnitInfo::kSections] = {};
    // All three section nodes are added, even for a section with no fitted unit.
    for (int s = 0; s < CUnitInfo::kSections; ++s) {
        sections[s] = m_list->InsertItem(Text(kSectionKeys[s]));
    }
    for (const tagUnitRow& row : rows)
        m_rows.push_back(
            m_list->InsertItem(QString::number(row.nUnit + 1), -1, sections[row.nSection]));
    for (HTREEITEM section : sections)
        m_list->setExpanded(section->index(), true);
}

void CFormviewUnit::SetValues(const std::vector<tagUnitRow>& rows) {
    // Bounded by both sizes, so only the rows both vectors hold are written.
    for (size_t i = 0; i < rows.size() && i < m_rows.size(); ++i) {
        m_list->SetItemText(m_rows[i], 1, StateText(rows[i].wState));
        m_list->SetItemText(m_rows[i], 2,
                            rows[i].wVoltage == 0xFFFF
                                ? QString()
                                : QString::fromStdString(CUnitInfo::TenthsText(rows[i].wVoltage)));
        m_list->SetItemText(m_rows[i], 5,
                            rows[i].wVersion == 0xFFFF
                                ? QString()
                                : QString::fromStdString(CUnitInfo::VersionText(rows[i].wVersion)));
    }
}
