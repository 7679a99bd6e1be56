#include "IpAddressEdit.h"

#include "Ipv4Text.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

CIpAddressEdit::CIpAddressEdit(QWidget* parent) : QLineEdit(parent) {
    static const QRegularExpression kDotted(
        R"(^((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)$)");
    setValidator(new QRegularExpressionValidator(kDotted, this));
    setPlaceholderText("0.0.0.0");
}

uint32_t CIpAddressEdit::Address() const {
    uint32_t address = 0;
    return ParseIpv4(text().toStdString(), address) ? address : 0;
}

void CIpAddressEdit::SetAddress(uint32_t address) {
    setText(address == 0 ? QString() : QString::fromStdString(FormatIpv4(address)));
}
