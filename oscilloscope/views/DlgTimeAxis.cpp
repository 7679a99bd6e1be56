/*
 * Asks for the screen span in seconds. The edit starts with the current span to two decimals.
 * OnEdited takes back any keystroke that produces a third decimal. accept refuses values outside
 * (0, kMaxSpan] with a message and keeps the dialog open. Span returns the accepted value, or the
 * initial one if OK never succeeded.
 */
#include "DlgTimeAxis.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlgTimeAxis::CDlgTimeAxis(const CKSLanHandle* lan, float span, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_edit(new QLineEdit(this)), m_span(span) {
    SetLanHandlePoint(const_cast<CKSLanHandle*>(lan));
    setObjectName("CDlgTimeAxis");
    auto* label = new QLabel(this);
    label->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(m_edit, kSpanEdit);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTimeAxis::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgTimeAxis::reject);
    auto* form = new QFormLayout(this);
    form->addRow(label, m_edit);
    form->addRow(buttons);
    ApplyDialogStrings();
    m_edit->setAccessibleName(label->text());
    for (QAbstractButton* button : buttons->buttons())
        button->setAccessibleName(button->text());
    m_edit->setText(QString::asprintf("%.2f", double(span)));
    // textEdited, unlike textChanged, is not emitted by setText, so the correction in OnEdited
    // does not call itself again.
    connect(m_edit, &QLineEdit::textEdited, this, &CDlgTimeAxis::OnEdited);
}

void CDlgTimeAxis::OnEdited(const QString& text) {
    const int point = int(text.indexOf('.'));
    // "1.25" has two digits after the point and passes; "1.257" has three and is cut back to
    // "1.25".
    if (point < 0 || text.size() - point - 1 <= 2)
        return;
    // The character just typed goes again; the caret to the end.
    QString kept = text;
    // Removes the character left of the caret.
    kept.remove(m_edit->cursorPosition() - 1, 1);
    m_edit->setText(kept);
    m_edit->setCursorPosition(int(kept.size()));
    ShowMessage("IDS_CDlgTimeAxis_str3");
}

void CDlgTimeAxis::accept() {
    const double value = m_edit->text().trimmed().toDouble();
    if (value <= 0.0) {
        ShowMessage("IDS_CDlgTimeAxis_str1");
        return;
    }
    if (value > kMaxSpan) {
        ShowMessage("IDS_CDlgTimeAxis_str2");
        return;
    }
    m_span = static_cast<float>(value);
    CDialogBase::accept();
}
