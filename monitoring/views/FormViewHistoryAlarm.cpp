/*
 * Lists one drive's day fault records through the shared history list view. It hands the base
 * class the DAY_FAULT file kind and the fault-record message. It supplies fault columns built from
 * the drive's model, their titles and each record's row.
 */
#include "FormViewHistoryAlarm.h"

#include "ConverterFile.h"
#include "MachineDefine.h"

CFormViewHistoryAlarm::CFormViewHistoryAlarm(const CKSLanHandle* lan, QWidget* parent)
    : CHistoryListView(lan, CConverterFile::DAY_FAULT, WM_MACHINE_FAULT_RECORD,
                       "CFormViewHistoryAlarm", parent) {}

void CFormViewHistoryAlarm::PrepareColumns() {
    // Rebuilt from the current Model(), so Titles and Row stay matched to the drive's fault
    // parameters.
    m_columns = CFaultColumns::Build(Model());
}

CRowTexts CFormViewHistoryAlarm::Titles() const {
    return CHistoryRows::FaultTitles(m_columns, Text("IDS_CFormviewAlarm_str1").toStdString(),
                                     Text("IDS_CFormviewAlarm_str2").toStdString());
}

CRowTexts CFormViewHistoryAlarm::Row(const tagHistoryDate& date, const tagValueInfo& record) const {
    return CHistoryRows::FaultRow(Model(), m_columns, date, record);
}
