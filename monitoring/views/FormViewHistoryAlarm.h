#pragma once

#include "HistoryDateBar.h"
#include "HistoryRows.h"

#include <QWidget>

#include <vector>

class CConverterFile;
class CKSLanHandle;
class CTreeListCtrl;
class QPushButton;

// The fault history of one drive: the fault records of the day the date bar shows, one
// row per record, with a column per fault parameter. Reads the drive file only through
// its locked copies, so the machine object may store faults meanwhile.
class CFormViewHistoryAlarm : public QWidget {
    Q_OBJECT
public:
    CFormViewHistoryAlarm(const CKSLanHandle* lan, QWidget* parent = nullptr);

    // Rebuilds the columns for the drive and shows today's records. The file must outlive
    // the view or the next SetDrive.
    void SetDrive(const tagRecordModel& model, CConverterFile* file);
    // The machine object stored a fault: today's rows are read again when today is shown.
    void OnFaultRecord();
    // Shows a day's records; false, with rows and date kept, when they cannot be read.
    bool ShowDay(const tagHistoryDate& date);
    // Writes the shown rows with their titles as CSV; false when the file cannot be written.
    bool ExportCsv(const QString& path) const;

    CHistoryDateBar* DateBar() const { return m_dateBar; }
    CTreeListCtrl* List() const { return m_list; }
    QPushButton* ExportButton() const { return m_export; }

private:
    QString Text(const char* key) const;
    void RebuildColumns();
    void FillRows();
    void OnExport();

    const CKSLanHandle* m_lan;
    CHistoryDateBar* m_dateBar;
    CTreeListCtrl* m_list;
    QPushButton* m_export;
    tagRecordModel m_model;
    CConverterFile* m_file = nullptr;
    std::vector<tagFaultColumn> m_columns;
    CRowTexts m_titles;
    std::vector<CRowTexts> m_rows;
};
