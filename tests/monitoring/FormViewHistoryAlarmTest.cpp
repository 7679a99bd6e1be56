/*
 * Builds a day file of fault records for a VX7100 drive under a manual clock. It checks the fault
 * history view through its list and date bar: shown rows, day moves, box edits, failed reads,
 * refresh on a new fault and CSV exports. The status and alarm-handling views get one test each
 * with the same file and clock setup. Each test sets CLocalClock's source before opening a file
 * and clears it after closing, since records take their day from that clock.
 */
#include "FormViewHistoryAlarm.h"
#include "ConverterFile.h"
#include "FormViewHistoryStatus.h"
#include "FormviewAlarmHandle.h"
#include "HistoryCsv.h"
#include "HistoryRangeDlg.h"
#include "ManualClock.h"
#include "RecordFixture.h"
#include "ShippedLanguage.h"
#include "TempFolder.h"
#include "TreeListCtrl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// The fault history of a VX7100 drive whose file holds two faults of 1 March 2026 and one
// of 31 December (2025: day files are reused a year later), driven through its widgets.
class FormViewHistoryAlarmTest : public ::testing::Test {
protected:
    // The two March faults go in while the clock reads 1 March. CopyByTime, then AddFault under 31
    // December, give the December day its one record. The clock goes back to 1 March 18:00 before
    // the view is made, so SetDrive shows 1 March.
    FormViewHistoryAlarmTest() {
        CLocalClock::SetSource(&m_clock);
        LoadShippedLanguage(m_lan, m_dir / "setting.ini");
        m_drive.strMachineType = "VX7100";
        m_drive.strKey = "D1";
        EXPECT_EQ(m_file.Open(m_dir.Path(), &m_drive), FILE_SUCCESS);
        // The first value is milliseconds into the day: 45'296'000 is 12:34:56, 50'000'000 is
        // 13:53:20 and 3'600'000 is 01:00:00.
        EXPECT_TRUE(m_file.AddFault(Values({45'296'000, 0x5, 0, 0, 14, 5000})));
        EXPECT_TRUE(m_file.AddFault(Values({50'000'000, 0, 0, 0, 1, 100})));
        std::vector<tagValueInfo> unused;
        EXPECT_TRUE(m_file.CopyByTime(CConverterFile::DAY_FAULT, 12, 31, unused));
        m_clock.Set({2026, 12, 31, 9, 0, 0, 0, 4});
        EXPECT_TRUE(m_file.AddFault(Values({3'600'000, 0, 1, 0})));
        m_clock.Set({2026, 3, 1, 18, 0, 0, 0, 0});
        m_view = std::make_unique<CFormViewHistoryAlarm>(&m_lan);
        m_view->SetDrive(m_fixture.model, &m_file);
    }
    ~FormViewHistoryAlarmTest() override {
        // Closes the file before the clock source is cleared; m_view, declared last, is destroyed
        // before m_file.
        m_file.Close();
        CLocalClock::SetSource(nullptr);
    }

    // Gathers the text of every column of one row, in column order.
    QStringList Row(int row) const {
        QStringList cells;
        CTreeListCtrl* list = m_view->List();
        for (int c = 0; c < list->GetColumnCount(); ++c)
            cells << list->GetItemText(list->GetItemOfRow(row), c);
        return cells;
    }
    void Click(int controlId) {
        QTest::mouseClick(m_view->DateBar()->Button(controlId), Qt::LeftButton);
    }

    // Starts at 8:00 on 1 March; the constructor moves it to 31 December and back.
    CManualClock m_clock{tagLocalTime{2026, 3, 1, 8, 0, 0, 0, 0}};
    CTempFolder m_dir;
    CKSLanHandle m_lan;
    tagRecordFixture m_fixture{"VX7100"};
    tagConverterInfo m_drive;
    CConverterFile m_file;
    std::unique_ptr<CFormViewHistoryAlarm> m_view;
};

TEST_F(FormViewHistoryAlarmTest, SetDriveShowsTodaysFaultsUnderTheirTitles) {
    CTreeListCtrl* list = m_view->List();
    // The two fixed columns, Time and Fault, plus the eight fault columns VX7100 builds, make 10.
    ASSERT_EQ(list->GetColumnCount(), 10);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Time");
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Fault");
    EXPECT_EQ(list->model()->headerData(3, Qt::Horizontal).toString(), "Output frequency (Hz)");
    ASSERT_EQ(list->GetItemCount(), 2);
    // The three fault words hold one bit per code, 32 codes per word. 0x5 sets bits 0 and 2 and
    // shows E0 E2, and all zero shows No fault. VX7100 columns start at value 4, so 14 falls under
    // Position and 5000 under Output frequency, shown as 50.00.
    EXPECT_EQ(Row(0).mid(0, 4), (QStringList{"2026-03-01 12:34:56", "E0 E2", "B2", "50.00"}));
    EXPECT_EQ(Row(1).mid(0, 4), (QStringList{"2026-03-01 13:53:20", "No fault", "A1", "1.00"}));
    EXPECT_EQ(m_view->DateBar()->Date(), (tagHistoryDate{2026, 3, 1}));
    EXPECT_EQ(m_view->DateBar()->YearBox()->currentText(), "2026");
    EXPECT_EQ(m_view->DateBar()->Button(CHistoryDateBar::IDC_TODAY)->text(), "Today");
    EXPECT_EQ(m_view->DateBar()->Button(CHistoryDateBar::IDC_NEXT)->accessibleName(), "Next Day");
}

TEST_F(FormViewHistoryAlarmTest, PreviousAndNextCrossTheYearWithTheBoxes) {
    CHistoryDateBar* bar = m_view->DateBar();
    ASSERT_TRUE(bar->ShowDate({2026, 1, 1}));
    Click(CHistoryDateBar::IDC_PREVIOUS);
    EXPECT_EQ(bar->Date(), (tagHistoryDate{2025, 12, 31}));
    // The year box lists 2025 at index 0 and 2026 at 1. Month and day indices count from 0, so 11
    // and 30 are 31 December.
    EXPECT_EQ(bar->YearBox()->currentIndex(), 0);
    EXPECT_EQ(bar->MonthBox()->currentIndex(), 11);
    EXPECT_EQ(bar->DayBox()->currentIndex(), 30);
    ASSERT_EQ(m_view->List()->GetItemCount(), 1);
    EXPECT_EQ(Row(0)[0], "2025-12-31 01:00:00");
    EXPECT_EQ(Row(0)[1], "E32");
    Click(CHistoryDateBar::IDC_NEXT);
    EXPECT_EQ(bar->Date(), (tagHistoryDate{2026, 1, 1}));
    EXPECT_EQ(bar->YearBox()->currentIndex(), 1); // the current year's entry
    // January 2026 fills the day box with 31 days and has no records.
    EXPECT_EQ(bar->DayBox()->count(), 31);
    EXPECT_EQ(m_view->List()->GetItemCount(), 0);
    Click(CHistoryDateBar::IDC_TODAY);
    EXPECT_EQ(bar->Date(), (tagHistoryDate{2026, 3, 1}));
    EXPECT_EQ(m_view->List()->GetItemCount(), 2);
}

TEST_F(FormViewHistoryAlarmTest, ShowReadsTheBoxesWhichFollowTheCalendar) {
    CHistoryDateBar* bar = m_view->DateBar();
    // Picking February shrinks the day box and resets it to the first day.
    bar->MonthBox()->setCurrentIndex(1);
    EXPECT_EQ(bar->DayBox()->count(), 28); // February 2026
    EXPECT_EQ(bar->DayBox()->currentIndex(), 0);
    // After the year change the boxes are set to 31 December 2025, and Show reads them.
    bar->YearBox()->setCurrentIndex(0);
    EXPECT_EQ(bar->MonthBox()->currentIndex(), 0); // a new year starts in January
    bar->MonthBox()->setCurrentIndex(11);
    bar->DayBox()->setCurrentIndex(30);
    Click(CHistoryDateBar::IDC_SHOW);
    EXPECT_EQ(bar->Date(), (tagHistoryDate{2025, 12, 31}));
    EXPECT_EQ(m_view->List()->GetItemCount(), 1);
}

TEST_F(FormViewHistoryAlarmTest, UnreadableDayKeepsDateBoxesAndRows) {
    CHistoryDateBar* bar = m_view->DateBar();
    m_file.Close(); // every query fails now
    // Next fails without moving. Then a changed month box and a failed Show leave the bar on 1
    // March, with its boxes set back to March (index 2) and day 1, and both rows kept.
    Click(CHistoryDateBar::IDC_NEXT);
    bar->MonthBox()->setCurrentIndex(5);
    Click(CHistoryDateBar::IDC_SHOW);
    EXPECT_EQ(bar->Date(), (tagHistoryDate{2026, 3, 1}));
    EXPECT_EQ(bar->MonthBox()->currentIndex(), 2);
    EXPECT_EQ(bar->DayBox()->currentIndex(), 0);
    EXPECT_EQ(m_view->List()->GetItemCount(), 2);
}

TEST_F(FormViewHistoryAlarmTest, NewFaultRefreshesTodayAndExportWritesTheShownRows) {
    // 60'000'000 ms is 16:40:00, and 1 in the third fault word shows E64.
    ASSERT_TRUE(m_file.AddFault(Values({60'000'000, 0, 0, 1, 25, 0})));
    // While today is shown, OnFaultRecord reloads the list and the new third row appears.
    m_view->OnFaultRecord();
    ASSERT_EQ(m_view->List()->GetItemCount(), 3);
    EXPECT_EQ(Row(2).mid(0, 3), (QStringList{"2026-03-01 16:40:00", "E64", "C1"}));
    const std::string path = m_dir / "day.csv";
    ASSERT_TRUE(m_view->ExportCsv(QString::fromStdString(path)));
    const std::string csv = ReadRaw(path);
    // The first line holds the column titles, Position with its trailing space, and lines end in
    // CRLF.
    EXPECT_NE(csv.find("Time,Fault,Position ,Output frequency (Hz),"), std::string::npos);
    EXPECT_NE(csv.find("\r\n2026-03-01 16:40:00,E64,C1,0.00,"), std::string::npos);
    // A folder that does not exist makes the export fail.
    EXPECT_FALSE(m_view->ExportCsv(QString::fromStdString(m_dir / "none/day.csv")));
    // Another day shown: a new fault of today does not replace its rows.
    ASSERT_TRUE(m_view->DateBar()->ShowDate({2025, 12, 31}));
    m_view->OnFaultRecord();
    EXPECT_EQ(m_view->List()->GetItemCount(), 1);
}

TEST_F(FormViewHistoryAlarmTest, RangeExportWritesTheRecordsOfEveryDayWithTheirDates) {
    const std::string path = m_dir / "range.csv";
    // Reads every day from 30 December to 1 March; only 31 December and 1 March hold records,
    // three in all.
    ASSERT_TRUE(m_view->ExportRangeCsv(QString::fromStdString(path), {2025, 12, 30}, {2026, 3, 1}));
    const std::string csv = ReadRaw(path);
    const size_t december = csv.find("\r\n2025-12-31 01:00:00,E32,");
    const size_t march = csv.find("\r\n2026-03-01 12:34:56,E0 E2,B2,");
    EXPECT_NE(december, std::string::npos);
    EXPECT_LT(december, march); // in date order
    EXPECT_NE(csv.find("\r\n2026-03-01 13:53:20,No fault,A1,"), std::string::npos);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4); // titles and three records
    // The shown day stays as it was.
    EXPECT_EQ(m_view->DateBar()->Date(), (tagHistoryDate{2026, 3, 1}));
    EXPECT_EQ(m_view->List()->GetItemCount(), 2);

    // Refused ranges write nothing.
    const std::string refused = m_dir / "refused.csv";
    // An inverted range and a span of over a year are both refused, and no file is made.
    EXPECT_FALSE(
        m_view->ExportRangeCsv(QString::fromStdString(refused), {2026, 3, 2}, {2026, 3, 1}));
    EXPECT_FALSE(
        m_view->ExportRangeCsv(QString::fromStdString(refused), {2025, 1, 1}, {2026, 3, 1}));
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(FormViewHistoryAlarmTest, RangeDialogReadsItsDatesUnderItsCaptions) {
    // From and To read the dialog's date edits, so a date set on the To edit comes straight back
    // from To.
    CHistoryRangeDlg dialog(&m_lan, {2026, 2, 24}, {2026, 3, 1}, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Export a Date Range");
    EXPECT_EQ(dialog.From(), (tagHistoryDate{2026, 2, 24}));
    dialog.ToEdit()->setDate(QDate(2026, 12, 31));
    EXPECT_EQ(dialog.To(), (tagHistoryDate{2026, 12, 31}));
    EXPECT_EQ(dialog.ToEdit()->accessibleName(), "To:");
}

} // namespace

namespace {

// Shows status records under CN. The time title is translated while Torque keeps its English
// title, and the year box shows the year with its Chinese suffix. A second record of today appears
// after OnStateRecord.
TEST(FormViewHistoryStatusTest, StateRecordsOfTheDayWithTheRecordedEntries) {
    CManualClock clock{tagLocalTime{2026, 3, 1, 8, 0, 0, 0, 0}};
    CLocalClock::SetSource(&clock);
    CTempFolder dir;
    CKSLanHandle lan;
    LoadShippedLanguage(lan, dir / "setting.ini", "CN");
    tagConverterInfo drive;
    drive.strMachineType = "VX410";
    drive.strKey = "D1";
    CConverterFile file;
    ASSERT_EQ(file.Open(dir.Path(), &drive), FILE_SUCCESS);
    ASSERT_TRUE(file.AddState(Values({45'296'000, static_cast<int32_t>(0x1388FFF6u), 0x02100000})));
    const tagRecordFixture fixture("VX410", kLinkSerial, "CN");
    {
        CFormViewHistoryStatus view(&lan);
        view.SetDrive(fixture.model, &file);
        CTreeListCtrl* list = view.List();
        ASSERT_EQ(list->GetColumnCount(), 4);
        EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "时间");
        EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), "Torque");
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetItemText(list->GetItemOfRow(0), 0), "2026-03-01 12:34:56");
        EXPECT_EQ(list->GetItemText(list->GetItemOfRow(0), 2), "-1.0");
        EXPECT_EQ(view.DateBar()->YearBox()->currentText(), "2026年");
        ASSERT_TRUE(file.AddState(Values({45'297'000, 1, 2})));
        view.OnStateRecord();
        EXPECT_EQ(list->GetItemCount(), 2);
    }
    file.Close();
    CLocalClock::SetSource(nullptr);
}

} // namespace

namespace {

// From the same two entries, the alarm-handling view lists VX7100's records and none for VX410.
// Showing 27 February empties it for both.
TEST(FormviewAlarmHandleTest, ListsAlarmEntriesAndStaysEmptyForOtherModels) {
    CManualClock clock{tagLocalTime{2026, 3, 1, 8, 0, 0, 0, 0}};
    CLocalClock::SetSource(&clock);
    CTempFolder dir;
    CKSLanHandle lan;
    LoadShippedLanguage(lan, dir / "setting.ini");
    struct Case {
        const char* model;
        int rows;
    };
    for (const Case c : {Case{"VX7100", 2}, Case{"VX410", 0}}) {
        tagConverterInfo drive;
        drive.strMachineType = c.model;
        drive.strKey = c.model;
        CConverterFile file;
        ASSERT_EQ(file.Open(dir.Path(), &drive), FILE_SUCCESS);
        file.AddAlarmHandle(Values({45'296'000, 1, 98, 5, 0}));
        file.AddAlarmHandle(Values({45'297'000, 0, 98, 5, 0}));
        const tagRecordFixture fixture(c.model);
        {
            CFormviewAlarmHandle view(&lan);
            view.SetDrive(fixture.model, &file);
            CTreeListCtrl* list = view.List();
            ASSERT_EQ(list->GetColumnCount(), 2);
            EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Handling");
            ASSERT_EQ(list->GetItemCount(), c.rows) << c.model;
            if (c.rows == 2) {
                // The first entry shows two handling texts joined by a semicolon; the second shows
                // an empty cell.
                EXPECT_EQ(list->GetItemText(list->GetItemOfRow(0), 1), "0 E84;2 E86");
                EXPECT_EQ(list->GetItemText(list->GetItemOfRow(1), 1), "");
            }
            EXPECT_TRUE(view.DateBar()->ShowDate({2026, 2, 27}));
            EXPECT_EQ(list->GetItemCount(), 0);
        }
        file.Close();
    }
    // Another day's query made no alarm-handling file for the model that has none.
    EXPECT_FALSE(std::filesystem::exists(dir / "VX410/2/alarmhandle_27.db"));
    // VX7100's file for the 27th, under month folder 2, does exist.
    EXPECT_TRUE(std::filesystem::exists(dir / "VX7100/2/alarmhandle_27.db"));
    CLocalClock::SetSource(nullptr);
}

} // namespace
