/*
 * Dialog that edits a 16-bit parameter value through a bit editor, whose bit buttons, decimal
 * field and hex field all belong to the editor. The caller sets the model and code, then the
 * value, runs the dialog and reads the value back. accept refuses any value outside the limits of
 * that parameter and keeps the dialog open.
 */
#include "DlgHex.h"

#include "BitValueEditor.h"
#include "HexLimits.h"
#include "HexValue.h"
#include "ModelData.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgHex::CDlgHex(QWidget* parent)
    : CDialogBase(kResourceId, parent), m_editor(new CBitValueEditor(this)),
      m_bitsGroup(new QGroupBox(this)), m_decimalLabel(new QLabel(this)),
      m_hexLabel(new QLabel(this)) {
    auto* highRow = new QLabel(this);
    auto* lowRow = new QLabel(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(highRow, kHighRowLabel);
    AddControl(lowRow, kLowRowLabel);
    AddControl(m_bitsGroup, kBitsGroup);
    // Each bit button is registered under its own id, bit i at kFirstBitButton + i, so bit 3 is
    // found under id 1197.
    for (int bit = 0; bit < HexValue::kBits; ++bit)
        AddControl(m_editor->BitButton(bit), kFirstBitButton + bit);
    AddControl(m_decimalLabel, kDecimalLabel);
    AddControl(m_editor->DecimalEdit(), kDecimalEdit);
    AddControl(m_hexLabel, kHexLabel);
    AddControl(m_editor->HexEdit(), kHexEdit);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgHex::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgHex::reject);

    m_decimalLabel->setBuddy(m_editor->DecimalEdit());
    m_hexLabel->setBuddy(m_editor->HexEdit());
    // The editor builds the bit grid around the high and low row labels registered above.
    m_bitsGroup->setLayout(m_editor->BitLayout(highRow, lowRow));
    auto* fields = new QFormLayout;
    fields->addRow(m_decimalLabel, m_editor->DecimalEdit());
    fields->addRow(m_hexLabel, m_editor->HexEdit());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bitsGroup);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDlgHex::SetParameter(std::shared_ptr<const CModelData> model, int32_t code) {
    m_model = std::move(model);
    m_code = code;
}

void CDlgHex::SetValue(uint16_t value) {
    m_editor->SetValue(value);
}

uint16_t CDlgHex::GetValue() const {
    return m_editor->Value();
}

void CDlgHex::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    // Only labels still without an accessible name take their text, so a name given elsewhere is
    // kept.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->accessibleName().isEmpty())
            label->setAccessibleName(label->text());
    m_bitsGroup->setAccessibleName(m_bitsGroup->title());
    // The editor names its own controls after the group title and the two field labels.
    m_editor->NameControls(m_bitsGroup->title(), m_decimalLabel, m_hexLabel);
    for (int id : {1, 2})
        Control(id)->setAccessibleName(ControlAs<QPushButton>(id)->text());
    CDialogBase::showEvent(event);
}

void CDlgHex::accept() {
    // The value is checked against the model and code given to SetParameter; on failure a message
    // shows and the dialog stays open with the value as edited.
    if (!IsWithinHexLimits(m_model.get(), m_code, m_editor->Value())) {
        ShowMessage("IDS_CDlgHex_str1");
        return;
    }
    CDialogBase::accept();
}
