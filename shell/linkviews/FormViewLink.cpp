/*
 * Shows a drive's link counters as a two-column name and value table, read from a CounterSource on
 * each refresh. Refreshes come once a second from a timer and right after a reset. Because the
 * source is asked anew each time, the view follows the drive gaining or losing counters. With
 * none, it shows a note, disables reset and shows every figure as zero. Rows are rewritten in
 * place, and the table is cut to the rows written, so per-code exception rows can appear and
 * vanish between refreshes.
 */
#include "FormViewLink.h"

#include "Machine.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kRefreshMs = 1000;

} // namespace

CFormViewLink* CFormViewLink::OfMachine(const CKSLanHandle& lan, CMachine* machine,
                                        QWidget* parent) {
    // Captures the machine pointer. A null machine, or one whose LinkCounters returns null, yields
    // null, and the view shows its note.
    return new CFormViewLink(
        lan, [machine] { return machine ? machine->LinkCounters() : nullptr; }, parent);
}

CFormViewLink::CFormViewLink(const CKSLanHandle& lan, CounterSource counters, QWidget* parent)
    : QWidget(parent), m_texts(lan), m_counters(std::move(counters)) {
    setObjectName("CFormViewLink");
    setAccessibleName("CFormViewLink");
    m_note = new QLabel(this);
    m_note->setObjectName("CFormViewLink note");
    m_note->setAccessibleName("CFormViewLink note");
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName("CFormViewLink figures");
    m_table->setAccessibleName("CFormViewLink figures");
    m_table->setHorizontalHeaderLabels(
        {m_texts.Text("IDS_CFormViewLink_str14"), m_texts.Text("IDS_CFormViewLink_str15")});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_reset = new QPushButton(m_texts.Text("IDS_CFormViewLink_str13"), this);
    m_reset->setObjectName("CFormViewLink reset");
    m_reset->setAccessibleName(m_reset->text());
    connect(m_reset, &QPushButton::clicked, this, &CFormViewLink::OnReset);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_reset, 0, Qt::AlignRight);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CFormViewLink::Refresh);
    m_timer->start(kRefreshMs);
    // Fills the table at once instead of leaving it empty until the first timeout.
    Refresh();
}

void CFormViewLink::OnReset() {
    // Resets only when counters exist. Refreshing straight after shows the cleared figures without
    // waiting for the timer.
    if (const auto counters = m_counters())
        counters->Reset();
    Refresh();
}

void CFormViewLink::SetRow(int row, const QString& name, const QString& value) {
    // Grows the table when row lies past the end and creates only missing items, so a row written
    // again keeps its items and changes only their text.
    if (m_table->rowCount() <= row)
        m_table->setRowCount(row + 1);
    for (int column = 0; column < 2; ++column) {
        QTableWidgetItem* item = m_table->item(row, column);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            m_table->setItem(row, column, item);
        }
        item->setText(column == 0 ? name : value);
    }
}

void CFormViewLink::Refresh() {
    const auto counters = m_counters();
    m_note->setText(counters ? QString() : m_texts.Text("IDS_CFormViewLink_str17"));
    m_note->setVisible(counters == nullptr);
    m_reset->setEnabled(counters != nullptr);
    // With no counters, the value-initialized figures make every row read zero.
    const tagLinkFigures f = counters ? counters->Snapshot() : tagLinkFigures{};
    const auto count = [](uint64_t n) { return QString::number(n); };
    int row = 0;
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str1"), count(f.nSent));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str2"), count(f.nAccepted));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str3"), count(f.nTimeouts));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str4"), count(f.nCrcErrors));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str5"), count(f.nMismatches));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str6"), count(f.nExceptions));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str7"), count(f.nRetries));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str8"), m_texts.Milliseconds(f.nRttLastUs));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str9"), m_texts.Milliseconds(f.nRttMeanUs));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str10"),
           QStringList{m_texts.Milliseconds(f.nRttP50Us), m_texts.Milliseconds(f.nRttP95Us),
                       m_texts.Milliseconds(f.nRttP99Us)}
               .join(" / "));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str11"), count(f.nStreamPackets));
    SetRow(row++, m_texts.Text("IDS_CFormViewLink_str12"), count(f.nStreamLost));
    // Code 0 is skipped, and only codes with a nonzero count get a row, labeled from a format
    // filled with the code and its name. For example, if only code 2 occurred three times, one
    // extra row with value 3 is added.
    for (int code = 1; code < tagLinkFigures::kExceptionCodes; ++code)
        if (f.nExceptionsByCode[code] > 0)
            SetRow(row++,
                   m_texts.Text("IDS_CFormViewLink_str16")
                       .arg(code)
                       .arg(m_texts.ExceptionName(static_cast<uint8_t>(code))),
                   count(f.nExceptionsByCode[code]));
    // Removes rows left over from an earlier refresh that listed more exception codes.
    m_table->setRowCount(row);
}
