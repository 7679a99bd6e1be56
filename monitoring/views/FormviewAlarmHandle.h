#pragma once

#include "HistoryListView.h"

// The alarm-handling records of one drive: time and the alarm entries each record lists.
// Drives of models without alarm-handling files show an empty list.
class CFormviewAlarmHandle : public CHistoryListView {
    Q_OBJECT
public:
    explicit CFormviewAlarmHandle(const CKSLanHandle* lan, QWidget* parent = nullptr);

    // The machine object stored an alarm-handling record.
    void OnAlarmHandleRecord() { OnNewRecord(); }

protected:
    CRowTexts Titles() const override;
    CRowTexts Row(const tagHistoryDate& date, const tagValueInfo& record) const override;
};
