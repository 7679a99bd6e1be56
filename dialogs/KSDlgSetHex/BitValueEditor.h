#pragma once

#include "HexValue.h"

#include <QObject>

#include <array>
#include <cstdint>

class CHexEntryValidator;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The sixteen bit buttons and the decimal and hexadecimal fields of a bit-entry dialog,
// kept in step with one 16-bit value. The dialog owns the widgets (they are its
// children) and lays them out; the field being typed in is never rewritten under the
// caret, only the other views of the value follow it.
class CBitValueEditor : public QObject {
    Q_OBJECT
public:
    explicit CBitValueEditor(QWidget* dialog);

    QPushButton* BitButton(int bit) const { return m_bits.at(static_cast<size_t>(bit)); }
    QLineEdit* DecimalEdit() const { return m_decimal; }
    QLineEdit* HexEdit() const { return m_hex; }

    uint16_t Value() const { return m_value; }
    // Shows value in the buttons and both fields.
    void SetValue(uint16_t value);

    // Bit mode enables the buttons and the hexadecimal field and keeps the decimal field
    // to digits; otherwise the decimal field is a plain signed decimal entry of its own.
    void SetBitMode(bool bitMode);
    bool IsBitMode() const { return m_bitMode; }

    // Rows of eight buttons, bit 15 at the top left, each under its bit number; the row
    // labels (optional) stand at the left of their rows.
    QGridLayout* BitLayout(QLabel* highRowLabel = nullptr, QLabel* lowRowLabel = nullptr);

    // Accessible names: each button "<bitsCaption> <bit>", each field its label's text.
    void NameControls(const QString& bitsCaption, const QLabel* decimalLabel,
                      const QLabel* hexLabel);

private:
    void OnBitClicked(int bit);
    void OnDecimalEdited(const QString& text);
    void OnHexEdited(const QString& text);
    // Takes value from a field: buttons and the other field follow.
    void Follow(uint16_t value, QLineEdit* source);
    void ShowBits();

    uint16_t m_value = 0;
    bool m_bitMode = true;
    std::array<QPushButton*, HexValue::kBits> m_bits{};
    QLineEdit* m_decimal;
    QLineEdit* m_hex;
    CHexEntryValidator* m_decimalFilter;
};
