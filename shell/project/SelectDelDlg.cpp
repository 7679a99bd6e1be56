/*
 * Lists every drive of the project holder in a six-column table and, on OK, asks for confirmation
 * and keeps the key of the focused row for the caller. The constructor builds the columns and
 * buttons, then fills the rows once. accept leaves the dialog open when no row has focus or the
 * user answers No, so ChosenKey is set only when the dialog really closes with OK.
 */
#include "SelectDelDlg.h"

#include "Ipv4Text.h"
#include "MachineDefine.h"
#include "ProjectHolder.h"
#include "TreeListCtrl.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CSelectDelDlg::CSelectDelDlg(CKSLanHandle* lanHandle, const CProjectHolder& holder, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_holder(holder), m_list(new CTreeListCtrl(this)) {
    SetLanHandlePoint(lanHandle);
    setObjectName("CSelectDelDlg");
    m_list->setObjectName("CSelectDelDlg list");
    m_list->setAccessibleName(Text("IDD424_Title"));
    m_list->SetExtendedStyle(TLS_EX_GRIDLINES | TLS_EX_FULLROWSELECT);
    // The headings and widths are parallel arrays of six entries each; the loop bound of 6 must
    // match both.
    const char* headings[] = {"IDS_CDownloadDlg_str2",    "IDS_CDownloadDlg_str3",
                              "IDS_CFindMachineDlg_str1", "IDS_CFindMachineDlg_str2",
                              "IDS_CFindMachineDlg_str3", "IDS_CSelectDelDlg_str1"};
    const int widths[] = {50, 160, 80, 130, 90, 110};
    for (int i = 0; i < 6; ++i)
        m_list->InsertColumn(i, Text(headings[i]), TLCFMT_LEFT, widths[i]);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    AddControl(m_list, kDriveList);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectDelDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectDelDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(680, 300);
    // The rows are filled once here, so names and link states show the holder as it was when the
    // dialog was built.
    Fill();
}

void CSelectDelDlg::showEvent(QShowEvent* event) {
    // Reapplies the dialog texts on every show, before the base class handles the event.
    ApplyDialogStrings();
    CDialogBase::showEvent(event);
}

// Any state other than the three named ones falls back to the last text.
QString CSelectDelDlg::StateText(int32_t state) const {
    switch (state) {
    case kMachineConnected:
        return Text("IDS_CMainFrame_str20");
    case kMachineLost:
        return Text("IDS_CMainFrame_str21");
    case kMachineReopened:
        return Text("IDS_CMainFrame_str22");
    default:
        return Text("IDS_CMachine_str47");
    }
}

void CSelectDelDlg::Fill() {
    for (size_t i = 0; i < m_holder.Count(); ++i) {
        const CMachine* machine = m_holder.Machine(i);
        const auto info = m_holder.InfoOf(machine);
        // A machine without info gets no row, but numbering still follows the holder index, so if
        // machine 2 has none the rows read 1 and 3.
        if (!info)
            continue;
        const bool ethernet = info->nLinkType == 1;
        HTREEITEM row = m_list->InsertItem(QString::number(i + 1));
        m_list->SetItemText(row, 1, QString::fromStdString(info->strKey));
        m_list->SetItemText(
            row, 2, Text(ethernet ? "IDS_CFindMachineDlg_str4" : "IDS_CFindMachineDlg_str5"));
        // For example, serial port 3 and drive address 5 show as "COM3--5".
        m_list->SetItemText(
            row, 3,
            ethernet ? QString::fromStdString(FormatIpv4(uint32_t(info->nEthernetAddress)))
                     : QString::asprintf("COM%d--%d", info->nSerialPort, info->nSerialAddress));
        m_list->SetItemText(row, 4, QString::fromStdString(info->strMachineType));
        m_list->SetItemText(row, 5, StateText(machine->GetConnectState()));
    }
}

void CSelectDelDlg::accept() {
    // The focused row is used, not a selection.
    HTREEITEM row = m_list->GetFocusItem();
    if (!row) {
        ShowMessage("IDS_CSelectDelDlg_str4");
        return;
    }
    if (ShowMessage("IDS_CSelectDelDlg_str3", QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    // The key is read back from column 1, which Fill set from strKey.
    m_chosen = m_list->GetItemText(row, 1).toStdString();
    CDialogBase::accept();
}
