#pragma once

#include <QLineEdit>

#include <cstdint>

// An IPv4 address field: takes only what can still become a dotted address, and reads
// as 0.0.0.0 while empty or incomplete.
class CIpAddressEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CIpAddressEdit(QWidget* parent = nullptr);

    // Host order; 0 when the field holds no complete address.
    uint32_t Address() const;
    // 0 empties the field.
    void SetAddress(uint32_t address);
};
