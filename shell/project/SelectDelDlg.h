#pragma once

#include "DialogBase.h"

#include <string>

class CProjectHolder;
class CTreeListCtrl;

// Chooses the drive to remove from the project: one row per drive with its number,
// name, link, address, model and link state.
class CSelectDelDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 424;
    static constexpr int kDriveList = 1001;

    CSelectDelDlg(CKSLanHandle* lanHandle, const CProjectHolder& holder, QWidget* parent = nullptr);

    CTreeListCtrl* List() const { return m_list; }
    // The key of the chosen drive, valid after OK.
    const std::string& ChosenKey() const { return m_chosen; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    QString StateText(int32_t state) const;

    const CProjectHolder& m_holder;
    CTreeListCtrl* m_list;
    std::string m_chosen;
};
