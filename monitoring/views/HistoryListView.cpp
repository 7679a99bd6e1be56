/*
 * Builds the shared frame of the history views and moves a drive file's records into its list.
 * SetMachine or SetDrive pick the model and file, rebuild the columns from the subclass's titles
 * and show today through the date bar, which calls ShowDay for every date it is asked to show.
 * Rows are kept as texts in m_rows, which the list, the live append in OnNewRecord and the
 * single-day export all read, while the range export reads each day again.
 */
#include "HistoryListView.h"

#include "ConverterFile.h"
#include "DialogBase.h"
#include "HistoryCsv.h"
#include "HistoryRangeDlg.h"
#include "KSLanHandle.h"
#include "LocalClock.h"
#include "MachineRecordModel.h"
#include "MonitorList.h"
#include "TreeListCtrl.h"

#include <QFileDialog>
#include <QPushButton>
#include <QVBoxLayout>

// The date bar reaches the file only through this callback, so a day ShowDay cannot read leaves
// the bar's date and boxes as they were.
CHistoryListView::CHistoryListView(const CKSLanHandle* lan, int dayFileType, uint32_t recordMessage,
                                   const QString& name, QWidget* parent)
    : QWidget(parent), m_lan(lan), m_dayFileType(dayFileType), m_recordMessage(recordMessage),
      m_dateBar(new CHistoryDateBar(
          lan, [this](const tagHistoryDate& date) { return ShowDay(date); }, this)),
      m_list(new CTreeListCtrl(this)), m_export(new QPushButton(this)),
      m_exportRange(new QPushButton(this)) {
    setAccessibleName(name);
    CMonitorList::Prepare(m_list, name + ".list", true);
    m_export->setText(Text("IDS_CHistoryListView_str1"));
    m_export->setAccessibleName(m_export->text());
    m_exportRange->setText(Text("IDS_CHistoryListView_str4"));
    m_exportRange->setAccessibleName(m_exportRange->text());
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_dateBar, 1);
    bar->addWidget(m_export);
    bar->addWidget(m_exportRange);
    layout->addLayout(bar);
    layout->addWidget(m_list, 1);
    connect(m_export, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(m_exportRange, &QPushButton::clicked, this, [this] { OnExportRange(); });
}

// Without a language handle the key itself is shown as the text.
QString CHistoryListView::Text(const char* key) const {
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

// m_machine is compared when each message arrives, so a later SetMachine changes which drive's
// records refresh the list; messages of other machines, or any while no machine is set, are
// dropped.
void CHistoryListView::Follow(const tagMonitorHost& host) {
    m_host = host;
    m_host.Listen(m_recordMessage, this, [this](CMachine* machine, intptr_t) {
        if (machine != nullptr && machine == m_machine)
            OnNewRecord();
    });
}

// A machine for which the host has no drive file gets its model but a null file, and then shows no
// rows.
void CHistoryListView::SetMachine(CMachine* machine) {
    m_machine = machine;
    if (machine == nullptr)
        SetDrive(tagRecordModel{}, nullptr);
    else
        SetDrive(CMachineRecordModel::Of(*machine, m_lan), m_host.FileOf(machine));
}

// Order matters: the old rows go first and the columns are rebuilt for the new model before
// OnToday asks ShowDay for today's rows; if that read fails the list stays empty, because
// RebuildColumns already deleted its items.
void CHistoryListView::SetDrive(const tagRecordModel& model, CConverterFile* file) {
    m_model = model;
    m_file = file;
    m_rows.clear();
    RebuildColumns();
    m_dateBar->OnToday();
}

void CHistoryListView::RebuildColumns() {
    PrepareColumns();
    m_titles = Titles();
    m_list->DeleteAllItems();
    while (m_list->GetColumnCount() > 0)
        m_list->DeleteColumn(0);
    for (size_t i = 0; i < m_titles.size(); ++i)
        m_list->InsertColumn(static_cast<int>(i), QString::fromStdString(m_titles[i]), TLCFMT_LEFT,
                             i == 0 ? 160 : 100);
}

bool CHistoryListView::ShowDay(const tagHistoryDate& date) {
    std::vector<tagValueInfo> records;
    // Returning before m_rows is cleared keeps the previous day's rows and list when there is no
    // file or the day cannot be read.
    if (m_file == nullptr || !CHistoryRows::ReadDay(*m_file, m_dayFileType, date, records))
        return false;
    m_rows.clear();
    for (const tagValueInfo& record : records)
        m_rows.push_back(Row(date, record));
    FillRows();
    return true;
}

void CHistoryListView::FillRows() {
    m_list->DeleteAllItems();
    AppendRows(0);
}

void CHistoryListView::AppendRows(size_t from) {
    HTREEITEM last = nullptr;
    for (size_t r = from; r < m_rows.size(); ++r) {
        const CRowTexts& row = m_rows[r];
        // Each row's first text becomes the item and the rest fill columns 1 onward; only the last
        // item inserted is scrolled into view, and nothing scrolls when from is already at the
        // end.
        last = m_list->InsertItem(QString::fromStdString(row[0]));
        for (size_t c = 1; c < row.size(); ++c)
            m_list->SetItemText(last, static_cast<int>(c), QString::fromStdString(row[c]));
    }
    if (last)
        m_list->EnsureVisible(last);
}

void CHistoryListView::OnNewRecord() {
    const tagLocalTime now = CLocalClock::Now();
    const tagHistoryDate today{now.nYear, now.nMonth, now.nDay};
    // Nothing is appended without a file or while the bar shows any day but today by the local
    // clock at the moment of the message.
    if (m_file == nullptr || m_dateBar->Date() != today)
        return;
    // Only the new records are copied and added: a day of state records is long.
    std::vector<tagValueInfo> records;
    // The row count is passed as the number of records already held: with 40 rows shown and 43
    // records in the file, the 3 new ones are read and appended from index 40.
    if (!CHistoryRows::ReadDay(*m_file, m_dayFileType, today, records,
                               static_cast<int>(m_rows.size())))
        return;
    const size_t from = m_rows.size();
    for (const tagValueInfo& record : records)
        m_rows.push_back(Row(today, record));
    AppendRows(from);
}

bool CHistoryListView::ExportCsv(const QString& path) const {
    return CHistoryCsv::Save(path.toStdString(), m_titles, m_rows);
}

bool CHistoryListView::ExportRangeCsv(const QString& path, const tagHistoryDate& from,
                                      const tagHistoryDate& to) const {
    // Range caps the span at kMaxRangeDays; an empty result means a range the exports refuse.
    const std::vector<tagHistoryDate> days = CHistoryDate::Range(from, to, kMaxRangeDays);
    if (m_file == nullptr || days.empty())
        return false;
    std::vector<CRowTexts> rows;
    for (const tagHistoryDate& day : days) {
        std::vector<tagValueInfo> records;
        // A day whose file cannot be read adds no rows and does not stop the export.
        if (CHistoryRows::ReadDay(*m_file, m_dayFileType, day, records))
            for (const tagValueInfo& record : records)
                rows.push_back(Row(day, record));
    }
    return CHistoryCsv::Save(path.toStdString(), m_titles, rows);
}

QString CHistoryListView::AskCsvPath(const QString& caption) {
    return QFileDialog::getSaveFileName(this, caption, QString(),
                                        Text("IDS_CHistoryListView_str3"));
}

void CHistoryListView::OnExport() {
    const QString path = AskCsvPath(m_export->text());
    if (!path.isEmpty() && !ExportCsv(path))
        CDialogBase::RunMessageBox(this, m_export->text(), Text("IDS_CHistoryListView_str2"),
                                   QMessageBox::Ok, QMessageBox::Warning);
}

void CHistoryListView::OnExportRange() {
    const tagHistoryDate shown = m_dateBar->Date();
    if (m_file == nullptr || !CHistoryDate::IsValid(shown))
        return;
    // The dialog starts at the seven days ending on the shown date: a shown day 10 gives days 4 to
    // 10.
    CHistoryRangeDlg dialog(m_lan, CHistoryDate::AddDays(shown, -6), shown, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString title = m_exportRange->text();
    // The range is checked before asking for a file, so a refused range warns without opening the
    // file dialog.
    if (CHistoryDate::Range(dialog.From(), dialog.To(), kMaxRangeDays).empty()) {
        CDialogBase::RunMessageBox(this, title, Text("IDS_CHistoryListView_str5"), QMessageBox::Ok,
                                   QMessageBox::Warning);
        return;
    }
    const QString path = AskCsvPath(title);
    if (!path.isEmpty() && !ExportRangeCsv(path, dialog.From(), dialog.To()))
        CDialogBase::RunMessageBox(this, title, Text("IDS_CHistoryListView_str2"), QMessageBox::Ok,
                                   QMessageBox::Warning);
}
