/*
 * Declares the dialog that asks for the first and last day of a range, reading them back from its
 * two date edits, which are registered under IDC_FROM and IDC_TO.
 */
#pragma once

#include "DialogBase.h"
#include "HistoryDate.h"

class QDateEdit;

// Asks for the first and last day of the records to export.
class CHistoryRangeDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 376;
    static constexpr int IDC_FROM = 1001;
    static constexpr int IDC_TO = 1002;

    CHistoryRangeDlg(const CKSLanHandle* lan, const tagHistoryDate& from, const tagHistoryDate& to,
                     QWidget* parent);

    tagHistoryDate From() const;
    tagHistoryDate To() const;
    QDateEdit* FromEdit() const { return m_from; }
    QDateEdit* ToEdit() const { return m_to; }

private:
    QDateEdit* m_from;
    QDateEdit* m_to;
};
