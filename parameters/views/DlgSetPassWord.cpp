/*
 * Dialog that takes a new drive password twice in masked fields and, on OK, writes it to the
 * drive's password parameter. CDrivePassword::Check decides whether the two entries agree and fall
 * in range and yields the numeric value; only then is the value written and the dialog closed.
 */
#include "DlgSetPassWord.h"

#include "DrivePassword.h"
#include "Machine.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The machine's password code packs group and number as group * 256 + number; for example 784
// splits into group 3, number 16.
constexpr int kPasswordGroupFactor = 256;

} // namespace

CDlgSetPassWord::CDlgSetPassWord(CMachine* machine, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_machine(machine), m_new(new QLineEdit(this)),
      m_repeat(new QLineEdit(this)) {
    auto* newLabel = new QLabel(this);
    auto* repeatLabel = new QLabel(this);
    newLabel->setBuddy(m_new);
    repeatLabel->setBuddy(m_repeat);
    for (QLineEdit* edit : {m_new, m_repeat})
        edit->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(m_new, kNewEdit);
    AddControl(m_repeat, kRepeatEdit);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSetPassWord::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSetPassWord::reject);
    auto* fields = new QFormLayout;
    fields->addRow(newLabel, m_new);
    fields->addRow(repeatLabel, m_repeat);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

void CDlgSetPassWord::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    // Each label and the edit it is buddy to both take the label's text as accessible name.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setAccessibleName(label->text());
        if (label->buddy())
            label->buddy()->setAccessibleName(label->text());
    }
    for (int id : {1, 2})
        Control(id)->setAccessibleName(ControlAs<QPushButton>(id)->text());
    CDialogBase::showEvent(event);
}

void CDlgSetPassWord::accept() {
    uint16_t value = 0;
    switch (
        CDrivePassword::Check(m_new->text().toStdString(), m_repeat->text().toStdString(), value)) {
    // A mismatch or an out-of-range value shows its message and returns without closing, so the
    // entries can be corrected.
    case CDrivePassword::DIFFERENT:
        ShowMessage("IDS_CDlgSetPassWord_str1");
        return;
    case CDrivePassword::OUT_OF_RANGE:
        ShowMessage("IDS_CDlgSetPassWord_str2");
        return;
    case CDrivePassword::ACCEPTED:
        break;
    }
    // Without a machine the dialog still closes as accepted, with nothing written.
    if (m_machine) {
        const int code = m_machine->PasswordCode();
        m_machine->WriteCode(code / kPasswordGroupFactor, code % kPasswordGroupFactor, value);
    }
    CDialogBase::accept();
}
