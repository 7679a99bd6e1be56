/*
 * Shows the channels in use as table rows and edits them. Rebuild maps each used channel of
 * COscData to a row, in channel order, keeping that map in m_rows, and sets up the first column's
 * number, check box and colour. Refresh fills the other columns from the trend's ListRow and the
 * drive's link state. When the count of used channels has changed, it falls back to Rebuild. The
 * buttons and double-clicks change COscData through dialogs, then rebuild and emit
 * channelsChanged; ticking a row's check box writes the channel's visibility straight into
 * COscData.
 */
#include "FormviewOsciListBar.h"

#include "DlgAddSingal.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "OscAcquisition.h"
#include "OscData.h"
#include "SignalProperty.h"
#include "Trend.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Column titles, in column order.
constexpr std::array<const char*, CFormviewOsciListBar::COL_COUNT> kTitles = {
    "IDS_CFormviewOsciListBar_str20", "IDS_CFormviewOsciListBar_str21",
    "IDS_CFormviewOsciListBar_str22", "IDS_CFormviewOsciListBar_str23",
    "IDS_CFormviewOsciListBar_str24", "IDS_CFormviewOsciListBar_str25",
    "IDS_CFormviewOsciListBar_str26", "IDS_CFormviewOsciListBar_str27",
    "IDS_CFormviewOsciListBar_str28", "IDS_CFormviewOsciListBar_str29",
    "IDS_CFormviewOsciListBar_str30", "IDS_CFormviewOsciListBar_str31"};

// Unpacks a COLORREF with red in the low byte: 0x563412 gives red 0x12, green 0x34, blue 0x56.
QColor FromColorRef(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Inverse of FromColorRef; the alpha channel is dropped.
uint32_t ToColorRef(const QColor& c) {
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

} // namespace

CFormviewOsciListBar::CFormviewOsciListBar(const CKSLanHandle* lan, COscData& data, CTrend& trend,
                                           COscAcquisition& acquisition, QWidget* parent)
    : QWidget(parent), m_lan(lan), m_data(data), m_trend(trend), m_acquisition(acquisition),
      m_table(new QTableWidget(0, COL_COUNT, this)) {
    setObjectName("CFormviewOsciListBar");
    setAccessibleName("CFormviewOsciListBar");
    m_table->setObjectName("CFormviewOsciListBar list");
    m_table->setAccessibleName("CFormviewOsciListBar list");
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    QStringList titles;
    for (const char* key : kTitles)
        titles << Text(key);
    m_table->setHorizontalHeaderLabels(titles);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A double-click on the channel column opens the colour dialog, on any other column the
    // properties dialog; both act on the current row.
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            [this](int, int column) { column == COL_CHANNEL ? OnColor() : OnProperties(); });
    // Rebuild and Refresh block the table's signals, so this handler only sees check boxes the
    // user ticks; the row bound keeps a stale item from indexing past m_rows.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != COL_CHANNEL || item->row() >= int(m_rows.size()))
            return;
        m_data.Channel(m_rows[size_t(item->row())]).bVisible = item->checkState() == Qt::Checked;
        emit channelsChanged();
    });

    auto* buttons = new QHBoxLayout;
    // Button appends to m_buttons in call order, so Add is index 0 and Delete index 1, which
    // SetSampling relies on.
    buttons->addWidget(Button("IDS_OSC_TOOL_ADD_Str", &CFormviewOsciListBar::OnAdd));
    buttons->addWidget(Button("IDS_OSC_TOOL_DEL_Str", &CFormviewOsciListBar::OnDelete));
    buttons->addWidget(Button("IDS_CFormviewOsciListBar_str32", &CFormviewOsciListBar::OnColor));
    buttons->addWidget(
        Button("IDS_CFormviewOsciListBar_str33", &CFormviewOsciListBar::OnProperties));
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_table);
    Rebuild();
}

// Without a language handle the key itself is shown.
QString CFormviewOsciListBar::Text(const char* key) const {
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

QPushButton* CFormviewOsciListBar::Button(const char* key, void (CFormviewOsciListBar::*slot)()) {
    auto* button = new QPushButton(Text(key), this);
    button->setObjectName(key);
    button->setAccessibleName(button->text());
    connect(button, &QPushButton::clicked, this, slot);
    m_buttons.push_back(button);
    return button;
}

// Only Add and Delete are disabled; colour and properties stay available while sampling.
void CFormviewOsciListBar::SetSampling(bool sampling) {
    // Adding and deleting change the drives' configuration blocks: not while they stream.
    m_buttons[0]->setEnabled(!sampling);
    m_buttons[1]->setEnabled(!sampling);
}

int CFormviewOsciListBar::SelectedChannel() const {
    const int row = m_table->currentRow();
    // Maps the table row back to its channel through m_rows; no current row, or a row past m_rows,
    // gives -1.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : -1;
}

QString CFormviewOsciListBar::StateText(int driveNumber) const {
    // A drive number unknown to the acquisition gives an empty text; any connection state other
    // than connected or lost gets the third text.
    const CMachine* machine = m_acquisition.Machine(driveNumber);
    if (!machine)
        return {};
    switch (machine->GetConnectState()) {
    case kMachineConnected:
        return Text("IDS_CFormviewStatus_str2");
    case kMachineLost:
        return Text("IDS_CFormviewStatus_str3");
    default:
        return Text("IDS_CFormviewAlarm_str6");
    }
}

void CFormviewOsciListBar::Rebuild() {
    // Blocks itemChanged, so setting check states here does not write back into COscData.
    const QSignalBlocker blocker(m_table);
    m_rows.clear();
    // Rows follow channel order: with channels 2 and 5 in use, row 0 is channel 2 and row 1 is
    // channel 5.
    for (int i = 0; i < kOscChannels; ++i)
        if (m_data.Channel(i).bUsed)
            m_rows.push_back(i);
    m_table->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const tagOscChannel& channel = m_data.Channel(m_rows[size_t(r)]);
        // Items are created only where a cell has none, so rows kept from an earlier build reuse
        // theirs.
        for (int c = 0; c < COL_COUNT; ++c)
            if (!m_table->item(r, c))
                m_table->setItem(r, c, new QTableWidgetItem);
        QTableWidgetItem* first = m_table->item(r, COL_CHANNEL);
        // Shown one-based: channel 0 reads 1.
        first->setText(QString::number(m_rows[size_t(r)] + 1));
        first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
        first->setCheckState(channel.bVisible ? Qt::Checked : Qt::Unchecked);
        first->setBackground(FromColorRef(channel.crColor));
        // White text on dark fills and black on light ones, split at lightness 128.
        first->setForeground(FromColorRef(channel.crColor).lightness() < 128 ? Qt::white
                                                                             : Qt::black);
    }
    // The row count now matches the used channels, so Refresh does not call Rebuild again.
    Refresh();
}

void CFormviewOsciListBar::Refresh() {
    // Counting used channels catches channels taken or released elsewhere; a different count means
    // the rows are stale.
    int used = 0;
    for (int i = 0; i < kOscChannels; ++i)
        used += m_data.Channel(i).bUsed ? 1 : 0;
    if (used != int(m_rows.size()))
        return Rebuild();
    const QSignalBlocker blocker(m_table);
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const int channel = m_rows[size_t(r)];
        const tagOscListRow row =
            m_trend.ListRow(channel, m_acquisition.Replay(),
                            StateText(m_data.Channel(channel).nDrive).toStdString(), std::string());
        // The pointers follow column order from COL_SIGNAL on, so texts[c - 1] belongs to column
        // c.
        const std::array<const std::string*, COL_COUNT - 1> texts = {
            &row.signal,  &row.state,   &row.newest,  &row.earlier,  &row.later, &row.difference,
            &row.between, &row.seenMax, &row.seenMin, &row.isSigned, &row.radix};
        for (int c = 1; c < COL_COUNT; ++c)
            m_table->item(r, c)->setText(QString::fromStdString(*texts[size_t(c - 1)]));
    }
}

void CFormviewOsciListBar::OnAdd() {
    CDlgAddSingal dialog(m_lan, m_data, m_acquisition, this);
    // Nothing is rebuilt when the dialog is cancelled or took no signal.
    if (dialog.exec() == QDialog::Accepted && dialog.TakeChecked() > 0) {
        Rebuild();
        emit channelsChanged();
    }
}

void CFormviewOsciListBar::OnDelete() {
    const int channel = SelectedChannel();
    if (channel < 0)
        return;
    // The channel is released in COscData, and the rebuilt rows no longer include it.
    m_data.ReleaseChannel(channel);
    Rebuild();
    emit channelsChanged();
}

void CFormviewOsciListBar::OnColor() {
    const int channel = SelectedChannel();
    if (channel < 0)
        return;
    const QColor color = QColorDialog::getColor(FromColorRef(m_data.Channel(channel).crColor), this,
                                                Text("IDS_CFormviewOsciListBar_str32"));
    // An invalid colour means the dialog was cancelled.
    if (!color.isValid())
        return;
    m_data.Channel(channel).crColor = ToColorRef(color);
    Rebuild();
    emit channelsChanged();
}

void CFormviewOsciListBar::OnProperties() {
    const int channel = SelectedChannel();
    if (channel < 0)
        return;
    // The dialog works on COscData's own channel record, together with the acquisition's replay
    // flag; only an accepted dialog rebuilds the rows.
    CSignalProperty dialog(m_lan, m_data.Channel(channel), m_acquisition.Replay(), this);
    if (dialog.exec() == QDialog::Accepted) {
        Rebuild();
        emit channelsChanged();
    }
}
