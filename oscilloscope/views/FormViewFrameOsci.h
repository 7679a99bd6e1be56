#pragma once

#include "OscColorSet.h"
#include "OscTrigger.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CFormviewOsciListBar;
class CFormviewOsciView;
class CKSLanHandle;
class CMachine;
class COscAcquisition;
class COscData;
class CProjectHolder;
class CTrend;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTimer;
class QToolBar;
struct tagOscPacketResult;

// The oscilloscope window: its toolbar (start, pause, stop, time axis, colours, trend files, CSV
// export, zoom reset and the single-shot trigger), the plot and the channel list.
// Acquisition runs over the drives of the open project; the window never waits for a
// drive: commands go through the machine objects and their completions come back as
// messages.
class CFormViewFrameOsci : public QWidget {
    Q_OBJECT
public:
    // Toolbar commands, in toolbar order.
    enum enCommand {
        CMD_START,
        CMD_PAUSE,
        CMD_STOP,
        CMD_TIME,
        CMD_COLORS,
        CMD_OPEN,
        CMD_SAVE,
        CMD_EXPORT,
        CMD_FOLLOW,
        CMD_TRIGGER,
        CMD_COUNT
    };
    static constexpr int kPaintMs = 40;
    static constexpr int kListMs = 250;
    // How long the drives have to answer a stop before the window stops without them.
    static constexpr int kStopPatienceMs = 3000;

    CFormViewFrameOsci(const CKSLanHandle& lan, CProjectHolder& holder, QWidget* parent = nullptr);
    ~CFormViewFrameOsci() override;

    // Told whether the oscilloscope samples (the main frame refuses some commands then).
    void SetSamplingHook(std::function<void(bool)> hook) { m_samplingHook = std::move(hook); }
    // A machine object's message (write completions, link states).
    void OnMachineMessage(uint32_t message, uintptr_t machine, intptr_t argument);
    // A drive is about to leave the project (null: all of them).
    void OnDriveLeaving(CMachine* machine);

    void Start();
    void Stop();
    void SetPaused(bool paused);
    bool Sampling() const { return m_sampling; }
    bool Paused() const { return m_paused; }
    // Arms or disarms the single-shot trigger on the selected channel.
    void SetTrigger(bool armed);
    // Files; false with the message shown when they fail.
    bool OpenFile(const QString& path);
    bool SaveFile(const QString& path);
    bool ExportCsv(const QString& path);
    void SetSpanSeconds(float seconds);

    QAction* Action(enCommand command) const { return m_actions[command]; }
    CFormviewOsciView* Plot() const { return m_plot; }
    CFormviewOsciListBar* ListBar() const { return m_list; }
    COscAcquisition& Acquisition() const { return *m_acquisition; }
    CTrend& Trend() const { return *m_trend; }
    QDoubleSpinBox* TriggerLevel() const { return m_triggerLevel; }
    QComboBox* TriggerEdge() const { return m_triggerEdge; }
    QSpinBox* TriggerPre() const { return m_triggerPre; }

signals:
    void samplingChanged(bool sampling);

private:
    QString Text(const char* key) const;
    void ShowMessage(const QString& text) const;
    void CreateToolBar();
    void EnsureDrives();
    void UpdateCommands();
    void OnTick();
    void OnRunning();
    void OnStopped(bool replayWritten);
    void OnPacket(const tagOscPacketResult& result);
    void SetSamplingState(bool sampling);
    void ForgetDrive(int driveNumber);
    void ApplyColors();
    void OnOpen();
    void OnSave();
    void OnExport();
    void OnTimeAxis();
    void OnColors();

    const CKSLanHandle& m_lan;
    CProjectHolder& m_holder;
    COscData& m_data;
    std::unique_ptr<CTrend> m_trend;
    std::unique_ptr<COscAcquisition> m_acquisition;
    tagOscColorSet m_colors;
    COscTrigger m_trigger;
    QToolBar* m_toolBar;
    std::vector<QAction*> m_actions;
    QDoubleSpinBox* m_triggerLevel = nullptr;
    QComboBox* m_triggerEdge = nullptr;
    QSpinBox* m_triggerPre = nullptr;
    CFormviewOsciView* m_plot;
    CFormviewOsciListBar* m_list;
    QTimer* m_paint;
    QTimer* m_listTimer;
    std::function<void(bool)> m_samplingHook;
    bool m_sampling = false;
    bool m_paused = false;
    int m_run = 0; // counts the starts, so that a late stop timer leaves a new run alone
};
