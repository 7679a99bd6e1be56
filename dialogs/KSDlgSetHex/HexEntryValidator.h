#pragma once

#include <QValidator>

// The key filter of a bit-entry field, applied to typed and pasted text alike: the
// hexadecimal field takes hexadecimal digits (lower-case letters turned upper case);
// the decimal field takes what HexValue::IsDecimalEntry allows in the current mode.
class CHexEntryValidator : public QValidator {
    Q_OBJECT
public:
    enum class enField { Decimal, Hex };

    CHexEntryValidator(enField field, QObject* parent);

    void SetBitMode(bool bitMode) { m_bitMode = bitMode; }

    State validate(QString& input, int& pos) const override;

private:
    enField m_field;
    bool m_bitMode = true;
};
