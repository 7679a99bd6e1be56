#pragma once

#include "DialogBase.h"
#include "LoadViews.h"

class CTreeListCtrl;

// Lists the table files that could not be loaded; continue closes with OK, exit with
// cancel.
class CDlgLoadResult : public CDialogBase, public ILoadResultView {
    Q_OBJECT
public:
    static constexpr int kResourceId = 435;
    static constexpr int kMessageLabel = 1141;
    static constexpr int kContinueButton = 1142;
    static constexpr int kExitButton = 1179;
    static constexpr int kResultList = 1143;

    explicit CDlgLoadResult(CKSLanHandle* lanHandle, QWidget* parent = nullptr);

    void Fill(const std::vector<tagFailedTable>& failed);
    // ILoadResultView: shows the dialog modally; true on continue.
    bool Confirm(const std::vector<tagFailedTable>& failed) override;

    CTreeListCtrl* List() const { return m_list; }

private:
    CTreeListCtrl* m_list;
};
