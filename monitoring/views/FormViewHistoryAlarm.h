#pragma once

#include "HistoryListView.h"

// The fault history of one drive: time, fault and a column per fault parameter.
class CFormViewHistoryAlarm : public CHistoryListView {
    Q_OBJECT
public:
    explicit CFormViewHistoryAlarm(const CKSLanHandle* lan, QWidget* parent = nullptr);

    // The machine object stored a fault.
    void OnFaultRecord() { OnNewRecord(); }

protected:
    void PrepareColumns() override;
    CRowTexts Titles() const override;
    CRowTexts Row(const tagHistoryDate& date, const tagValueInfo& record) const override;

private:
    std::vector<tagFaultColumn> m_columns;
};
