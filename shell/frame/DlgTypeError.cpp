/*
 * Lists drives whose model differs from the project. The constructor builds a five-column grid
 * list with localized headings and an OK button. Fill rebuilds the rows from the project holder,
 * which the dialog keeps by reference, so the holder must outlive it. Fill can run again each time
 * a new mismatch is reported.
 */
#include "DlgTypeError.h"

#include "ProjectHolder.h"
#include "TreeListCtrl.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDlgTypeError::CDlgTypeError(CKSLanHandle* lanHandle, const CProjectHolder& holder, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_holder(holder), m_list(new CTreeListCtrl(this)) {
    SetLanHandlePoint(lanHandle);
    setObjectName("CDlgTypeError");
    setWindowTitle(Text("IDS_CDlgTypeError_str6"));
    auto* label = new QLabel(Text("IDS_CDlgTypeError_str8"), this);
    label->setWordWrap(true);
    label->setAccessibleName(label->text());
    m_list->setAccessibleName(windowTitle());
    m_list->SetExtendedStyle(TLS_EX_GRIDLINES | TLS_EX_FULLROWSELECT);
    const char* headings[] = {"IDS_CDlgTypeError_str1", "IDS_CDlgTypeError_str2",
                              "IDS_CDlgTypeError_str3", "IDS_CDlgTypeError_str4",
                              "IDS_CDlgTypeError_str5"};
    // Column widths in pixels, one per heading and in the same order.
    const int widths[] = {50, 170, 100, 130, 130};
    for (int i = 0; i < 5; ++i)
        m_list->InsertColumn(i, Text(headings[i]), TLCFMT_LEFT, widths[i]);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Text("IDS_CDlgTypeError_str7"));
    AddControl(label, kMessageLabel);
    AddControl(m_list, kDriveList);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTypeError::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(640, 260);
}

int CDlgTypeError::Fill() {
    // Rows are cleared first, so each call shows only the mismatches that exist now.
    m_list->DeleteAllItems();
    int rows = 0;
    for (size_t i = 0; i < m_holder.Count(); ++i) {
        const CMachine* machine = m_holder.Machine(i);
        const auto mismatch = machine->ModelMismatch();
        const auto info = m_holder.InfoOf(machine);
        // Drives with no mismatch or no project info are skipped. Row numbers keep the drive's
        // 1-based position, so they can have gaps: if only drives 1 and 3 mismatch, the rows read
        // 1 and 3.
        if (!mismatch || !info)
            continue;
        HTREEITEM row = m_list->InsertItem(QString::asprintf("%d", int(i) + 1));
        m_list->SetItemText(row, 1, QString::fromStdString(info->strKey));
        m_list->SetItemText(row, 2, QString::fromStdString(info->strMachineType));
        // Codes are shown as four uppercase hex digits, so 0x1A2 becomes "0X 01A2".
        m_list->SetItemText(row, 3, QString::asprintf("0X %04X", mismatch->wExpected));
        m_list->SetItemText(row, 4, QString::asprintf("0X %04X", mismatch->wReceived));
        ++rows;
    }
    return rows;
}
