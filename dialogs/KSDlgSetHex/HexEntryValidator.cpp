/*
 * Judges each edit of a bit-entry field as a whole text, either Acceptable or Invalid, so a
 * refused keystroke or paste never changes the field; hexadecimal text is written back in upper
 * case.
 */
#include "HexEntryValidator.h"

#include "HexValue.h"

CHexEntryValidator::CHexEntryValidator(enField field, QObject* parent)
    : QValidator(parent), m_field(field) {}

QValidator::State CHexEntryValidator::validate(QString& input, int&) const {
    if (m_field == enField::Hex) {
        const QString upper = input.toUpper();
        if (!HexValue::IsHexEntry(upper.toStdString()))
            return Invalid;
        input = upper;
        return Acceptable;
    }
    return HexValue::IsDecimalEntry(input.toStdString(), m_bitMode) ? Acceptable : Invalid;
}
