/*
 * Builds the settings dialog in code: two boxes of time-out and retry lists for serial and
 * Ethernet links, the reconnect and refresh options and the save-interval field, each registered
 * under its control id. Every list is filled from a fixed table, and the selected position maps
 * back into the same table, so items and tables must stay in one order. Each show selects the
 * stored values by their text. OK writes each value back, reports a failed write and checks the
 * save interval before closing.
 */
#include "DlgSet.h"

#include "SettingStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cstdlib>

namespace {

// Item i of each list stands for entry i of its table.
constexpr std::array<int32_t, 4> kTimeOuts{1000, 1500, 2000, 5000};
constexpr std::array<int32_t, 4> kRetries{3, 5, 7, 9};
constexpr std::array<int32_t, 4> kRetryTimes{60000, 300000, 600000, 1800000};
constexpr std::array<int32_t, 4> kRefreshPeriods{5, 15, 30, 60};
constexpr int32_t kMsPerMinute = 60000;
// A stored refresh of 0 shows as 15 s.
constexpr int32_t kRefreshWhenZero = 15;

// For example, {1000, 1500} with "%dms" gives "1000ms" and "1500ms", the texts Select later
// searches for.
template <size_t N> QStringList Items(const std::array<int32_t, N>& values, const char* format) {
    QStringList items;
    for (const int32_t v : values)
        items << QString::asprintf(format, v);
    return items;
}

QStringList MinuteItems() {
    QStringList items;
    for (const int32_t ms : kRetryTimes)
        items << QString::asprintf("%dmin", ms / kMsPerMinute);
    return items;
}

// Selects the item with exactly this text, else the first one.
void Select(QComboBox* list, const QString& text) {
    list->setCurrentIndex(std::max(list->findText(text, Qt::MatchExactly), 0));
}

template <size_t N> int32_t ValueAt(const std::array<int32_t, N>& values, const QComboBox* list) {
    // The index is clamped, so a list with nothing selected (-1) reads the first value.
    return values[static_cast<size_t>(std::clamp(list->currentIndex(), 0, int(N) - 1))];
}

} // namespace

CDlgSet::CDlgSet(CSettingStore& settings, CKSLanHandle* lanHandle, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_settings(settings) {
    SetLanHandlePoint(lanHandle);
    auto* layout = new QVBoxLayout(this);
    // Each row puts a registered caption label in column 0 and its input in column 1.
    auto row = [this](QGridLayout* grid, int r, int labelId, QWidget* input) {
        auto* label = new QLabel(this);
        label->setBuddy(input);
        AddControl(label, labelId);
        grid->addWidget(label, r, 0);
        grid->addWidget(input, r, 1);
    };
    // The serial and Ethernet boxes differ only in title and control ids, so one loop builds both.
    const struct {
        const char* title;
        int timeOutLabel, timeOutList, retryLabel, retryList;
    } links[] = {
        {"IDS_CDlgSet_str2", kComTimeOutLabel, kComTimeOutList, kComRetryLabel, kComRetryList},
        {"IDS_CDlgSet_str3", kEthTimeOutLabel, kEthTimeOutList, kEthRetryLabel, kEthRetryList}};
    for (const auto& link : links) {
        auto* box = new QGroupBox(Text(link.title), this);
        auto* grid = new QGridLayout(box);
        row(grid, 0, link.timeOutLabel, AddList(link.timeOutList, Items(kTimeOuts, "%dms")));
        row(grid, 1, link.retryLabel, AddList(link.retryList, Items(kRetries, "%d")));
        layout->addWidget(box);
    }

    auto* options = new QGridLayout;
    // Check boxes span both columns.
    options->addWidget(AddControl(new QCheckBox(this), kRetryConnectCheck), 0, 0, 1, 2);
    row(options, 1, kRetryTimeLabel, AddList(kRetryTimeList, MinuteItems()));
    options->addWidget(AddControl(new QCheckBox(this), kFuncodeCheck), 2, 0, 1, 2);
    row(options, 3, kFuncodeLabel, AddList(kFuncodeList, Items(kRefreshPeriods, "%ds")));
    layout->addLayout(options);

    auto* records = new QGroupBox(Text("IDS_CDlgSet_str4"), this);
    auto* recordGrid = new QGridLayout(records);
    auto* save = static_cast<QLineEdit*>(AddControl(new QLineEdit(this), kSaveTimeEdit));
    row(recordGrid, 0, kSaveTimeLabel, save);
    // The units caption sits after the field in column 2.
    recordGrid->addWidget(AddControl(new QLabel(this), kSecondsLabel), 0, 2);
    layout->addWidget(records);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSet::reject);
    layout->addWidget(buttons);
}

QComboBox* CDlgSet::AddList(int id, const QStringList& items) {
    auto* list = new QComboBox(this);
    list->addItems(items);
    AddControl(list, id);
    return list;
}

void CDlgSet::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    ShowHeldValues();
    CDialogBase::showEvent(event);
}

void CDlgSet::ShowHeldValues() {
    const CSettingStore& s = m_settings;
    Select(ControlAs<QComboBox>(kComTimeOutList), QString::asprintf("%dms", s.ComTimeOut()));
    Select(ControlAs<QComboBox>(kEthTimeOutList), QString::asprintf("%dms", s.EthTimeOut()));
    Select(ControlAs<QComboBox>(kComRetryList), QString::asprintf("%d", s.ComRetry()));
    Select(ControlAs<QComboBox>(kEthRetryList), QString::asprintf("%d", s.EthRetry()));
    // The division drops the remainder: 300000 ms shows as 5min, while 90000 ms gives 1min, which
    // no item has, so the first item is selected.
    Select(ControlAs<QComboBox>(kRetryTimeList),
           QString::asprintf("%dmin", s.RetryTime() / kMsPerMinute));
    // The refresh is stored signed: a positive value is an active refresh, and a negative one is
    // the same period switched off. So -30 shows 30s with the box cleared, and 0 shows 15s, also
    // cleared.
    const int32_t period = s.FuncodeTime() == 0 ? kRefreshWhenZero : std::abs(s.FuncodeTime());
    Select(ControlAs<QComboBox>(kFuncodeList), QString::asprintf("%ds", period));
    ControlAs<QCheckBox>(kRetryConnectCheck)->setChecked(s.RetryConnect());
    ControlAs<QCheckBox>(kFuncodeCheck)->setChecked(s.FuncodeTime() > 0);
    ControlAs<QLineEdit>(kSaveTimeEdit)->setText(QString::number(s.SaveTime()));
}

void CDlgSet::accept() {
    CSettingStore& s = m_settings;
    // Each setter's result is folded into saved; all are attempted even after one fails.
    bool saved = s.SetComTimeOut(ValueAt(kTimeOuts, ControlAs<QComboBox>(kComTimeOutList)));
    saved &= s.SetEthTimeOut(ValueAt(kTimeOuts, ControlAs<QComboBox>(kEthTimeOutList)));
    saved &= s.SetComRetry(ValueAt(kRetries, ControlAs<QComboBox>(kComRetryList)));
    saved &= s.SetEthRetry(ValueAt(kRetries, ControlAs<QComboBox>(kEthRetryList)));
    saved &= s.SetRetryConnect(ControlAs<QCheckBox>(kRetryConnectCheck)->isChecked());
    saved &= s.SetRetryTime(ValueAt(kRetryTimes, ControlAs<QComboBox>(kRetryTimeList)));

    const int32_t period = ValueAt(kRefreshPeriods, ControlAs<QComboBox>(kFuncodeList));
    // Unchecking stores the negative period (30s off becomes -30), keeping the chosen period for
    // the next show.
    const int32_t refresh = ControlAs<QCheckBox>(kFuncodeCheck)->isChecked() ? period : -period;
    // Compared before the write, while the store still holds the old value.
    m_funcodeChanged = refresh != s.FuncodeTime();
    saved &= s.SetFuncodeTime(refresh);
    // The values are in effect either way; the user learns that they will not last.
    if (!saved)
        ShowMessage(CSettingStore::kWriteFailedKey);

    bool numeric = false;
    const qlonglong save =
        ControlAs<QLineEdit>(kSaveTimeEdit)->text().trimmed().toLongLong(&numeric);
    // Checked after the other values are already stored. Empty, non-numeric or out-of-range text
    // keeps the dialog open with only the interval unchanged.
    if (!numeric || save < CSettingStore::kSaveTimeMin || save > CSettingStore::kSaveTimeMax) {
        ShowMessage("IDS_CDlgSet_str1");
        return;
    }
    // A failed interval write is reported only when no failure was shown above, so the user sees
    // one message.
    if (!s.SetSaveTime(static_cast<int32_t>(save)) && saved)
        ShowMessage(CSettingStore::kWriteFailedKey);
    CDialogBase::accept();
}
