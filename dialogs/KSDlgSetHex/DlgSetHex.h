#pragma once

#include "DialogBase.h"

class CBitValueEditor;
class QGroupBox;
class QLabel;

// A value entered as a number, or bit by bit when the caller sets bit mode; accepted
// only within the limits the caller sets.
class CDlgSetHex : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 426;
    static constexpr int kValueGroup = 1215; // captioned with the text of kValueGroupKey
    static constexpr const char* kValueGroupKey = "IDD426_2000";
    static constexpr int kBitsGroup = 1188;
    static constexpr int kDecimalLabel = 1190;
    static constexpr int kHexLabel = 1192;
    static constexpr int kDecimalEdit = 1189;
    static constexpr int kHexEdit = 1191;
    static constexpr int kFirstBitButton = 1194; // bit i is kFirstBitButton + i
    static constexpr int kBitType = 2;
    static constexpr double kOpenLimit = 65535.0;

    explicit CDlgSetHex(QWidget* parent = nullptr);

    // 2: bit mode (bit buttons and hexadecimal field); any other type: a plain decimal
    // entry that also takes a sign and a point.
    void setType(int type);
    // Equal limits stand for no limits of their own: -65535 to 65535 then.
    void setLimit(double upper, double lower);
    // The decimal field's text as OK accepted it.
    QString GetValue() const { return m_value; }

    CBitValueEditor& Editor() const { return *m_editor; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CBitValueEditor* m_editor;
    QGroupBox* m_valueGroup;
    QGroupBox* m_bitsGroup;
    QLabel* m_decimalLabel;
    QLabel* m_hexLabel;
    double m_upper = kOpenLimit;
    double m_lower = -kOpenLimit;
    QString m_value;
};
