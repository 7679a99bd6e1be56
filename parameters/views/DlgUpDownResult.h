#pragma once

#include "DialogBase.h"
#include "TransferLog.h"

#include <vector>

class CMachine;
class CTreeListCtrl;

// The parameters of the last upload or download that did not go through, with the
// reason of each. Built on the machine object's transfer results; shown only when at
// least one failed.
class CDlgUpDownResult : public CDialogBase {
    Q_OBJECT
public:
    enum { kColumnCode, kColumnName, kColumnValue, kColumnDirection, kColumnResult, kColumnReason };

    CDlgUpDownResult(const CMachine& machine, CKSLanHandle* lanHandle, QWidget* parent = nullptr);

    size_t FailedCount() const { return m_failed.size(); }
    CTreeListCtrl& List() const { return *m_list; }
    // The reason text of a failed entry.
    QString Reason(const tagTransferResult& result) const;

private:
    std::vector<tagTransferResult> m_failed;
    CTreeListCtrl* m_list;
};
