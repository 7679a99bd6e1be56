/*
 * Builds the add-signal dialog as a tree. Each drive of the acquisition gets a top-level item;
 * under it go the rows that OscOfferedRows offers for that drive, and under those their bit rows.
 * Each signal item stores its drive number and signal-table row in two item data roles. Checked
 * walks the whole tree and collects the checked items that carry a row. TakeChecked hands each
 * pair to the acquisition while the data store has fewer than kOscChannels used channels. The tree
 * is filled once, from the constructor.
 */
#include "DlgAddSingal.h"

#include "DatabaseTypes.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "OscAcquisition.h"
#include "OscData.h"
#include "OscSignalChoice.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kRoleDrive = Qt::UserRole;
// Only signal items get this role; top-level drive items lack it, which is how Checked skips them.
constexpr int kRoleRow = Qt::UserRole + 1;

} // namespace

CDlgAddSingal::CDlgAddSingal(const CKSLanHandle* lan, COscData& data, COscAcquisition& acquisition,
                             QWidget* parent)
    : QDialog(parent), m_lan(lan), m_data(data), m_acquisition(acquisition),
      m_tree(new QTreeWidget(this)) {
    setObjectName("CDlgAddSingal");
    setWindowTitle(Text("IDS_CDlgAddSingal_str1"));
    setAccessibleName(windowTitle());
    m_tree->setObjectName("CDlgAddSingal tree");
    m_tree->setAccessibleName(Text("IDS_CDlgAddSingal_str1"));
    m_tree->setHeaderHidden(true);
    m_tree->setFont(QFont("Arial", font().pointSize()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Text("IDS_CDlgAddSingal_str2"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Text("IDS_CDlgAddSingal_str3"));
    for (QAbstractButton* button : buttons->buttons())
        button->setAccessibleName(button->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
    resize(420, 520);
    Fill();
}

QString CDlgAddSingal::Text(const char* key) const {
    // Without a language handle the key itself becomes the text.
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

void CDlgAddSingal::Fill() {
    // Drive numbers run from 1 to DriveCount; the same n is passed to Drive and stored in
    // kRoleDrive.
    for (int n = 1; n <= m_acquisition.DriveCount(); ++n) {
        const COscMachineDrive* drive = m_acquisition.Drive(n);
        const tagSignalTable* table = drive->Signals();
        auto* top = new QTreeWidgetItem(
            m_tree, {QString("%1: %2").arg(n).arg(QString::fromStdString(drive->Model()))});
        // A drive without a signal table still gets its top-level item, but no children.
        if (!table)
            continue;
        // Names the new item after table->entries[row], so every row passed in must lie inside the
        // table.
        auto leaf = [&](QTreeWidgetItem* parent, int row, bool checkable) {
            auto* item = new QTreeWidgetItem(
                parent, {QString::fromStdString(table->entries[static_cast<size_t>(row)].name)});
            item->setData(0, kRoleDrive, n);
            item->setData(0, kRoleRow, row);
            // A row without bOffered gets no check box; it can still hold its bits as children but
            // never shows as checked.
            if (checkable)
                item->setCheckState(0, Qt::Unchecked);
            return item;
        };
        for (const tagOscOfferedRow& offered : OscOfferedRows(m_data, n, drive->Model(), *table)) {
            QTreeWidgetItem* item = leaf(top, offered.nRow, offered.bOffered);
            for (int bit : offered.bits)
                leaf(item, bit, true);
        }
        // Only drive 1 starts expanded.
        top->setExpanded(n == 1);
    }
}

std::vector<std::pair<int, int>> CDlgAddSingal::Checked() const {
    std::vector<std::pair<int, int>> checked;
    // The iterator visits items depth-first in tree order, so a row's bits follow the row itself.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kRoleRow).isValid() && (*it)->checkState(0) == Qt::Checked)
            checked.emplace_back((*it)->data(0, kRoleDrive).toInt(),
                                 (*it)->data(0, kRoleRow).toInt());
    return checked;
}

int CDlgAddSingal::TakeChecked() {
    int taken = 0;
    // The used count is checked again before each add, so rows past the limit are skipped. A
    // negative AddSignal result counts as not taken.
    for (const auto& [drive, row] : Checked())
        if (m_data.UsedCount() < kOscChannels && m_acquisition.AddSignal(drive, row) >= 0)
            ++taken;
    return taken;
}
