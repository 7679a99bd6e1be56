/*
 * Builds the range dialog: two calendar date edits preset to the given days, each labelled and
 * registered as a control, with OK and Cancel registered as controls 1 and 2 and wired to accept
 * and reject. From and To read the chosen days back from the edits.
 */
#include "HistoryRangeDlg.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QDateEdit* NewDateEdit(const tagHistoryDate& date, QWidget* parent) {
    auto* edit = new QDateEdit(QDate(date.nYear, date.nMonth, date.nDay), parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat("yyyy-MM-dd");
    return edit;
}

tagHistoryDate DateOf(const QDateEdit* edit) {
    const QDate date = edit->date();
    return {date.year(), date.month(), date.day()};
}

} // namespace

CHistoryRangeDlg::CHistoryRangeDlg(const CKSLanHandle* lan, const tagHistoryDate& from,
                                   const tagHistoryDate& to, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_from(NewDateEdit(from, this)),
      m_to(NewDateEdit(to, this)) {
    SetLanHandlePoint(const_cast<CKSLanHandle*>(lan)); // the dialog only reads its texts
    auto* form = new QFormLayout(this);
    // Each edit becomes the buddy of its label in the form and is registered under its control id.
    for (const auto& [edit, id] : {std::pair{m_from, IDC_FROM}, std::pair{m_to, IDC_TO}}) {
        auto* label = new QLabel(this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        AddControl(edit, id);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ApplyDialogStrings();
    // The labels are created without text, so their text is copied into the buddies' accessible
    // names only after ApplyDialogStrings has run.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy())
            label->buddy()->setAccessibleName(label->text());
}

tagHistoryDate CHistoryRangeDlg::From() const {
    return DateOf(m_from);
}

tagHistoryDate CHistoryRangeDlg::To() const {
    return DateOf(m_to);
}
