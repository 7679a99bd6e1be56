/*
 * Lists one drive's day state records through the shared history list view, with the DAY_STATE
 * file kind and the state-record message. It supplies one column per status entry the drive's
 * model records, the titles of those columns and each record's row.
 */
#include "FormViewHistoryStatus.h"

#include "ConverterFile.h"
#include "MachineDefine.h"

CFormViewHistoryStatus::CFormViewHistoryStatus(const CKSLanHandle* lan, QWidget* parent)
    : CHistoryListView(lan, CConverterFile::DAY_STATE, WM_MACHINE_STATE_RECORD,
                       "CFormViewHistoryStatus", parent) {}

void CFormViewHistoryStatus::PrepareColumns() {
    m_entries = CHistoryRows::RecordedEntries(Model());
}

CRowTexts CFormViewHistoryStatus::Titles() const {
    return CHistoryRows::StateTitles(m_entries, Text("IDS_CFormviewAlarm_str1").toStdString());
}

CRowTexts CFormViewHistoryStatus::Row(const tagHistoryDate& date,
                                      const tagValueInfo& record) const {
    return CHistoryRows::StateRow(m_entries, date, record);
}
