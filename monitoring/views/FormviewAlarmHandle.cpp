/*
 * Lists one drive's alarm-handling records through the shared history list view, with the
 * DAY_ALARM_HANDLE file kind and the fault-record message. It supplies fixed time and entry titles
 * and builds each row from the drive's model.
 */
#include "FormviewAlarmHandle.h"

#include "ConverterFile.h"
#include "MachineDefine.h"

CFormviewAlarmHandle::CFormviewAlarmHandle(const CKSLanHandle* lan, QWidget* parent)
    : CHistoryListView(lan, CConverterFile::DAY_ALARM_HANDLE, WM_MACHINE_FAULT_RECORD,
                       "CFormviewAlarmHandle", parent) {}

CRowTexts CFormviewAlarmHandle::Titles() const {
    return {Text("IDS_CFormviewAlarm_str1").toStdString(),
            Text("IDS_CFormviewAlarmHandle_str7").toStdString()};
}

CRowTexts CFormviewAlarmHandle::Row(const tagHistoryDate& date, const tagValueInfo& record) const {
    return CHistoryRows::AlarmHandleRow(Model(), date, record);
}
