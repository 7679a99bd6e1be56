#pragma once

#include "DialogBase.h"

class QLineEdit;

// The screen span T in seconds: two decimals at most while typing, 0 < T <= 600 on OK.
class CDlgTimeAxis : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 330;
    static constexpr int kSpanEdit = 1185;
    static constexpr double kMaxSpan = 600.0;

    CDlgTimeAxis(const CKSLanHandle* lan, float span, QWidget* parent = nullptr);

    float Span() const { return m_span; }
    QLineEdit* Edit() const { return m_edit; }
    void accept() override;

private:
    void OnEdited(const QString& text);

    QLineEdit* m_edit;
    float m_span;
};
