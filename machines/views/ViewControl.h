#pragma once

#include "FileBaseDefine.h"
#include "PanelRules.h"
#include "ParameterTransfer.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class CKSLanHandle;
class CMachine;
class CPanelPicture;
class QLabel;
class QPushButton;

// What the control panel needs besides its drive.
struct tagControlSetup {
    CKSLanHandle* lan = nullptr;
    // The drive's record as the project holds it now (the link description line).
    std::function<std::optional<tagConverterInfo>()> driveInfo;
    // The program folder; the state pictures are in its Pic/<model>/.
    QString programFolder;
    // The upload and download: progress time-out, backup folder and prompts.
    tagTransferSetup transfer;
};

// The drive control panel: the link and running state of one drive with its state
// picture (the main circuit for var generators), the command buttons, the frequency
// set-point, and the export and import of the whole parameter set. Commands go through
// the machine object; a drive that is not connected gets nothing and the panel says so.
// The machine's messages reach it through OnMachineMessage.
class CViewControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogNumber = 326;
    enum enControl {
        kLinkGroup = 1000,
        kStateGroup = 1001,
        kCommandGroup = 1002,
        kRunButton = 1010,
        kStopButton = 1011,
        kCoastStopButton = 1012,
        kJogButton = 1013,
        kJogEndButton = 1014,
        kResetButton = 1015,
        kSetPointGroup = 1020,
        kSetPointButton = 1021,
        kTransferGroup = 1030,
        kExportButton = 1031,
        kImportButton = 1032,
        kUndoButton = 1033,
        kExportJsonButton = 1034,
        kImportJsonButton = 1035,
    };

    CViewControl(CMachine& machine, tagControlSetup setup, QWidget* parent = nullptr);

    void OnMachineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Reads the machine's state and shows it.
    void Refresh();

    // False (after the not-connected message) when the drive is not connected.
    bool Command(enPanelCommand command);
    void SetPoint();
    bool Export();
    bool Import();
    bool ImportJson();
    // Writes the set saved before the last download back into the drive.
    bool UndoDownload();

    QPushButton* Button(enControl id) const;
    CPanelPicture& Picture() const { return *m_picture; }
    QLabel& LinkLabel() const { return *m_link; }
    QLabel& StateLabel() const { return *m_state; }
    CParameterTransfer& Transfer() const { return *m_transfer; }
    // The caption of a control from the language store.
    QString Caption(int id) const;

private:
    QString Text(const std::string& key) const;
    QPushButton* AddButton(enControl id);
    bool Connected();
    QString CommandCaption(enControl id) const;
    // Offers the undo once a download saved a backup; gives written back.
    bool AfterImport(bool written);

    CMachine& m_machine;
    tagControlSetup m_setup;
    CParameterTransfer* m_transfer;
    CPanelPicture* m_picture;
    QLabel* m_link;
    QLabel* m_state;
    std::map<int, QPushButton*> m_buttons;
};
