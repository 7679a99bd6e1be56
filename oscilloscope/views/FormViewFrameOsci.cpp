/*
 * Holds the oscilloscope window: a toolbar of commands and trigger controls above a splitter with
 * the plot and the channel list. All of them share one CTrend and the COscData instance.
 * COscAcquisition runs sampling and reports back through three hooks; packet results arrive on the
 * stream's thread and are queued onto this window's thread. While sampling, two timers repaint the
 * plot and refresh the list, and OnTick also scans for an armed trigger and pauses at the
 * crossing. m_sampling, m_paused and the used-channel count decide which commands UpdateCommands
 * enables.
 */
#include "FormViewFrameOsci.h"

#include "DialogBase.h"
#include "DlgColorSet.h"
#include "DlgTimeAxis.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "OscAcquisition.h"
#include "OscCsvExport.h"
#include "OscData.h"
#include "OscValueScale.h"
#include "ProjectHolder.h"
#include "Trend.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <filesystem>

namespace {

// Language keys of the toolbar commands, in command order.
constexpr std::array<const char*, CFormViewFrameOsci::CMD_COUNT> kCommandKeys = {
    "IDS_OSC_TOOL_START_Str",     "IDS_OSC_TOOL_PAUSE_Str",      "IDS_OSC_TOOL_STOP_Str",
    "IDS_OSC_TOOL_TIME_Str",      "IDS_CFormviewOsciView_str42", "IDS_OSC_TOOL_OPEN_Str",
    "IDS_OSC_TOOL_SAVE_Str",      "IDS_CFormviewOsciView_str30", "IDS_CFormviewOsciView_str31",
    "IDS_CFormviewOsciView_str32"};

// Both filters are language keys, turned into text only when a file dialog opens.
constexpr const char* kTrendFilter = "IDS_CFormviewOsciView_str35";
constexpr const char* kCsvFilter = "IDS_CFormviewOsciView_str36";

// Returns an empty string when no project is open; callers then neither load nor save the colour
// file.
std::string ProjectFolder(const CProjectHolder& holder) {
    if (!holder.IsOpen())
        return {};
    return std::filesystem::path(holder.ProjectPath()).parent_path().string();
}

} // namespace

CFormViewFrameOsci::CFormViewFrameOsci(const CKSLanHandle& lan, CProjectHolder& holder,
                                       QWidget* parent)
    : QWidget(parent), m_lan(lan), m_holder(holder), m_data(COscData::Instance()),
      m_trend(std::make_unique<CTrend>(m_data, &lan)), m_toolBar(new QToolBar(this)),
      m_paint(new QTimer(this)), m_listTimer(new QTimer(this)) {
    setObjectName("CFormViewFrameOsci");
    setAccessibleName(Text("IDS_CMainFrame_str8"));
    // A QPointer becomes null once the window is destroyed, so a packet queued before that is
    // dropped.
    QPointer<CFormViewFrameOsci> self(this);
    COscAcquisition::tagHooks hooks;
    hooks.onRunning = [this] { OnRunning(); };
    hooks.onStopped = [this](bool written) { OnStopped(written); };
    // QueuedConnection runs the lambda in the window's event loop, with its own copy of the
    // result.
    hooks.onPacket = [self](const tagOscPacketResult& result) {
        // On the stream's thread: the window handles it on its own.
        QMetaObject::invokeMethod(
            self,
            [self, result] {
                if (self)
                    self->OnPacket(result);
            },
            Qt::QueuedConnection);
    };
    // The list needs the acquisition, so the acquisition is created before the list.
    m_acquisition = std::make_unique<COscAcquisition>(m_data, *m_trend, std::move(hooks));
    m_plot = new CFormviewOsciView(*m_trend, this);
    m_list = new CFormviewOsciListBar(&lan, m_data, *m_trend, *m_acquisition, this);
    CreateToolBar();
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("CFormViewFrameOsci splitter");
    splitter->addWidget(m_plot);
    splitter->addWidget(m_list);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(splitter);

    // Without an open project the defaults in m_colors stay. ApplyColors runs either way, so the
    // trend, plot and acquisition always receive a colour set.
    const std::string folder = ProjectFolder(holder);
    if (!folder.empty())
        m_colors.Load(folder + "/" + tagOscColorSet::kFileName);
    ApplyColors();
    connect(m_plot, &CFormviewOsciView::cursorsMoved, m_list, &CFormviewOsciListBar::Refresh);
    connect(m_list, &CFormviewOsciListBar::channelsChanged, this, [this] {
        m_plot->update();
        UpdateCommands();
    });
    connect(m_paint, &QTimer::timeout, this, &CFormViewFrameOsci::OnTick);
    connect(m_listTimer, &QTimer::timeout, m_list, &CFormviewOsciListBar::Refresh);
    EnsureDrives();
    // The span in samples is seconds × 1000 ÷ period × kOscBlockSamples. With the defaults 10 s
    // and 32 ms that gives 10000 × 64 ÷ 32 = 20000.
    m_trend->SetSpan(static_cast<int32_t>(m_trend->SpanSeconds() * 1000.0f * kOscBlockSamples /
                                          m_trend->Period()));
    // The plot starts held, since nothing streams yet.
    m_plot->Hold(true);
    UpdateCommands();
    resize(900, 600);
}

CFormViewFrameOsci::~CFormViewFrameOsci() {
    // The drives stop streaming into this window before any of it goes.
    if (m_sampling)
        m_acquisition->Stop();
    m_acquisition->Detach();
    // This runs last, so the sampling hook and samplingChanged still report the end.
    SetSamplingState(false);
}

QString CFormViewFrameOsci::Text(const char* key) const {
    return QString::fromStdString(m_lan.LoadIniString(key));
}

void CFormViewFrameOsci::ShowMessage(const QString& text) const {
    const QString title = QString::fromStdString(m_lan.GetSoftTitle());
    // const_cast because the message box wants a non-const parent.
    CDialogBase::RunMessageBox(const_cast<CFormViewFrameOsci*>(this), title, text, QMessageBox::Ok,
                               QMessageBox::Warning);
}

void CFormViewFrameOsci::CreateToolBar() {
    m_toolBar->setObjectName("CFormViewFrameOsci toolbar");
    m_toolBar->setAccessibleName("CFormViewFrameOsci toolbar");
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // m_actions is filled in command order, so a CMD_ value indexes both it and kCommandKeys.
    for (int c = 0; c < CMD_COUNT; ++c) {
        QAction* action = m_toolBar->addAction(Text(kCommandKeys[size_t(c)]));
        action->setObjectName(kCommandKeys[size_t(c)]);
        action->setToolTip(action->text());
        m_actions.push_back(action);
        // Separators follow stop, colours and export.
        if (c == CMD_STOP || c == CMD_COLORS || c == CMD_EXPORT)
            m_toolBar->addSeparator();
    }
    // Pause passes its checked state through triggered. Trigger uses toggled, so the
    // setChecked(false) in OnTick also reaches SetTrigger and disarms.
    m_actions[CMD_PAUSE]->setCheckable(true);
    m_actions[CMD_TRIGGER]->setCheckable(true);
    connect(m_actions[CMD_START], &QAction::triggered, this, &CFormViewFrameOsci::Start);
    connect(m_actions[CMD_PAUSE], &QAction::triggered, this, &CFormViewFrameOsci::SetPaused);
    connect(m_actions[CMD_STOP], &QAction::triggered, this, &CFormViewFrameOsci::Stop);
    connect(m_actions[CMD_TIME], &QAction::triggered, this, &CFormViewFrameOsci::OnTimeAxis);
    connect(m_actions[CMD_COLORS], &QAction::triggered, this, &CFormViewFrameOsci::OnColors);
    connect(m_actions[CMD_OPEN], &QAction::triggered, this, &CFormViewFrameOsci::OnOpen);
    connect(m_actions[CMD_SAVE], &QAction::triggered, this, &CFormViewFrameOsci::OnSave);
    connect(m_actions[CMD_EXPORT], &QAction::triggered, this, &CFormViewFrameOsci::OnExport);
    connect(m_actions[CMD_FOLLOW], &QAction::triggered, m_plot, &CFormviewOsciView::ResetZoom);
    connect(m_actions[CMD_TRIGGER], &QAction::toggled, this, &CFormViewFrameOsci::SetTrigger);

    m_triggerEdge = new QComboBox(this);
    m_triggerEdge->addItems(
        {Text("IDS_CFormviewOsciView_str37"), Text("IDS_CFormviewOsciView_str38")});
    m_triggerEdge->setAccessibleName(Text("IDS_CFormviewOsciView_str39"));
    m_triggerEdge->setToolTip(m_triggerEdge->accessibleName());
    m_triggerLevel = new QDoubleSpinBox(this);
    m_triggerLevel->setRange(-1e6, 1e6);
    m_triggerLevel->setDecimals(2);
    m_triggerLevel->setAccessibleName(Text("IDS_CFormviewOsciView_str40"));
    m_triggerLevel->setToolTip(m_triggerLevel->accessibleName());
    m_triggerPre = new QSpinBox(this);
    m_triggerPre->setRange(0, 100);
    // Percent of the span before the crossing; SetTrigger divides it by 100.
    m_triggerPre->setValue(25);
    m_triggerPre->setSuffix(" %");
    m_triggerPre->setAccessibleName(Text("IDS_CFormviewOsciView_str41"));
    m_triggerPre->setToolTip(m_triggerPre->accessibleName());
    m_toolBar->addWidget(m_triggerEdge);
    m_toolBar->addWidget(m_triggerLevel);
    m_toolBar->addWidget(m_triggerPre);
}

void CFormViewFrameOsci::ApplyColors() {
    const auto& c = m_colors.colors;
    // The set's order is plot background, window background, text, frame and scale, grid.
    // SetColors takes text, frame, grid and window background, and the plot takes both
    // backgrounds.
    m_trend->SetColors(c[2], c[3], c[4], c[1]);
    m_plot->SetBackgrounds(c[0], c[1]);
    m_acquisition->SetAutoRecord(m_colors.bAutoRecord, m_colors.folder);
}

void CFormViewFrameOsci::EnsureDrives() {
    std::vector<CMachine*> machines;
    for (size_t i = 0; i < m_holder.Count(); ++i)
        machines.push_back(m_holder.Machine(i));
    // Drives are replaced only when the holder's machines differ in count or order from the
    // acquisition's drives, which are numbered from 1.
    bool same = int(machines.size()) == m_acquisition->DriveCount();
    for (size_t i = 0; same && i < machines.size(); ++i)
        same = m_acquisition->Machine(int(i) + 1) == machines[i];
    if (!same)
        m_acquisition->SetDrives(machines, ProjectFolder(m_holder));
}

void CFormViewFrameOsci::UpdateCommands() {
    const bool channels = m_data.UsedCount() > 0;
    m_actions[CMD_START]->setEnabled(!m_sampling && channels);
    m_actions[CMD_PAUSE]->setEnabled(m_sampling);
    m_actions[CMD_STOP]->setEnabled(m_sampling);
    m_actions[CMD_OPEN]->setEnabled(!m_sampling);
    // Saving is allowed while stopped or paused.
    m_actions[CMD_SAVE]->setEnabled(!m_sampling || m_paused);
    m_actions[CMD_FOLLOW]->setEnabled(m_plot->Holding());
    m_list->SetSampling(m_sampling);
}

void CFormViewFrameOsci::SetSamplingState(bool sampling) {
    // A call with the current state does nothing, so the hook and samplingChanged fire only on
    // real changes.
    if (m_sampling == sampling)
        return;
    m_sampling = sampling;
    if (m_samplingHook)
        m_samplingHook(sampling);
    emit samplingChanged(sampling);
}

void CFormViewFrameOsci::Start() {
    if (m_sampling)
        return;
    EnsureDrives();
    SetPaused(false);
    m_plot->Hold(false);
    // The cursors keep their offsets; their sample indexes are recomputed for the new run.
    m_trend->SetCursors(m_trend->CursorOffset(0), m_trend->CursorOffset(1), true);
    // m_run counts start attempts; Stop's delayed check compares it so that an earlier run's timer
    // cannot abandon a later run.
    ++m_run;
    // When Start returns 0 the window stays not sampling and no timer starts.
    if (m_acquisition->Start() == 0)
        return;
    SetSamplingState(true);
    m_paint->start(kPaintMs);
    m_listTimer->start(kListMs);
    UpdateCommands();
}

void CFormViewFrameOsci::Stop() {
    if (!m_sampling)
        return;
    // This only requests the stop; OnStopped ends the sampling state when the acquisition reports
    // it.
    m_acquisition->Stop();
    // A drive lost meanwhile never answers: sampling must still end.
    QTimer::singleShot(kStopPatienceMs, this, [this, run = m_run] {
        // kStopPatienceMs later, if the same run is still sampling and the acquisition still runs,
        // the acquisition is abandoned.
        if (run == m_run && m_sampling && m_acquisition->Running())
            m_acquisition->Abandon();
    });
}

void CFormViewFrameOsci::SetPaused(bool paused) {
    // A pause request outside sampling leaves m_paused false, and the check mark shows the real
    // state.
    m_paused = paused && m_sampling;
    m_actions[CMD_PAUSE]->setChecked(m_paused);
    m_acquisition->SetFrozen(m_paused);
    m_plot->Hold(m_paused);
    UpdateCommands();
    m_plot->update();
}

void CFormViewFrameOsci::OnRunning() {
    // Every drive that completes its start comes here; the plot already follows.
    SetSamplingState(true);
    if (!m_paint->isActive())
        m_paint->start(kPaintMs);
    if (!m_listTimer->isActive())
        m_listTimer->start(kListMs);
    UpdateCommands();
}

void CFormViewFrameOsci::OnStopped(bool replayWritten) {
    m_paint->stop();
    m_listTimer->stop();
    m_paused = false;
    m_actions[CMD_PAUSE]->setChecked(false);
    // CTrendState::Advance ignores new blocks while frozen, so the flag is cleared here for the
    // next run.
    m_trend->State().SetFrozen(false);
    SetSamplingState(false);
    m_plot->Hold(true);
    m_list->Refresh();
    m_plot->update();
    UpdateCommands();
    // A stop without a written replay ends with a warning.
    if (!replayWritten)
        ShowMessage(Text("IDS_CFormviewOsciView_str4"));
}

void CFormViewFrameOsci::OnPacket(const tagOscPacketResult& result) {
    // Only these two packet errors produce a message; every packet refreshes the list and repaints
    // the plot.
    if (result.error == enOscPacketError::ChannelOutOfRange)
        ShowMessage(Text("IDS_CFormviewOsciView_str1"));
    else if (result.error == enOscPacketError::TagOutOfBounds)
        ShowMessage(Text("IDS_CFormviewOsciView_str2"));
    m_list->Refresh();
    m_plot->update();
}

void CFormViewFrameOsci::OnTick() {
    if (m_trigger.Armed()) {
        const int channel = m_trigger.Setup().nChannel;
        const tagTrendView view = m_trend->State().View();
        // Scan returns the ring index where it found the crossing, or nothing.
        if (const auto newest = m_trigger.Scan(m_data.Channel(channel).pRing, view)) {
            SetPaused(true);
            // The display shows the crossing at the pre-trigger fraction of the span.
            const int64_t back =
                ((int64_t(view.nNewest) - *newest) % kOscRingSamples + kOscRingSamples) %
                kOscRingSamples;
            // Once the ring is full the count stays full; before that, the samples after the
            // crossing are taken off the count.
            const auto total = static_cast<int32_t>(
                view.nTotal >= kOscRingSamples ? view.nTotal : view.nTotal - back);
            // SetNewest clamps both values into the ring's range.
            m_trend->State().SetNewest(*newest, total);
            m_plot->Rehold();
            // Unchecking sends toggled(false), which disarms the trigger through SetTrigger.
            m_actions[CMD_TRIGGER]->setChecked(false);
        }
    }
    m_plot->update();
}

void CFormViewFrameOsci::SetTrigger(bool armed) {
    // Uses the selected channel, or channel 0 when none is selected. An unused channel disarms
    // instead of arming.
    const int channel = m_list->SelectedChannel() >= 0 ? m_list->SelectedChannel() : 0;
    if (!armed || !m_data.Channel(channel).bUsed) {
        m_trigger.Disarm();
        return;
    }
    COscTrigger::tagSetup setup;
    setup.nChannel = channel;
    // The level is typed in displayed units and converted to a raw sample value; when no raw value
    // results, 0 is used.
    setup.nLevel =
        OscRawValue(m_data.Channel(channel), m_triggerLevel->value(), m_acquisition->Replay())
            .value_or(0);
    // Index 0 of the edge box is the rising edge.
    setup.bRising = m_triggerEdge->currentIndex() == 0;
    setup.fPre = float(m_triggerPre->value()) / 100.0f;
    m_trigger.Arm(setup, m_trend->State().View());
}

void CFormViewFrameOsci::OnMachineMessage(uint32_t message, uintptr_t machine, intptr_t argument) {
    const auto* drive = reinterpret_cast<const CMachine*>(machine);
    // The argument carries two fields, bits 16–31 and bits 0–7, passed on separately. For example,
    // 0x00050003 gives 5 and 3.
    if (message == WM_MACHINE_WRITE_DONE)
        m_acquisition->OnWriteDone(drive, static_cast<uint32_t>(argument >> 16) & 0xFFFF,
                                   static_cast<uint8_t>(argument & 0xFF));
    else if (message == WM_MACHINE_LINK_STATE)
        m_acquisition->UpdateConnected();
}

void CFormViewFrameOsci::OnDriveLeaving(CMachine* machine) {
    // A machine the acquisition does not know (number 0) is ignored. A null machine means all
    // drives are leaving, so every channel is released.
    const int number = machine ? m_acquisition->DriveNumberOf(machine) : 0;
    if (machine && number == 0)
        return;
    // The machine objects go before any completion of a stop could arrive: let go at once.
    m_acquisition->Detach();
    m_paint->stop();
    m_listTimer->stop();
    SetSamplingState(false);
    m_paused = false;
    if (machine)
        ForgetDrive(number);
    else
        m_data.ReleaseAll();
    m_list->Refresh();
    UpdateCommands();
    // The holder has removed the drive once this call returns.
    QTimer::singleShot(0, this, [this] { EnsureDrives(); });
}

void CFormViewFrameOsci::ForgetDrive(int driveNumber) {
    // The channels of later drives move up one drive number with their drives.
    for (int i = 0; i < kOscChannels; ++i) {
        const tagOscChannel channel = m_data.Channel(i);
        if (!channel.bUsed || channel.nDrive < driveNumber)
            continue;
        m_data.ReleaseChannel(i);
        if (channel.nDrive == driveNumber)
            continue;
        tagOscChannel moved = channel;
        moved.nDrive -= 1;
        m_data.RestoreChannel(i, moved);
    }
}

bool CFormViewFrameOsci::OpenFile(const QString& path) {
    const int result = m_acquisition->Open(path.toStdString());
    if (result != 0) {
        // A nonzero result is an error. CheckMessageKey maps it to a language key, and
        // IDS_CTrend_str7 is used when it gives none.
        const char* key = COscTrendFile::CheckMessageKey(result);
        ShowMessage(Text(key ? key : "IDS_CTrend_str7"));
        return false;
    }
    m_plot->Rehold();
    m_list->Refresh();
    m_plot->update();
    UpdateCommands();
    return true;
}

bool CFormViewFrameOsci::SaveFile(const QString& path) {
    if (m_acquisition->Save(path.toStdString()) == 0)
        return true;
    ShowMessage(Text("IDS_CFormviewOsciView_str33"));
    return false;
}

bool CFormViewFrameOsci::ExportCsv(const QString& path) {
    // The earlier cursor is the one nearer the left edge.
    const int xA = m_trend->Left() + m_trend->CursorOffset(0);
    // A is measured from the left edge and B from the right, so the earlier one depends on x. With
    // a plot from 100 to 500, A at 300 and B at 50, xA is 400 and xB is 450, so A comes first;
    // with B at 200, xB is 300 and B comes first.
    const int xB = m_trend->Right() - m_trend->CursorOffset(1);
    int32_t first = m_trend->CursorIndex(xA <= xB ? 0 : 1);
    int32_t last = m_trend->CursorIndex(xA <= xB ? 1 : 0);
    const std::string text =
        COscCsvExport::Text(m_data, m_lan.LoadIniString("IDS_CTrend_str5"), first, last,
                            m_trend->Period(), m_acquisition->Replay());
    // An empty text counts as a failure and gets the same message as a failed write.
    if (!text.empty() && COscCsvExport::Save(path.toStdString(), text))
        return true;
    ShowMessage(Text("IDS_CFormviewOsciView_str34"));
    return false;
}

void CFormViewFrameOsci::SetSpanSeconds(float seconds) {
    m_trend->SetSpanSeconds(seconds);
    // Same formula as in the constructor: 2.5 s at 32 ms gives 2500 × 64 ÷ 32 = 5000 samples.
    const auto span =
        static_cast<int32_t>(seconds * 1000.0f * kOscBlockSamples / m_trend->Period());
    m_plot->SetSpan(span);
    m_plot->update();
}

void CFormViewFrameOsci::OnOpen() {
    const QString path =
        QFileDialog::getOpenFileName(this, Text("IDS_OSC_TOOL_OPEN_Str"), {}, Text(kTrendFilter));
    if (!path.isEmpty())
        OpenFile(path);
}

void CFormViewFrameOsci::OnSave() {
    const QString path =
        QFileDialog::getSaveFileName(this, Text("IDS_OSC_TOOL_SAVE_Str"), {}, Text(kTrendFilter));
    if (!path.isEmpty())
        SaveFile(path);
}

void CFormViewFrameOsci::OnExport() {
    const QString path = QFileDialog::getSaveFileName(this, Text("IDS_CFormviewOsciView_str30"), {},
                                                      Text(kCsvFilter));
    if (!path.isEmpty())
        ExportCsv(path);
}

void CFormViewFrameOsci::OnTimeAxis() {
    CDlgTimeAxis dialog(&m_lan, m_trend->SpanSeconds(), this);
    // The span changes only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        SetSpanSeconds(dialog.Span());
}

void CFormViewFrameOsci::OnColors() {
    const std::string folder = ProjectFolder(m_holder);
    // Without a project the file name is empty, so the dialog accepts without writing.
    CDlgColorSet dialog(&m_lan, m_colors,
                        folder.empty() ? std::string() : folder + "/" + tagOscColorSet::kFileName,
                        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only an accepted dialog copies the colours back and applies them.
    m_colors = dialog.Colors();
    ApplyColors();
    m_plot->update();
}
