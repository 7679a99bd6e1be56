/*
 * Builds sixteen bit buttons and a decimal and a hexadecimal field on the given dialog, and keeps
 * them all showing one 16-bit value. A button click flips its bit and rewrites every view through
 * SetValue. Typing in a field goes through Follow, which updates the buttons and only the other
 * field. The decimal field drives the value only in bit mode; SetBitMode switches its validator
 * and enables or disables the buttons and the hexadecimal field.
 */
#include "BitValueEditor.h"

#include "HexEntryValidator.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CBitValueEditor::CBitValueEditor(QWidget* dialog)
    : QObject(dialog), m_decimal(new QLineEdit(dialog)), m_hex(new QLineEdit(dialog)),
      m_decimalFilter(new CHexEntryValidator(CHexEntryValidator::enField::Decimal, this)) {
    for (int bit = 0; bit < HexValue::kBits; ++bit) {
        auto* button = new QPushButton(dialog);
        button->setAutoDefault(false);
        // The width is twice the width of "00" plus 8 pixels, so all sixteen buttons have the same
        // size whatever the font.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance("00") * 2 + 8);
        // bit is captured by value, so each button flips its own bit.
        connect(button, &QPushButton::clicked, this, [this, bit] { OnBitClicked(bit); });
        m_bits[static_cast<size_t>(bit)] = button;
    }
    m_decimal->setValidator(m_decimalFilter);
    m_hex->setValidator(new CHexEntryValidator(CHexEntryValidator::enField::Hex, this));
    // Four characters are enough for 0xFFFF; the validator also refuses longer text.
    m_hex->setMaxLength(static_cast<int>(HexValue::kHexDigits));
    // textEdited: only the user's typing is followed, never the writes made here.
    connect(m_decimal, &QLineEdit::textEdited, this, &CBitValueEditor::OnDecimalEdited);
    connect(m_hex, &QLineEdit::textEdited, this, &CBitValueEditor::OnHexEdited);
    // Starting at 0 gives the buttons and fields text before the dialog sets any value.
    SetValue(0);
}

void CBitValueEditor::SetValue(uint16_t value) {
    m_value = value;
    ShowBits();
    m_decimal->setText(ToQString(HexValue::DecimalText(value)));
    m_hex->setText(ToQString(HexValue::HexText(value)));
}

void CBitValueEditor::SetBitMode(bool bitMode) {
    m_bitMode = bitMode;
    m_decimalFilter->SetBitMode(bitMode);
    for (QPushButton* button : m_bits)
        button->setEnabled(bitMode);
    m_hex->setEnabled(bitMode);
    // A signed or fractional entry of the plain mode has no bits: show the held value.
    if (bitMode)
        SetValue(m_value);
}

QGridLayout* CBitValueEditor::BitLayout(QLabel* highRowLabel, QLabel* lowRowLabel) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    // When either row label is given, column 0 is kept for the labels and the buttons start at
    // column 1.
    const int firstColumn = highRowLabel || lowRowLabel ? 1 : 0;
    for (int bit = 0; bit < HexValue::kBits; ++bit) {
        // Rows 0-1 hold bits 15-8 and rows 2-3 hold bits 7-0, each number above its button.
        // Example: bit 10 goes to row 0, column firstColumn + 5; bit 0 goes to row 2, column
        // firstColumn + 7.
        const int row = bit >= 8 ? 0 : 2;
        const int column = firstColumn + 7 - bit % 8;
        auto* number = new QLabel(QString::number(bit));
        number->setAlignment(Qt::AlignCenter);
        number->setAccessibleName(number->text());
        grid->addWidget(number, row, column);
        grid->addWidget(BitButton(bit), row + 1, column);
    }
    if (highRowLabel)
        grid->addWidget(highRowLabel, 1, 0);
    if (lowRowLabel)
        grid->addWidget(lowRowLabel, 3, 0);
    return grid;
}

void CBitValueEditor::NameControls(const QString& bitsCaption, const QLabel* decimalLabel,
                                   const QLabel* hexLabel) {
    for (int bit = 0; bit < HexValue::kBits; ++bit)
        BitButton(bit)->setAccessibleName(bitsCaption + ' ' + QString::number(bit));
    m_decimal->setAccessibleName(decimalLabel->text());
    m_hex->setAccessibleName(hexLabel->text());
}

void CBitValueEditor::OnBitClicked(int bit) {
    SetValue(HexValue::FlipBit(m_value, bit));
}

void CBitValueEditor::OnDecimalEdited(const QString& text) {
    // Outside bit mode the decimal text stands alone, with a sign and point allowed, and leaves
    // the held value and the bits untouched.
    if (m_bitMode)
        Follow(HexValue::ReadBitDecimal(text.toStdString()), m_decimal);
}

void CBitValueEditor::OnHexEdited(const QString& text) {
    Follow(HexValue::ReadHex(text.toStdString()), m_hex);
}

void CBitValueEditor::Follow(uint16_t value, QLineEdit* source) {
    m_value = value;
    ShowBits();
    // The source field is skipped so that setText neither moves the caret nor replaces what is
    // being typed. For example, "0012" stays as typed while the hexadecimal field shows C.
    if (source != m_decimal)
        m_decimal->setText(ToQString(HexValue::DecimalText(value)));
    if (source != m_hex)
        m_hex->setText(ToQString(HexValue::HexText(value)));
}

void CBitValueEditor::ShowBits() {
    for (int bit = 0; bit < HexValue::kBits; ++bit)
        BitButton(bit)->setText(HexValue::IsBitSet(m_value, bit) ? "1" : "0");
}
