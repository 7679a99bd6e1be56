/*
 * Provides year, month and day boxes and four buttons to pick which day of a history to show; the
 * date itself is kept in m_date. The buttons call Today, Previous, Next or Show on m_date, then
 * FollowDate moves the boxes to the date it holds. m_filling marks changes made by the code
 * itself. While it is set, the change handlers neither reset the month nor refill the days.
 */
#include "HistoryDateBar.h"

#include "KSLanHandle.h"
#include "LocalClock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Index 0 today, 1 previous, 2 next, 3 show; captions are loaded from keys built from these ids,
// and Button looks buttons up by them.
constexpr int kButtonIds[4] = {CHistoryDateBar::IDC_TODAY, CHistoryDateBar::IDC_PREVIOUS,
                               CHistoryDateBar::IDC_NEXT, CHistoryDateBar::IDC_SHOW};

QComboBox* NewBox(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(name);
    return box;
}

} // namespace

CHistoryDateBar::CHistoryDateBar(const CKSLanHandle* lan, CHistoryDate::ShowDay show,
                                 QWidget* parent)
    : QWidget(parent), m_lan(lan), m_date(std::move(show)), m_year(NewBox("Year", this)),
      m_month(NewBox("Month", this)), m_day(NewBox("Day", this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_year);
    layout->addWidget(m_month);
    layout->addWidget(m_day);
    for (int i = 0; i < 4; ++i) {
        const QString caption = Text(("IDD375_" + std::to_string(kButtonIds[i])).c_str());
        m_buttons[i] = new QPushButton(caption, this);
        m_buttons[i]->setAccessibleName(caption);
        layout->addWidget(m_buttons[i]);
    }
    layout->addStretch();
    FillYears(CLocalClock::Now().nYear);
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(NumberText("IDS_CFormviewAlarmHandle_str3", month), month);
    FillDays();
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] { OnYearChanged(); });
    connect(m_month, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            FillDays();
    });
    connect(m_buttons[0], &QPushButton::clicked, this, [this] { OnToday(); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { OnPrevious(); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] { OnShow(); });
}

QPushButton* CHistoryDateBar::Button(int controlId) const {
    for (int i = 0; i < 4; ++i)
        if (kButtonIds[i] == controlId)
            return m_buttons[i];
    return nullptr;
}

QString CHistoryDateBar::Text(const char* key) const {
    return m_lan ? QString::fromStdString(m_lan->LoadIniString(key)) : QString(key);
}

QString CHistoryDateBar::NumberText(const char* key, int number) const {
    QString pattern = Text(key);
    const qsizetype at = pattern.indexOf("%d");
    // Only the first "%d" is replaced: "Day %d" with 7 gives "Day 7". A text without it falls back
    // to the bare number.
    return at < 0 ? QString::number(number) : pattern.replace(at, 2, QString::number(number));
}

void CHistoryDateBar::FillYears(int currentYear) {
    // Day files are kept for a year: the previous year and the current one.
    m_filling = true;
    m_year->clear();
    for (int year : {currentYear - 1, currentYear})
        m_year->addItem(NumberText("IDS_CFormviewAlarmHandle_str2", year), year);
    // Index 1 is the current year, the second item added.
    m_year->setCurrentIndex(1);
    m_filling = false;
}

void CHistoryDateBar::OnYearChanged() {
    if (m_filling)
        return;
    m_month->setCurrentIndex(0); // a new year starts in January
    FillDays();
}

void CHistoryDateBar::FillDays() {
    // The flag is saved and restored rather than cleared, since FollowDate calls FillDays while
    // already filling.
    const bool filling = m_filling;
    m_filling = true;
    m_day->clear();
    // The month box index is zero-based, so index 1 asks for the days of month 2 of the selected
    // year.
    const int days =
        CHistoryDate::DaysInMonth(m_year->currentData().toInt(), m_month->currentIndex() + 1);
    for (int day = 1; day <= days; ++day)
        m_day->addItem(NumberText("IDS_CFormviewAlarmHandle_str4", day), day);
    // Refilling always selects the first day.
    m_day->setCurrentIndex(0);
    m_filling = filling;
}

void CHistoryDateBar::FollowDate() {
    const tagHistoryDate& date = m_date.Date();
    if (!CHistoryDate::IsValid(date))
        return; // nothing shown yet
    m_filling = true;
    int yearIndex = m_year->findData(date.nYear);
    // A year that is not listed makes the list the year before and that year itself. FillYears
    // clears m_filling, so it is set again, and index 1 is the requested year.
    if (yearIndex < 0) {
        FillYears(date.nYear);
        m_filling = true;
        yearIndex = 1;
    }
    m_year->setCurrentIndex(yearIndex);
    m_month->setCurrentIndex(date.nMonth - 1);
    FillDays();
    // Set after FillDays, which had reset the day to the first.
    m_day->setCurrentIndex(date.nDay - 1);
    m_filling = false;
}

bool CHistoryDateBar::OnToday() {
    FillYears(CLocalClock::Now().nYear);
    // Years are refilled around the clock's year first, so the boxes can hold today after the year
    // turns while running.
    const bool shown = m_date.Today();
    FollowDate();
    return shown;
}

bool CHistoryDateBar::OnPrevious() {
    const bool shown = m_date.Previous();
    FollowDate();
    return shown;
}

bool CHistoryDateBar::OnNext() {
    const bool shown = m_date.Next();
    FollowDate();
    return shown;
}

bool CHistoryDateBar::OnShow() {
    // The year comes from its item's data, the month and day from their box indexes plus one.
    return ShowDate(
        {m_year->currentData().toInt(), m_month->currentIndex() + 1, m_day->currentIndex() + 1});
}

bool CHistoryDateBar::ShowDate(const tagHistoryDate& date) {
    // The result is m_date's answer. The boxes then follow whatever date m_date holds, so a
    // refused date sends them back to the date shown before, if any.
    const bool shown = m_date.Show(date);
    FollowDate();
    return shown;
}
