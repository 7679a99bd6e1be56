#pragma once

#include "DialogBase.h"

class CProjectHolder;
class CTreeListCtrl;

// Lists the drives of the project whose machine object found another model in the
// drive than the project names: number, name, model, expected and received model code.
class CDlgTypeError : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 440;
    static constexpr int kDriveList = 1001;
    static constexpr int kMessageLabel = 1002;

    CDlgTypeError(CKSLanHandle* lanHandle, const CProjectHolder& holder, QWidget* parent = nullptr);

    // Lists the drives that report a mismatch now; how many.
    int Fill();
    CTreeListCtrl* List() const { return m_list; }

private:
    const CProjectHolder& m_holder;
    CTreeListCtrl* m_list;
};
