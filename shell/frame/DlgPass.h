#pragma once

#include "DialogBase.h"

class QLineEdit;

// Asks for the access code of the extended parameter mode.
class CDlgPass : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 413;
    static constexpr int kCodeEdit = 1194;

    explicit CDlgPass(CKSLanHandle* lanHandle, QWidget* parent = nullptr);

    // Only the exact code opens the mode; blanks around it count as typed.
    static bool IsAccessCode(const QString& text);
    QString Entered() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_code;
};
