#pragma once

#include "DialogBase.h"

// The about box: the program's description and the software version.
class CAboutDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 100;
    static constexpr int kDescription = 1232;

    explicit CAboutDlg(CKSLanHandle* lanHandle, QWidget* parent = nullptr);
};
