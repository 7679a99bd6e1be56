#pragma once

#include "CodeFind.h"
#include "DialogBase.h"

#include <functional>

class CMachine;
class QCheckBox;
class QLabel;
class QLineEdit;

// The modeless find of a parameter of the active drive by its code ("p3.7") or by a
// piece of its name. Each find starts after the parameter found last, so pressing Find
// again moves on to the next match; the parameter found is handed to the caller, who
// shows it.
class CDlgFindCode : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 412;
    static constexpr int kTextLabel = 1136;
    static constexpr int kTextEdit = 1135;
    static constexpr int kWholeName = 1137;
    static constexpr int kMatchCase = 1138;

    // The drive the find works on, asked at each find (null when none is active).
    using DriveSource = std::function<CMachine*()>;
    // Shows the parameter found on the drive.
    using Reveal = std::function<void(CMachine* machine, int group, int number)>;

    CDlgFindCode(DriveSource drive, Reveal reveal, CKSLanHandle* lan, QWidget* parent = nullptr);

    // Reads the fields and finds; the message of a malformed code or of no match.
    void OnFind();

    QLineEdit* TextEdit() const { return m_text; }
    // The code and name of the parameter found last, or empty.
    QString FoundText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void NameControls();

    DriveSource m_drive;
    Reveal m_reveal;
    QLineEdit* m_text;
    QCheckBox* m_wholeName;
    QCheckBox* m_matchCase;
    QLabel* m_found;
    const CMachine* m_lastDrive = nullptr;
    int m_lastRow = -1;
};
