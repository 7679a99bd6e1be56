#include "FormviewAlarmHandle.h"

#include "ConverterFile.h"

CFormviewAlarmHandle::CFormviewAlarmHandle(const CKSLanHandle* lan, QWidget* parent)
    : CHistoryListView(lan, CConverterFile::DAY_ALARM_HANDLE, "CFormviewAlarmHandle", parent) {}

CRowTexts CFormviewAlarmHandle::Titles() const {
    return {Text("IDS_CFormviewAlarm_str1").toStdString(),
            Text("IDS_CFormviewAlarmHandle_str7").toStdString()};
}

CRowTexts CFormviewAlarmHandle::Row(const tagHistoryDate& date, const tagValueInfo& record) const {
    return CHistoryRows::AlarmHandleRow(Model(), date, record);
}
