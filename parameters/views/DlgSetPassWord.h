#pragma once

#include "DialogBase.h"

class CMachine;
class QLineEdit;

// Sets the drive's password parameter: the new password typed twice; OK writes it when
// both agree and it is a number from 0 to 65535.
class CDlgSetPassWord : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 418;
    static constexpr int kNewEdit = 1213;
    static constexpr int kRepeatEdit = 1214;

    CDlgSetPassWord(CMachine* machine, QWidget* parent = nullptr);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CMachine* m_machine;
    QLineEdit* m_new;
    QLineEdit* m_repeat;
};
