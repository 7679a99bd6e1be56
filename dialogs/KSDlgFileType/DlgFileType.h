#pragma once

#include "DialogBase.h"

// Asks which kind of file an upload writes: a parameter file or a spreadsheet.
class CDlgFileType : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 436;
    static constexpr int kParameterFileButton = 1222;
    static constexpr int kSpreadsheetButton = 1223;
    enum { kChoiceNone = 0, kChoiceParameterFile = 1, kChoiceSpreadsheet = 2 };

    explicit CDlgFileType(QWidget* parent = nullptr);

    // 1 parameter file, 2 spreadsheet, 0 when the dialog was cancelled.
    int GetChosen() const { return m_chosen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Choose(int choice);

    int m_chosen = kChoiceNone;
};
