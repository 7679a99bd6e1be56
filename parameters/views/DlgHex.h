#pragma once

#include "DialogBase.h"

#include <cstdint>
#include <memory>

class CBitValueEditor;
class CModelData;
class QGroupBox;
class QLabel;

// Edits the 16-bit value of a hexadecimal parameter bit by bit or as a number; OK
// takes it only within the parameter's limits of the drive's model.
class CDlgHex : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 411;
    static constexpr int kHighRowLabel = 1186;
    static constexpr int kLowRowLabel = 1187;
    static constexpr int kBitsGroup = 1188;
    static constexpr int kDecimalLabel = 1190;
    static constexpr int kHexLabel = 1192;
    static constexpr int kDecimalEdit = 1189;
    static constexpr int kHexEdit = 1191;
    static constexpr int kFirstBitButton = 1194; // bit i is kFirstBitButton + i

    explicit CDlgHex(QWidget* parent = nullptr);

    // The parameter (group * 65536 + number) of the drive's model whose limits apply.
    void SetParameter(std::shared_ptr<const CModelData> model, int32_t code);
    // The value shown on opening; after OK the value accepted.
    void SetValue(uint16_t value);
    uint16_t GetValue() const;

    CBitValueEditor& Editor() const { return *m_editor; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CBitValueEditor* m_editor;
    QGroupBox* m_bitsGroup;
    QLabel* m_decimalLabel;
    QLabel* m_hexLabel;
    std::shared_ptr<const CModelData> m_model;
    int32_t m_code = -1;
};
