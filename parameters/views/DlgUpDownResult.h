#pragma once

#include "DialogBase.h"
#include "TransferLog.h"
#include "WriteCheck.h"

#include <vector>

class CMachine;
class CModelData;
class CTreeListCtrl;

// The parameters of the last upload or download that did not go through, with the
// reason of each, and the written ones the drive did not keep. Built on the machine
// object's transfer results, or on the results a transfer gathered; shown only when at
// least one failed.
class CDlgUpDownResult : public CDialogBase {
    Q_OBJECT
public:
    enum { kColumnCode, kColumnName, kColumnValue, kColumnDirection, kColumnResult, kColumnReason };

    CDlgUpDownResult(const CMachine& machine, CKSLanHandle* lanHandle, QWidget* parent = nullptr);
    CDlgUpDownResult(const CMachine& machine, const std::vector<tagTransferResult>& results,
                     const std::vector<tagNotTaken>& notTaken, CKSLanHandle* lanHandle,
                     QWidget* parent = nullptr);

    // Failed transfers and writes that did not take.
    size_t FailedCount() const { return m_failed.size() + m_notTaken.size(); }
    size_t NotTakenCount() const { return m_notTaken.size(); }
    CTreeListCtrl& List() const { return *m_list; }
    // The reason text of a failed entry.
    QString Reason(const tagTransferResult& result) const;

private:
    void AddRow(const CModelData* model, const CMachine& machine, const tagTransferResult& result,
                const QString& reason);

    std::vector<tagTransferResult> m_failed;
    std::vector<tagNotTaken> m_notTaken;
    CTreeListCtrl* m_list;
};
