/*
 * Builds the load-result dialog: a message, a four-column list of failed tables, and continue and
 * exit buttons wired to accept and reject. Confirm fills the list and runs the dialog modally,
 * turning its result into the continue-or-exit answer the loader asks for.
 */
#include "DlgLoadResult.h"

#include "KSLanHandle.h"
#include "TreeListCtrl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDlgLoadResult::CDlgLoadResult(CKSLanHandle* lanHandle, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_list(new CTreeListCtrl(this)) {
    SetLanHandlePoint(lanHandle);
    auto* label = new QLabel(this);
    label->setWordWrap(true);
    auto* goOn = new QPushButton(this);
    auto* exit = new QPushButton(this);
    // Each control is registered under one of the resource ids declared in the header.
    AddControl(label, kMessageLabel);
    AddControl(m_list, kResultList);
    AddControl(goOn, kContinueButton);
    AddControl(exit, kExitButton);
    connect(goOn, &QPushButton::clicked, this, &CDlgLoadResult::accept);
    connect(exit, &QPushButton::clicked, this, &CDlgLoadResult::reject);

    m_list->SetExtendedStyle(TLS_EX_GRIDLINES | TLS_EX_FULLROWSELECT);
    // The column order matches what Fill writes: number, file name, model, state text.
    m_list->InsertColumn(0, Text("IDS_CDownloadDlg_str2"), TLCFMT_LEFT, 80);
    m_list->InsertColumn(1, Text("IDS_CDlgLoadResult_str1"), TLCFMT_LEFT, 220);
    m_list->InsertColumn(2, Text("IDS_CDlgLoadResult_str2"), TLCFMT_LEFT, 110);
    m_list->InsertColumn(3, Text("IDS_CDlgLoadResult_str3"), TLCFMT_LEFT, 320);
    // The column widths add up to 730, so a minimum width of 760 keeps all four columns in view.
    m_list->setMinimumSize(760, 240);

    setWindowTitle(Text("IDS_CDlgLoadResult_str4"));
    label->setText(Text("IDS_CDlgLoadResult_str5"));
    goOn->setText(Text("IDS_CDlgLoadResult_str6"));
    exit->setText(Text("IDS_CDlgLoadResult_str7"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(goOn);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
}

void CDlgLoadResult::Fill(const std::vector<tagFailedTable>& failed) {
    // The list is cleared first so that a second Confirm shows only the current failures.
    m_list->DeleteAllItems();
    for (const auto& f : failed) {
        HTREEITEM row = m_list->InsertItem(QString::number(f.nNumber));
        m_list->SetItemText(row, 1, QString::fromStdString(f.fileName));
        m_list->SetItemText(row, 2, QString::fromStdString(f.model));
        m_list->SetItemText(row, 3, QString::fromStdString(f.stateText));
    }
}

bool CDlgLoadResult::Confirm(const std::vector<tagFailedTable>& failed) {
    Fill(failed);
    // Anything but continue, including closing the window, counts as exit.
    return exec() == QDialog::Accepted;
}
