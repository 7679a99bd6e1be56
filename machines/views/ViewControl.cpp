/*
 * Builds the control panel of one drive and routes its actions. The constructor places the link
 * and state labels, one button for each command CPanelRules offers for the model, the optional
 * set-point button and the transfer buttons, then calls Refresh once. Refresh reads the machine
 * and feeds the labels and the picture. OnMachineMessage passes the drive's messages to the
 * transfer helper and refreshes on the state messages. Commands, the set-point and the undo first
 * require a connected drive, and the transfer buttons hand their work to CParameterTransfer.
 */
#include "ViewControl.h"

#include "DlgSetHex.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "ModelData.h"
#include "ModelRegistry.h"
#include "PanelPicture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The digital frequency setting the set-point writes: P00.06.
constexpr int kFrequencyGroup = 0;
constexpr int kFrequencyNumber = 6;

// The table order fixes the button order; commands the model does not offer are skipped, and the
// rest fill a two-column grid.
const std::pair<CViewControl::enControl, enPanelCommand> kCommands[] = {
    {CViewControl::kRunButton, enPanelCommand::Run},
    {CViewControl::kStopButton, enPanelCommand::Stop},
    {CViewControl::kCoastStopButton, enPanelCommand::CoastStop},
    {CViewControl::kJogButton, enPanelCommand::Jog},
    {CViewControl::kJogEndButton, enPanelCommand::JogEnd},
    {CViewControl::kResetButton, enPanelCommand::FaultReset},
};

QGroupBox* Group(const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setAccessibleName(title);
    return group;
}

// The position of a code in its group's table, or -1.
int PositionOf(const CModelData& model, int group, int number) {
    // A linear search over the group's parameters; a missing group also gives -1.
    const auto it = model.groups.find(group);
    if (it == model.groups.end())
        return -1;
    for (size_t i = 0; i < it->second.parameters.size(); ++i)
        if (it->second.parameters[i].nNumber == number)
            return static_cast<int>(i);
    return -1;
}

} // namespace

CViewControl::CViewControl(CMachine& machine, tagControlSetup setup, QWidget* parent)
    : QWidget(parent), m_machine(machine), m_setup(std::move(setup)),
      m_transfer(new CParameterTransfer(machine, m_setup.transfer, this)),
      m_picture(new CPanelPicture(m_setup.programFolder + "/Pic/" +
                                      QString::fromStdString(machine.ModelName()),
                                  CPanelRules::ShowsDiagram(machine.ModelName()), this)),
      m_link(new QLabel(this)), m_state(new QLabel(this)) {
    const std::string& model = machine.ModelName();
    m_link->setAccessibleName(Caption(kLinkGroup));
    m_state->setAccessibleName(Caption(kStateGroup));
    m_picture->setAccessibleName(Caption(kStateGroup));
    QFont bold = m_state->font();
    bold.setBold(true);
    m_state->setFont(bold);

    auto* linkGroup = Group(Caption(kLinkGroup), this);
    auto* linkLayout = new QVBoxLayout(linkGroup);
    linkLayout->addWidget(m_link);
    linkLayout->addWidget(m_state);

    auto* commandGroup = Group(Caption(kCommandGroup), this);
    auto* commandLayout = new QGridLayout(commandGroup);
    int placed = 0;
    for (const auto& [id, command] : kCommands) {
        if (!CPanelRules::Offers(model, command))
            continue;
        QPushButton* button = AddButton(id);
        // Offered buttons fill rows of two: the fourth offered button goes to row 1, column 1,
        // whichever commands were skipped before it.
        commandLayout->addWidget(button, placed / 2, placed % 2);
        ++placed;
        // The command is captured by value, so each button sends its own command.
        connect(button, &QPushButton::clicked, this, [this, c = command] { Command(c); });
    }

    auto* column = new QVBoxLayout;
    column->addWidget(linkGroup);
    column->addWidget(commandGroup);
    if (CPanelRules::HasFrequencySetPoint(model)) {
        auto* setPointGroup = Group(Caption(kSetPointGroup), this);
        auto* setPointLayout = new QVBoxLayout(setPointGroup);
        QPushButton* setPoint = AddButton(kSetPointButton);
        setPointLayout->addWidget(setPoint);
        connect(setPoint, &QPushButton::clicked, this, [this] { SetPoint(); });
        column->addWidget(setPointGroup);
    }
    auto* transferGroup = Group(Caption(kTransferGroup), this);
    auto* transferLayout = new QVBoxLayout(transferGroup);
    for (enControl id :
         {kExportButton, kImportButton, kExportJsonButton, kImportJsonButton, kUndoButton})
        transferLayout->addWidget(AddButton(id));
    connect(Button(kExportButton), &QPushButton::clicked, this, [this] { Export(); });
    connect(Button(kImportButton), &QPushButton::clicked, this, [this] { Import(); });
    connect(Button(kExportJsonButton), &QPushButton::clicked, this,
            [this] { m_transfer->ExportJson(); });
    connect(Button(kImportJsonButton), &QPushButton::clicked, this, [this] { ImportJson(); });
    connect(Button(kUndoButton), &QPushButton::clicked, this, [this] { UndoDownload(); });
    // Undo stays disabled until an import leaves a backup; AfterImport enables it.
    Button(kUndoButton)->setEnabled(false);
    column->addWidget(transferGroup);
    column->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_picture, 1);
    layout->addLayout(column);
    // Refreshing here shows the current state before any machine message arrives.
    Refresh();
}

QString CViewControl::Text(const std::string& key) const {
    // Without a language handle the key itself is shown.
    return m_setup.lan ? QString::fromStdString(m_setup.lan->LoadIniString(key))
                       : QString::fromStdString(key);
}

QString CViewControl::Caption(int id) const {
    // The key is IDD326_ followed by the control id, for example IDD326_1010 for the run button.
    return Text("IDD" + std::to_string(kDialogNumber) + "_" + std::to_string(id));
}

QString CViewControl::CommandCaption(enControl id) const {
    // The rectifier starts and stops its rectifier, not a motor.
    if (m_machine.ModelName() == "VX620RECTIFIER" && (id == kRunButton || id == kStopButton))
        return Text(id == kRunButton ? "IDS_VX620RECTIFIER_CONTROL_str1"
                                     : "IDS_VX620RECTIFIER_CONTROL_str2");
    return Caption(id);
}

QPushButton* CViewControl::AddButton(enControl id) {
    auto* button = new QPushButton(CommandCaption(id), this);
    button->setAccessibleName(button->text());
    button->setObjectName(QString("IDD326_%1").arg(int(id)));
    // Only buttons made here are in m_buttons, so Button returns null for commands not offered,
    // and for the set-point button on models without one.
    m_buttons[id] = button;
    return button;
}

QPushButton* CViewControl::Button(enControl id) const {
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CViewControl::Refresh() {
    const tagMachineReadings readings = m_machine.Readings();
    const enPanelState state = CPanelRules::State(readings);
    const auto info = m_setup.driveInfo ? m_setup.driveInfo() : std::nullopt;
    m_link->setText(info ? QString::fromStdString(CPanelRules::LinkText(*info)) : QString());
    const QString link = QString::fromStdString(m_machine.GetStateText());
    const QString drive = QString::fromStdString(m_machine.DriveStateText());
    // An unknown state shows only the link text. A known state shows the link text and the drive
    // text separated by two spaces, or the drive text alone when the link text is empty.
    const QString shown = state == enPanelState::Unknown ? link : drive;
    m_state->setText(state == enPanelState::Unknown || link.isEmpty() ? shown
                                                                      : link + "  " + drive);
    // The picture gets the same text, with IDS_CViewControl_str20 looked up in its place when that
    // text is empty.
    m_picture->SetState(state, shown.isEmpty() ? Text("IDS_CViewControl_str20") : shown,
                        CPanelRules::Switches(readings));
}

void CViewControl::OnMachineMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Messages whose wParam is not this panel's machine address are ignored.
    if (wParam != reinterpret_cast<uintptr_t>(&m_machine))
        return;
    // The transfer helper sees every message for this machine, before any refresh.
    m_transfer->OnMachineMessage(message, wParam, lParam);
    switch (message) {
    case WM_MACHINE_POLL_STORED:
    case WM_MACHINE_LINK_STATE:
    case WM_MACHINE_NOTICE:
    case WM_MACHINE_STATUS_ZERO:
        Refresh();
        break;
    default:
        break;
    }
}

bool CViewControl::Connected() {
    if (m_machine.GetConnectState() == kMachineConnected)
        return true;
    const QString title =
        m_setup.lan ? QString::fromStdString(m_setup.lan->GetSoftTitle()) : QString();
    CDialogBase::RunMessageBox(this, title, Text("IDS_CViewControl_str20"), QMessageBox::Ok,
                               QMessageBox::Warning);
    return false;
}

bool CViewControl::Command(enPanelCommand command) {
    if (!Connected())
        return false;
    bool queued = true;
    // Every write is attempted even after one fails, because the call comes before the &&. The
    // result is false if any write failed, and true when the model lists no writes.
    for (const tagPanelWrite& write : CPanelRules::Writes(m_machine.ModelName(), command))
        queued = m_machine.WriteParameter(write.nRegister, write.wValue) && queued;
    return queued;
}

void CViewControl::SetPoint() {
    if (!Connected())
        return;
    const auto model = CModelRegistry::Instance().Find(m_machine.ModelName(), "");
    // No model record, or no such code in its table, ends the set-point without a message.
    const int position = model ? PositionOf(*model, kFrequencyGroup, kFrequencyNumber) : -1;
    if (position < 0)
        return;
    const tagParameter& p = *model->Parameter(kFrequencyGroup, position);
    // The scale is the parameter's scale by absolute value and at least 1, so the division and
    // multiplication below never use zero.
    const double scale = std::max<int>(1, std::abs(p.nScale));
    const auto limit = [&](const tagLimitValue& l) {
        if (!l.bReference)
            return l.nValue / scale;
        // A reference limit names another parameter, with its group in the upper 16 bits and its
        // number in the lower 16, and uses that parameter's current value.
        return m_machine.Data().ParameterValue(l.nValue >> 16, l.nValue & 0xFFFF) / scale;
    };
    CDlgSetHex dialog(this);
    dialog.SetLanHandlePoint(m_setup.lan);
    dialog.setType(0);
    // setLimit takes the maximum first, then the minimum.
    dialog.setLimit(limit(p.maximum), limit(p.minimum));
    if (m_transfer->RunDialog(dialog) != QDialog::Accepted)
        return;
    // The entered value is scaled back to the raw code: with scale 100, 50.00 becomes 5000. A raw
    // value outside 0 to 65535 is dropped without a message.
    const long raw = std::lround(dialog.GetValue().toDouble() * scale);
    if (raw >= 0 && raw <= 0xFFFF)
        m_machine.WriteCode(kFrequencyGroup, kFrequencyNumber, static_cast<uint16_t>(raw));
}

bool CViewControl::Export() {
    return m_transfer->Upload();
}

bool CViewControl::Import() {
    return AfterImport(m_transfer->Download());
}

bool CViewControl::ImportJson() {
    return AfterImport(m_transfer->ImportJson());
}

bool CViewControl::AfterImport(bool written) {
    // Undo is enabled by whether a backup exists, whatever the import returned.
    Button(kUndoButton)->setEnabled(!m_transfer->LastBackup().empty());
    return written;
}

bool CViewControl::UndoDownload() {
    // Undo needs both a backup and a connected drive; it writes the backup file back through the
    // transfer helper.
    if (m_transfer->LastBackup().empty() || !Connected())
        return false;
    return m_transfer->WriteFile(m_transfer->LastBackup());
}
