/*
 * Asks for the extended mode's code: a masked line edit with its label and OK/Cancel, registered
 * with AddControl before ApplyDialogStrings sets the strings. The caller runs it modally, then
 * reads Entered and checks it with the static IsAccessCode.
 */
#include "DlgPass.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlgPass::CDlgPass(CKSLanHandle* lanHandle, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_code(new QLineEdit(this)) {
    SetLanHandlePoint(lanHandle);
    setObjectName("CDlgPass");
    m_code->setEchoMode(QLineEdit::Password);
    m_code->setMinimumWidth(200);
    auto* label = new QLabel(this);
    label->setBuddy(m_code);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(m_code, kCodeEdit);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPass::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPass::reject);
    auto* form = new QFormLayout(this);
    form->addRow(label, m_code);
    form->addRow(buttons);
    ApplyDialogStrings();
    m_code->setAccessibleName(label->text());
}

bool CDlgPass::IsAccessCode(const QString& text) {
    // Case-sensitive QString equality against one fixed code.
    return text == QLatin1String("58316");
}

QString CDlgPass::Entered() const {
    return m_code->text();
}

void CDlgPass::showEvent(QShowEvent* event) {
    CDialogBase::showEvent(event);
    // Focus moves to the code edit each time the dialog appears, after the base class has handled
    // the show.
    m_code->setFocus();
}
