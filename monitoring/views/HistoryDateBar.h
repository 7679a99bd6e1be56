#pragma once

#include "HistoryDate.h"

#include <QWidget>

#include <functional>

class CKSLanHandle;
class QComboBox;
class QPushButton;

// The date bar of the history views: year, month and day boxes and the today, previous
// day, next day and show buttons (controls 1089, 1092, 1020, 1118, 1014, 1119, 1120).
// It keeps the shown date; a day that cannot be shown leaves date and boxes as they were.
class CHistoryDateBar : public QWidget {
    Q_OBJECT
public:
    enum enControl {
        IDC_YEAR = 1089,
        IDC_MONTH = 1092,
        IDC_DAY = 1020,
        IDC_TODAY = 1118,
        IDC_PREVIOUS = 1014,
        IDC_NEXT = 1119,
        IDC_SHOW = 1120,
    };

    CHistoryDateBar(const CKSLanHandle* lan, CHistoryDate::ShowDay show, QWidget* parent);

    const tagHistoryDate& Date() const { return m_date.Date(); }
    QComboBox* YearBox() const { return m_year; }
    QComboBox* MonthBox() const { return m_month; }
    QComboBox* DayBox() const { return m_day; }
    QPushButton* Button(int controlId) const;

    bool OnToday();
    bool OnPrevious();
    bool OnNext();
    // Shows the date the boxes name.
    bool OnShow();
    // Shows a date; the boxes follow it.
    bool ShowDate(const tagHistoryDate& date);

private:
    QString Text(const char* key) const;
    // A language pattern with its "%d" replaced by the number.
    QString NumberText(const char* key, int number) const;
    void FillYears(int currentYear);
    void OnYearChanged();
    void FillDays();
    // Sets the boxes to the kept date.
    void FollowDate();

    const CKSLanHandle* m_lan;
    CHistoryDate m_date;
    QComboBox* m_year;
    QComboBox* m_month;
    QComboBox* m_day;
    QPushButton* m_buttons[4];
    bool m_filling = false;
};
