/*
 * Watches captured frames on one of the project's links. LinksOf merges drives that share a
 * CFrameCapture into one link entry. The window reloads that list when it is built and on every
 * poll, and keeps watching the same capture when the list changes. The watched capture is open
 * only while the window is visible: showing opens it, and hiding or destruction closes it. Every
 * 250 ms a poll pulls frames past the last sequence number into a buffer bounded by the capacity
 * spin box. It also adds new device addresses to the filter and appends rows that pass the filter.
 * Changing the filter or capacity rebuilds the table from the buffer.
 */
#include "FrameMonitorWnd.h"

#include "DatabaseTypes.h"
#include "Machine.h"
#include "ProjectHolder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

namespace {

constexpr int kPollMs = 250;
constexpr int kMinFrames = 10;
constexpr int kMaxFrames = 100000;
// The columns are, in order, time, direction, device, hex bytes and decoded text, as AppendRow
// fills them.
constexpr int kColumns = 5;

void Name(QWidget* widget, const QString& name) {
    widget->setObjectName(name);
    widget->setAccessibleName(name);
}

} // namespace

CFrameMonitorWnd::CFrameMonitorWnd(const CKSLanHandle& lan, LinkSource links, QWidget* parent)
    : QWidget(parent), m_texts(lan), m_source(std::move(links)) {
    Name(this, "CFrameMonitorWnd");
    setWindowTitle(m_texts.Text("IDS_CFrameMonitorWnd_str1"));
    m_table = new QTableWidget(0, kColumns, this);
    Name(m_table, "CFrameMonitorWnd frames");
    m_table->setHorizontalHeaderLabels(
        {m_texts.Text("IDS_CFrameMonitorWnd_str9"), m_texts.Text("IDS_CFrameMonitorWnd_str10"),
         m_texts.Text("IDS_CFrameMonitorWnd_str3"), m_texts.Text("IDS_CFrameMonitorWnd_str11"),
         m_texts.Text("IDS_CFrameMonitorWnd_str12")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->setColumnWidth(0, 130);
    m_table->setColumnWidth(1, 80);
    m_table->setColumnWidth(2, 80);
    m_table->setColumnWidth(3, 300);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildToolRow());
    layout->addWidget(m_table, 1);
    resize(900, 420);

    // The timer is created stopped, and only showEvent starts it, so a hidden window never polls.
    // UpdateLinks fills the combo now but opens no capture, because the window is not yet visible.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CFrameMonitorWnd::Poll);
    UpdateLinks();
}

CFrameMonitorWnd::~CFrameMonitorWnd() {
    // Releases the capture that showEvent or SelectLink opened.
    if (const tagMonitoredLink* link = Current())
        link->capture->Close();
}

QWidget* CFrameMonitorWnd::BuildToolRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto label = [&](const char* key, QWidget* buddy) {
        auto* l = new QLabel(m_texts.Text(key), row);
        Name(l, QStringLiteral("CFrameMonitorWnd ") + key);
        l->setBuddy(buddy);
        layout->addWidget(l);
        layout->addWidget(buddy);
    };
    m_link = new QComboBox(row);
    Name(m_link, m_texts.Text("IDS_CFrameMonitorWnd_str2"));
    m_link->setMinimumContentsLength(18);
    m_link->setPlaceholderText(m_texts.Text("IDS_CFrameMonitorWnd_str17"));
    label("IDS_CFrameMonitorWnd_str2", m_link);
    m_device = new QComboBox(row);
    Name(m_device, m_texts.Text("IDS_CFrameMonitorWnd_str3"));
    // Item 0 stands for every device: Shown treats index 0 as no filter, and AddDevice inserts
    // addresses only after it.
    m_device->addItem(m_texts.Text("IDS_CFrameMonitorWnd_str4"));
    m_device->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label("IDS_CFrameMonitorWnd_str3", m_device);
    m_capacity = new QSpinBox(row);
    Name(m_capacity, m_texts.Text("IDS_CFrameMonitorWnd_str5"));
    m_capacity->setRange(kMinFrames, kMaxFrames);
    // The default capacity is subject to the spin box range of 10 to 100000.
    m_capacity->setValue(static_cast<int>(CFrameCapture::kDefaultCapacity));
    label("IDS_CFrameMonitorWnd_str5", m_capacity);
    m_pause = new QCheckBox(m_texts.Text("IDS_CFrameMonitorWnd_str6"), row);
    Name(m_pause, m_pause->text());
    layout->addWidget(m_pause);
    layout->addStretch(1);
    m_copy = new QPushButton(m_texts.Text("IDS_CFrameMonitorWnd_str7"), row);
    Name(m_copy, m_copy->text());
    layout->addWidget(m_copy);
    m_save = new QPushButton(m_texts.Text("IDS_CFrameMonitorWnd_str8"), row);
    Name(m_save, m_save->text());
    layout->addWidget(m_save);

    // Connected only after all widgets are set up, so setting initial values fires no handler.
    connect(m_link, &QComboBox::currentIndexChanged, this, &CFrameMonitorWnd::SelectLink);
    connect(m_device, &QComboBox::currentIndexChanged, this, &CFrameMonitorWnd::Refill);
    connect(m_capacity, &QSpinBox::valueChanged, this, &CFrameMonitorWnd::OnCapacity);
    connect(m_copy, &QPushButton::clicked, this, &CFrameMonitorWnd::OnCopy);
    connect(m_save, &QPushButton::clicked, this, &CFrameMonitorWnd::OnSave);
    return row;
}

// Drives without a capture or without project info are skipped. A drive sharing an earlier drive's
// capture only adds its key to that entry's name: "COM3: A" becomes "COM3: A, B". The port label
// comes from the first drive: its first Ethernet port for UDP, otherwise its serial port.
std::vector<tagMonitoredLink> CFrameMonitorWnd::LinksOf(const CProjectHolder& holder) {
    std::vector<tagMonitoredLink> links;
    std::map<CFrameCapture*, size_t> known;
    for (size_t i = 0; i < holder.Count(); ++i) {
        CMachine* machine = holder.Machine(i);
        const auto info = machine ? holder.InfoOf(machine) : std::nullopt;
        auto capture = machine ? machine->LinkCapture() : nullptr;
        if (!capture || !info)
            continue;
        const QString drive = QString::fromStdString(info->strKey);
        if (const auto it = known.find(capture.get()); it != known.end()) {
            links[it->second].name += QStringLiteral(", ") + drive;
            continue;
        }
        const bool udp = machine->LinkKind() == kLinkEthernet;
        const QString port = udp ? QStringLiteral("UDP %1").arg(info->nEthernetPort1)
                                 : QStringLiteral("COM%1").arg(info->nSerialPort);
        known[capture.get()] = links.size();
        links.push_back({port + QStringLiteral(": ") + drive, std::move(capture),
                         udp ? COMMU_TYPE_UDP : COMMU_TYPE_SERIAL});
    }
    return links;
}

const tagMonitoredLink* CFrameMonitorWnd::Current() const {
    // m_watched is -1 when nothing is watched. Any index outside the list also counts as none.
    return m_watched >= 0 && m_watched < static_cast<int>(m_links.size()) ? &m_links[m_watched]
                                                                          : nullptr;
}

void CFrameMonitorWnd::UpdateLinks() {
    std::vector<tagMonitoredLink> links = m_source ? m_source() : std::vector<tagMonitoredLink>{};
    // The same captures and names in the same order mean nothing changed. Returning here keeps the
    // combo, buffer and table untouched across polls.
    const bool same = std::equal(links.begin(), links.end(), m_links.begin(), m_links.end(),
                                 [](const tagMonitoredLink& a, const tagMonitoredLink& b) {
                                     return a.capture == b.capture && a.name == b.name;
                                 });
    if (same)
        return;
    // Taken before m_links is replaced, because Current indexes the old list.
    const auto watched = Current() ? Current()->capture : nullptr;
    // Blocks signals so that clearing and refilling the combo does not call SelectLink.
    QSignalBlocker block(m_link);
    m_links = std::move(links);
    m_link->clear();
    int keep = -1;
    for (size_t i = 0; i < m_links.size(); ++i) {
        m_link->addItem(m_links[i].name);
        if (m_links[i].capture == watched)
            keep = static_cast<int>(i);
    }
    // If the watched capture is still listed, only its index moves. The capture stays open and the
    // buffered frames are kept.
    if (keep >= 0) {
        m_watched = keep;
        m_link->setCurrentIndex(keep);
        return;
    }
    // The capture has left the list. It is closed only when visible, since only then was it
    // opened. m_watched is cleared first so SelectLink does not close it again, and then the first
    // link, or none, is selected.
    if (watched && isVisible())
        watched->Close();
    m_watched = -1;
    SelectLink(m_links.empty() ? -1 : 0);
}

void CFrameMonitorWnd::SelectLink(int index) {
    // Closes the old capture before switching. The buffer, sequence cursor, device entries and
    // table belonged to the old link, so all are reset.
    if (const tagMonitoredLink* old = Current())
        old->capture->Close();
    m_watched = index;
    m_frames.clear();
    m_lastSeq = 0;
    {
        QSignalBlocker block(m_device);
        while (m_device->count() > 1)
            m_device->removeItem(1);
        m_device->setCurrentIndex(0);
    }
    m_table->setRowCount(0);
    // When called from UpdateLinks, the combo is brought in line without re-entering SelectLink.
    if (m_link->currentIndex() != index) {
        QSignalBlocker block(m_link);
        m_link->setCurrentIndex(index);
    }
    // Opens with the spin box capacity only when visible; otherwise showEvent opens it later.
    if (const tagMonitoredLink* link = Current(); link && isVisible())
        link->capture->Open(static_cast<size_t>(m_capacity->value()));
}

void CFrameMonitorWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (const tagMonitoredLink* link = Current())
        link->capture->Open(static_cast<size_t>(m_capacity->value()));
    m_timer->start(kPollMs);
}

void CFrameMonitorWnd::hideEvent(QHideEvent* event) {
    // Stops the timer before closing, so no poll runs against a closed capture.
    m_timer->stop();
    if (const tagMonitoredLink* link = Current())
        link->capture->Close();
    QWidget::hideEvent(event);
}

void CFrameMonitorWnd::OnCapacity(int capacity) {
    // Reopens the capture with the new size and trims the local buffer from the oldest end.
    // Lowering 500 to 100 drops the 400 oldest frames.
    if (const tagMonitoredLink* link = Current(); link && isVisible())
        link->capture->Open(static_cast<size_t>(capacity));
    while (m_frames.size() > static_cast<size_t>(capacity))
        m_frames.pop_front();
    Refill();
}

void CFrameMonitorWnd::Poll() {
    UpdateLinks();
    const tagMonitoredLink* link = Current();
    if (link == nullptr || m_pause->isChecked())
        return;
    // Returns frames after the cursor, and the loop moves the cursor to each frame's sequence
    // number. While paused nothing is pulled, so on resume the next poll picks up from the cursor.
    std::vector<tagCapturedFrame> fresh = link->capture->Since(m_lastSeq);
    const size_t capacity = static_cast<size_t>(m_capacity->value());
    for (tagCapturedFrame& frame : fresh) {
        m_lastSeq = frame.nSeq;
        AddDevice(frame.nDevAddr);
        if (Shown(frame))
            AppendRow(frame);
        m_frames.push_back(std::move(frame));
        if (m_frames.size() > capacity)
            m_frames.pop_front();
    }
    // Rows are capped separately from the buffer, because a device filter can leave fewer rows
    // than frames. The oldest rows go first.
    while (m_table->rowCount() > static_cast<int>(capacity))
        m_table->removeRow(0);
    if (!fresh.empty())
        m_table->scrollToBottom();
}

void CFrameMonitorWnd::AddDevice(uint32_t address) {
    // The address is the item's data, so a match means the device is already listed.
    if (m_device->findData(address) >= 0)
        return;
    const QString text = CLinkTexts::Device(Current()->type, address);
    // Keeps the entries after item 0 sorted by address. With 1 and 5 listed, 3 is inserted at
    // index 2.
    int at = 1;
    while (at < m_device->count() && m_device->itemData(at).toUInt() < address)
        ++at;
    // Blocked so that the insertion does not trigger Refill.
    QSignalBlocker block(m_device);
    m_device->insertItem(at, text, address);
}

bool CFrameMonitorWnd::Shown(const tagCapturedFrame& frame) const {
    // Index 0 (every device) and -1 (an empty combo) both show every frame.
    return m_device->currentIndex() <= 0 || m_device->currentData().toUInt() == frame.nDevAddr;
}

void CFrameMonitorWnd::AppendRow(const tagCapturedFrame& frame) {
    const enCommuType type = Current()->type;
    const QString cells[kColumns] = {CLinkTexts::Time(frame.nTimeUs),
                                     m_texts.Direction(frame.bSent),
                                     CLinkTexts::Device(type, frame.nDevAddr),
                                     CLinkTexts::Hex(frame.bytes), m_texts.Decoded(type, frame)};
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    for (int column = 0; column < kColumns; ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        // Hex and decoded text can be long and rows do not wrap, so a tooltip shows the full text.
        if (column == 3 || column == 4)
            item->setToolTip(cells[column]);
        m_table->setItem(row, column, item);
    }
    // The line of a row, for copy and save.
    m_table->item(row, 0)->setData(Qt::UserRole, m_texts.Line(type, frame));
}

void CFrameMonitorWnd::Refill() {
    // Rebuilds from the buffer, so the table reflects the current filter and capacity. With no
    // link, it stays empty.
    m_table->setRowCount(0);
    if (Current() == nullptr)
        return;
    for (const tagCapturedFrame& frame : m_frames)
        if (Shown(frame))
            AppendRow(frame);
}

QStringList CFrameMonitorWnd::Lines(bool selectedOnly) const {
    QStringList lines;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Reads the rows as displayed, so the device filter applies. Selection is read from the
        // first cell, which whole-row selection keeps in step.
        const QTableWidgetItem* first = m_table->item(row, 0);
        if (first && (!selectedOnly || first->isSelected()))
            lines << first->data(Qt::UserRole).toString();
    }
    return lines;
}

void CFrameMonitorWnd::OnCopy() {
    QStringList lines = Lines(true);
    // When no row is selected, every row is copied.
    if (lines.isEmpty())
        lines = Lines(false);
    QGuiApplication::clipboard()->setText(lines.join('\n'));
}

bool CFrameMonitorWnd::SaveAs(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QStringList header = {
        m_texts.Text("IDS_CFrameMonitorWnd_str9"), m_texts.Text("IDS_CFrameMonitorWnd_str10"),
        m_texts.Text("IDS_CFrameMonitorWnd_str3"), m_texts.Text("IDS_CFrameMonitorWnd_str11"),
        m_texts.Text("IDS_CFrameMonitorWnd_str12")};
    // Writes a tab-joined header line, then each row's line, joined by newlines and encoded as
    // UTF-8, with a final newline. It succeeds only when every byte is written and the flush
    // succeeds.
    const QByteArray text = (QStringList{header.join('\t')} + Lines(false)).join('\n').toUtf8();
    return file.write(text + '\n') == text.size() + 1 && file.flush();
}

void CFrameMonitorWnd::OnSave() {
    const QString path =
        QFileDialog::getSaveFileName(this, m_texts.Text("IDS_CFrameMonitorWnd_str8"), QString(),
                                     m_texts.Text("IDS_CFrameMonitorWnd_str15"));
    // An empty path means the dialog was cancelled, so nothing is written and no warning is shown.
    if (!path.isEmpty() && !SaveAs(path))
        QMessageBox::warning(this, windowTitle(), m_texts.Text("IDS_CFrameMonitorWnd_str16"));
}
