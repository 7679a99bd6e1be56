/*
 * Builds three masked password fields and OK/Cancel in code, registering each under its control id
 * so ApplyDialogStrings can caption them when the dialog shows. OK closes only when the old entry
 * equals the stored password, both new entries match and the store writes the new one. Otherwise a
 * message shows and the dialog stays open with its entries.
 */
#include "DlgLoadPass.h"

#include "PasswordScramble.h"
#include "SettingStore.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlgLoadPass::CDlgLoadPass(CSettingStore& settings, CKSLanHandle* lanHandle, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_settings(settings) {
    SetLanHandlePoint(lanHandle);
    auto* form = new QFormLayout(this);
    for (const int id : {kOldEdit, kNewEdit, kRepeatEdit}) {
        auto* edit = new QLineEdit(this);
        edit->setEchoMode(QLineEdit::Password);
        // The same character limit applies to old and new entries.
        edit->setMaxLength(static_cast<int>(kMaxPasswordChars));
        edit->setMinimumWidth(220);
        auto* label = new QLabel(this);
        label->setBuddy(edit);
        AddControl(edit, id);
        form->addRow(label, edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The buttons are registered under ids 1 and 2 so they are captioned like the other controls.
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgLoadPass::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgLoadPass::reject);
    form->addRow(buttons);
}

void CDlgLoadPass::showEvent(QShowEvent* event) {
    // Strings are applied on every show, before the base class's show handling.
    ApplyDialogStrings();
    CDialogBase::showEvent(event);
}

QString CDlgLoadPass::Field(int id) const {
    return ControlAs<QLineEdit>(id)->text();
}

void CDlgLoadPass::accept() {
    // Compares plain texts: the typed entry against what the store returns as the password.
    if (Field(kOldEdit).toStdString() != m_settings.Password()) {
        ShowMessage("IDS_CDlgLoadPass_str1");
        return;
    }
    if (Field(kNewEdit) != Field(kRepeatEdit)) {
        ShowMessage("IDS_CDlgLoadPass_str2");
        return;
    }
    // The old password stays in force when the new one cannot be stored.
    if (!m_settings.WritePassword(Field(kNewEdit).toStdString())) {
        ShowMessage(CSettingStore::kWriteFailedKey);
        return;
    }
    CDialogBase::accept();
}
