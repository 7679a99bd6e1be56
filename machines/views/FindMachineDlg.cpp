/*
 * Shows the drives a search found as one checkable row each and hands back the checked ones. Fill
 * adds the rows in m_found order, and Chosen maps rows back to m_found by position, so the two
 * must stay in step. The link text and the address format depend on the search's link kind, where
 * 1 means Ethernet.
 */
#include "FindMachineDlg.h"

#include "DriveModelText.h"
#include "Ipv4Text.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kColumnGap = 16;

} // namespace

CFindMachineDlg::CFindMachineDlg(CKSLanHandle* lanHandle, const tagSearchLink& link,
                                 std::vector<tagFoundMachine> found, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_found(std::move(found)), m_list(new QTreeWidget(this)) {
    SetLanHandlePoint(lanHandle);
    AddControl(m_list, kFoundList);
    m_list->setRootIsDecorated(false);
    // Setting three header labels fixes the column count that the width loop below walks.
    m_list->setHeaderLabels({Text("IDS_CFindMachineDlg_str1"), Text("IDS_CFindMachineDlg_str2"),
                             Text("IDS_CFindMachineDlg_str3")});
    m_list->setMinimumWidth(420);
    // Filled before the columns are sized, so resizeColumnToContents measures the real texts.
    Fill(link);
    // Room between the columns, so that neighbouring texts never touch; the last one
    // takes the rest of the width.
    for (int column = 0; column + 1 < m_list->columnCount(); ++column) {
        m_list->resizeColumnToContents(column);
        m_list->setColumnWidth(column, m_list->columnWidth(column) + kColumnGap);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFindMachineDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFindMachineDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

std::string CFindMachineDlg::AddressText(const tagSearchLink& link, const tagFoundMachine& found) {
    if (link.nLinkKind == 1)
        return FormatIpv4(found.nIpAddress);
    // Any kind other than 1 is treated as serial: port 3 with slave 5 gives "COM3--5".
    std::string text = "COM";
    text.append(std::to_string(link.serial.nPort))
        .append("--")
        .append(std::to_string(found.nSerialAddress));
    return text;
}

void CFindMachineDlg::Fill(const tagSearchLink& link) {
    const QString kind =
        Text(link.nLinkKind == 1 ? "IDS_CFindMachineDlg_str4" : "IDS_CFindMachineDlg_str5");
    for (const tagFoundMachine& found : m_found) {
        // A drive that reported no model gets a language text instead of an empty cell.
        const QString model =
            found.strModel.empty()
                ? Text("IDS_CMachine_str47")
                : QString::fromStdString(DriveModelText(found.strModel, LanHandle()));
        auto* row = new QTreeWidgetItem(
            m_list, {kind, QString::fromStdString(AddressText(link, found)), model});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Checked);
    }
}

std::vector<tagFoundMachine> CFindMachineDlg::Chosen() const {
    std::vector<tagFoundMachine> chosen;
    // Bounded by both the row count and m_found, so a row added outside Fill cannot index past the
    // found list.
    for (int i = 0; i < m_list->topLevelItemCount() && size_t(i) < m_found.size(); ++i)
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            chosen.push_back(m_found[size_t(i)]);
    return chosen;
}

void CFindMachineDlg::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    CDialogBase::showEvent(event);
}
