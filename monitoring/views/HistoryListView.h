#pragma once

#include "HistoryDateBar.h"
#include "HistoryRows.h"
#include "MonitorHost.h"

#include <QWidget>

#include <vector>

class CConverterFile;
class CKSLanHandle;
class CMachine;
class CTreeListCtrl;
class QPushButton;

// The frame of the history views: the date bar, an export button and a list with one row
// per record of the shown day, of one day file type. Reads the drive file only through
// its locked copies, so the machine object may store records meanwhile. The views say
// which columns a drive's records have and how a record becomes a row.
class CHistoryListView : public QWidget {
    Q_OBJECT
public:
    // recordMessage: the machine object's message that says it stored such a record.
    CHistoryListView(const CKSLanHandle* lan, int dayFileType, uint32_t recordMessage,
                     const QString& name, QWidget* parent);

    // Takes the drives, files and messages of the program: the view then shows the
    // machine object SetMachine names and refreshes on that drive's new records.
    void Follow(const tagMonitorHost& host);
    // Shows a drive of the project (its model, link and file), or nothing with null.
    void SetMachine(CMachine* machine);
    CMachine* Machine() const { return m_machine; }
    // Rebuilds the columns for the drive and shows today's records. The file must outlive
    // the view or the next SetDrive.
    void SetDrive(const tagRecordModel& model, CConverterFile* file);
    // The machine object stored a record: the records added to today's file since are
    // appended when today is shown.
    void OnNewRecord();
    // Shows a day's records; false, with rows and date kept, when they cannot be read.
    bool ShowDay(const tagHistoryDate& date);
    // Writes the shown rows with their titles as CSV; false when the file cannot be written.
    bool ExportCsv(const QString& path) const;
    // The days a range export may span: the day files of a date are reused a year later.
    static constexpr int kMaxRangeDays = 366;
    // Writes the records of the days from one date to another (both included) as CSV with
    // the shown titles, days whose file cannot be read left out; false for a range the
    // exports refuse (see CHistoryDate::Range), without a drive, or when the file cannot be
    // written.
    bool ExportRangeCsv(const QString& path, const tagHistoryDate& from,
                        const tagHistoryDate& to) const;

    CHistoryDateBar* DateBar() const { return m_dateBar; }
    CTreeListCtrl* List() const { return m_list; }
    QPushButton* ExportButton() const { return m_export; }
    QPushButton* ExportRangeButton() const { return m_exportRange; }

protected:
    QString Text(const char* key) const;
    const tagRecordModel& Model() const { return m_model; }
    // Called when the drive changes, before the titles are asked for.
    virtual void PrepareColumns() {}
    virtual CRowTexts Titles() const = 0;
    virtual CRowTexts Row(const tagHistoryDate& date, const tagValueInfo& record) const = 0;

private:
    void RebuildColumns();
    void FillRows();
    void AppendRows(size_t from);
    void OnExport();
    void OnExportRange();
    // The CSV file to write, "" when none was chosen.
    QString AskCsvPath(const QString& caption);

    const CKSLanHandle* m_lan;
    const int m_dayFileType;
    const uint32_t m_recordMessage;
    tagMonitorHost m_host;
    CMachine* m_machine = nullptr;
    CHistoryDateBar* m_dateBar;
    CTreeListCtrl* m_list;
    QPushButton* m_export;
    QPushButton* m_exportRange;
    tagRecordModel m_model;
    CConverterFile* m_file = nullptr;
    CRowTexts m_titles;
    std::vector<CRowTexts> m_rows;
};
