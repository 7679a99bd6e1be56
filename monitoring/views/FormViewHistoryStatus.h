#pragma once

#include "HistoryListView.h"

// The state history of one drive: time and a column per status entry that the machine
// object records.
class CFormViewHistoryStatus : public CHistoryListView {
    Q_OBJECT
public:
    explicit CFormViewHistoryStatus(const CKSLanHandle* lan, QWidget* parent = nullptr);

    // The machine object stored a state record.
    void OnStateRecord() { OnNewRecord(); }

protected:
    void PrepareColumns() override;
    CRowTexts Titles() const override;
    CRowTexts Row(const tagHistoryDate& date, const tagValueInfo& record) const override;

private:
    std::vector<const tagStatusEntry*> m_entries;
};
