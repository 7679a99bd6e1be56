/*
 * Shows a password field with OK and Cancel buttons. On OK it compares the typed text with the
 * password read from the settings file that the language handle names. Only a match sets the flag
 * and closes the dialog through accept.
 */
#include "DlgLoading.h"

#include "KSLanHandle.h"
#include "PasswordScramble.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlgLoading::CDlgLoading(bool flagLoading, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_flagLoading(flagLoading),
      m_password(new QLineEdit(this)) {
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(static_cast<int>(kMaxPasswordChars));
    m_password->setMinimumWidth(220);
    auto* label = new QLabel(this);
    label->setBuddy(m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(m_password, kPasswordEdit);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgLoading::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgLoading::reject);

    auto* form = new QFormLayout(this);
    form->addRow(label, m_password);
    form->addRow(buttons);
}

void CDlgLoading::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    CDialogBase::showEvent(event);
    m_password->setFocus();
}

void CDlgLoading::accept() {
    // Without a language handle the settings path is empty, and the stored value is whatever
    // ReadLoginPassword gives for an empty path.
    const std::string settings = LanHandle() ? LanHandle()->GetSettingIniPathName() : "";
    const std::string stored = ReadLoginPassword(settings);
    const std::string entered = m_password->text().toStdString();
    // An empty entry gets its own message and keeps the dialog open, before any comparison with
    // the stored value.
    if (entered.empty()) {
        ShowMessage("IDS_CDlgLoading_str1");
        return;
    }
    if (entered != stored) {
        ShowMessage("IDS_CDlgLoading_str2");
        return;
    }
    // The flag is set before the base accept, so GetFlagLoading is already true once exec has
    // returned.
    m_flagLoading = true;
    CDialogBase::accept();
}
