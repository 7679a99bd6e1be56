#pragma once

#include "DialogBase.h"

class QLineEdit;

// The log-in: accepts only the password stored in the settings file.
class CDlgLoading : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 438;
    static constexpr int kPasswordEdit = 1129;

    explicit CDlgLoading(bool flagLoading = false, QWidget* parent = nullptr);

    // True once the right password was entered.
    bool GetFlagLoading() const { return m_flagLoading; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_flagLoading;
    QLineEdit* m_password;
};
