#pragma once

#include "DialogBase.h"
#include "FindMachine.h"

#include <vector>

class QTreeWidget;

// Lists the drives a search found, one checkable row each (all checked at first): link,
// address and model. OK gives the checked ones.
class CFindMachineDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 422;
    static constexpr int kFoundList = 1100;

    CFindMachineDlg(CKSLanHandle* lanHandle, const tagSearchLink& link,
                    std::vector<tagFoundMachine> found, QWidget* parent = nullptr);

    // The checked drives, in list order.
    std::vector<tagFoundMachine> Chosen() const;
    QTreeWidget* List() const { return m_list; }

    // How a found drive's address is shown: "COM%d--%d" (port, slave address) on a
    // serial link, "%d.%d.%d.%d" on Ethernet.
    static std::string AddressText(const tagSearchLink& link, const tagFoundMachine& found);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill(const tagSearchLink& link);

    std::vector<tagFoundMachine> m_found;
    QTreeWidget* m_list;
};
