#pragma once

#include "DialogBase.h"

class CSettingStore;
class QLineEdit;

// Changes the log-in password: the old one must match, the new one be typed twice.
class CDlgLoadPass : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 437;
    static constexpr int kOldEdit = 1131;
    static constexpr int kNewEdit = 1132;
    static constexpr int kRepeatEdit = 1133;

    CDlgLoadPass(CSettingStore& settings, CKSLanHandle* lanHandle, QWidget* parent = nullptr);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString Field(int id) const;

    CSettingStore& m_settings;
};
