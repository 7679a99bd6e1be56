#pragma once

#include "ParaGridView.h"

class QCheckBox;
class QLineEdit;

// Every parameter of a drive in one tree, a node per group, with a filter above it: by
// code or any part of the name in the current language, and the parameters whose value
// differs from their default as the compare sees it.
class CFormviewParaEdit : public CParaGridView {
    Q_OBJECT
public:
    explicit CFormviewParaEdit(const CKSLanHandle* lan, QWidget* parent = nullptr);

    QLineEdit* FilterEdit() const { return m_filter; }
    QCheckBox* ChangedOnly() const { return m_changedOnly; }
    // Shows the rows the filter lets through; true for a row shown.
    void ApplyFilter();
    bool IsRowShown(HTREEITEM row) const;

protected:
    void Fill() override;
    void AddMenuEntries(QMenu& menu, HTREEITEM row) override;
    void AfterStored() override;

private:
    QLineEdit* m_filter;
    QCheckBox* m_changedOnly;
    std::vector<HTREEITEM> m_groupRows;
};
