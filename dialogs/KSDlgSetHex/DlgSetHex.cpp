/*
 * Takes a value through a CBitValueEditor, starting in plain decimal mode until setType chooses
 * bit mode. Each control is registered under its id so the language strings can caption it. OK
 * reads the decimal field's text as a floating-point number and accepts it only within the limits
 * from setLimit, keeping the text itself as the result.
 */
#include "DlgSetHex.h"

#include "BitValueEditor.h"
#include "HexValue.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgSetHex::CDlgSetHex(QWidget* parent)
    : CDialogBase(kResourceId, parent), m_editor(new CBitValueEditor(this)),
      m_valueGroup(new QGroupBox(this)), m_bitsGroup(new QGroupBox(this)),
      m_decimalLabel(new QLabel(this)), m_hexLabel(new QLabel(this)) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(m_valueGroup, kValueGroup);
    AddControl(m_bitsGroup, kBitsGroup);
    for (int bit = 0; bit < HexValue::kBits; ++bit)
        AddControl(m_editor->BitButton(bit), kFirstBitButton + bit);
    AddControl(m_decimalLabel, kDecimalLabel);
    AddControl(m_editor->DecimalEdit(), kDecimalEdit);
    AddControl(m_hexLabel, kHexLabel);
    AddControl(m_editor->HexEdit(), kHexEdit);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSetHex::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSetHex::reject);

    m_decimalLabel->setBuddy(m_editor->DecimalEdit());
    m_hexLabel->setBuddy(m_editor->HexEdit());
    m_bitsGroup->setLayout(m_editor->BitLayout());
    auto* fields = new QFormLayout(m_valueGroup);
    fields->addRow(m_decimalLabel, m_editor->DecimalEdit());
    fields->addRow(m_hexLabel, m_editor->HexEdit());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bitsGroup);
    layout->addWidget(m_valueGroup);
    layout->addWidget(buttons);
    // With a fixed size constraint the dialog takes its contents' size hint, and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Type 0 is not kBitType, so the dialog opens as a plain decimal entry.
    setType(0);
}

void CDlgSetHex::setType(int type) {
    m_editor->SetBitMode(type == kBitType);
}

void CDlgSetHex::setLimit(double upper, double lower) {
    // Example: setLimit(5, 5) gives -65535..65535, while setLimit(100, 0) keeps 100 and 0 as
    // given.
    const bool open = upper == lower;
    m_upper = open ? kOpenLimit : upper;
    m_lower = open ? -kOpenLimit : lower;
}

void CDlgSetHex::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    if (LanHandle())
        m_valueGroup->setTitle(Text(kValueGroupKey));
    // Accessible names are taken from the captions just applied, so they follow the chosen
    // language.
    m_valueGroup->setAccessibleName(m_valueGroup->title());
    m_bitsGroup->setAccessibleName(m_bitsGroup->title());
    m_decimalLabel->setAccessibleName(m_decimalLabel->text());
    m_hexLabel->setAccessibleName(m_hexLabel->text());
    m_editor->NameControls(m_bitsGroup->title(), m_decimalLabel, m_hexLabel);
    // Ids 1 and 2 are the OK and Cancel buttons registered in the constructor.
    for (int id : {1, 2})
        Control(id)->setAccessibleName(ControlAs<QPushButton>(id)->text());
    CDialogBase::showEvent(event);
}

void CDlgSetHex::accept() {
    const QString text = m_editor->DecimalEdit()->text();
    // Text that holds no number reads as 0, so it is accepted whenever 0 lies within the limits.
    if (!HexValue::IsWithinLimits(HexValue::ReadDecimal(text.toStdString()), m_upper, m_lower)) {
        ShowMessage("IDS_CDlgHex_str2");
        return;
    }
    // The text is kept, not the number read from it.
    m_value = text;
    CDialogBase::accept();
}
