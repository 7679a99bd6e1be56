/*
 * Collects a new drive's model, version, name and link settings and, on OK, turns them into the
 * drives to add. The constructor builds the rows and wires the model list to refill the versions
 * and the default name. accept checks the link kind, the name and the addresses in that order. It
 * then either takes the one entered drive, or runs the injected search over the address range and
 * lets the user choose among what it found. Every candidate is checked with FindLinkConflict
 * before it reaches m_drives, and the dialog closes only when at least one drive was taken.
 */
#include "NewMachineDlg.h"

#include "DriveModelText.h"
#include "FindMachineDlg.h"
#include "LinkConflict.h"
#include "LinkControls.h"
#include "ModelRegistry.h"
#include "NewProjectDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The version a found drive is named with when the search could not tell its model.
constexpr const char* kUnknownVersion = "V1.00";
// Wide enough for the longest model text and a default name.
constexpr int kInputWidth = 220;

} // namespace

CNewMachineDlg::CNewMachineDlg(CKSLanHandle* lanHandle, std::vector<tagConverterInfo> project,
                               int number, MachineSearch search, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_project(std::move(project)), m_number(number),
      m_search(std::move(search)), m_model(new QComboBox(this)), m_version(new QComboBox(this)),
      m_name(new QLineEdit(this)), m_addOne(new QRadioButton(this)),
      m_addRange(new QRadioButton(this)), m_lastNumber(number) {
    SetLanHandlePoint(lanHandle);
    auto* grid = new QGridLayout(this);
    // The dialog fits the rows of the chosen link kind.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, kInputWidth);
    int row = AddDriveRows(*grid);
    m_link = new CLinkControls(*this, true);
    row = m_link->AddRows(*grid, row);
    AddButtons(*grid, row);

    // The single-drive choice starts checked, so the range fields start disabled to match; the
    // toggled connection keeps them in step afterwards.
    m_addOne->setChecked(true);
    m_link->SetRangeEnabled(false);
    connect(m_addRange, &QRadioButton::toggled, m_link, &CLinkControls::SetRangeEnabled);
    // The lists are filled before their change signals are connected, so filling the models fires
    // nothing, and the explicit calls here give the first version list and name.
    FillModels();
    FillVersions();
    SetDefaultName();
    connect(m_model, &QComboBox::currentIndexChanged, this, [this] {
        FillVersions();
        SetDefaultName();
    });
    connect(m_version, &QComboBox::currentIndexChanged, this, &CNewMachineDlg::SetDefaultName);
}

int CNewMachineDlg::AddDriveRows(QGridLayout& grid) {
    int row = 0;
    // Each input gets a label buddied to it and is registered under its control id. The inputs
    // take rows 0 to 2 and the radio row takes row 3, so 4 is returned as the first row for the
    // link controls.
    for (const auto& [input, id] : {std::pair<QWidget*, int>{m_model, kModelList},
                                    {m_version, kVersionList},
                                    {m_name, kNameEdit}}) {
        auto* label = new QLabel(this);
        label->setBuddy(input);
        AddControl(input, id);
        grid.addWidget(label, row, 0);
        grid.addWidget(input, row++, 1);
    }
    AddControl(m_addOne, kAddOneRadio);
    AddControl(m_addRange, kAddRangeRadio);
    auto* choice = new QHBoxLayout;
    choice->addWidget(m_addOne);
    choice->addWidget(m_addRange);
    choice->addStretch();
    grid.addLayout(choice, row++, 0, 1, 2);
    return row;
}

void CNewMachineDlg::AddButtons(QGridLayout& grid, int row) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    grid.addWidget(buttons, row, 0, 1, 2);
    // OK goes through the overridden accept, which may keep the dialog open when a check fails.
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewMachineDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewMachineDlg::reject);
}

void CNewMachineDlg::showEvent(QShowEvent* event) {
    // The dialog strings are applied on every show, before the base class handles the event.
    ApplyDialogStrings();
    setWindowTitle(Text("IDS_MENU_OPERATE_ADD"));
    CDialogBase::showEvent(event);
}

void CNewMachineDlg::FillModels() {
    for (const std::string& model : OfferedDriveModels())
        m_model->addItem(QString::fromStdString(DriveModelText(model, LanHandle())),
                         QString::fromStdString(model));
}

// The function-code version of a model is the one its tables carry in the machine list.
void CNewMachineDlg::FillVersions() {
    // The blocker stops clear and addItem from firing SetDefaultName while the list is half built;
    // the callers set the name once the list is final. The list holds at most one version, and
    // none when the registry has no record or the record's text is empty.
    const QSignalBlocker quiet(m_version);
    m_version->clear();
    const auto* record = CModelRegistry::Instance().MachineListRecord(
        m_model->currentData().toString().toStdString());
    if (record && !record->text.empty())
        m_version->addItem(QString::fromStdString(record->text));
}

std::string CNewMachineDlg::DefaultName(const std::string& model, const std::string& version,
                                        int number) {
    // For example, model text M, version V1.00 and number 3 give M-V1.00-3.
    std::string name = model;
    name.append("-").append(version).append("-").append(std::to_string(number));
    return name;
}

void CNewMachineDlg::SetDefaultName() {
    m_name->setText(QString::fromStdString(DefaultName(
        m_model->currentText().toStdString(), m_version->currentText().toStdString(), m_number)));
}

bool CNewMachineDlg::IsRange() const {
    return m_addRange->isChecked();
}

std::string CNewMachineDlg::CheckName(const std::string& name) const {
    // Returns the key of the message to show, or an empty string when the name is accepted; a
    // false result from IsForbiddenChar refuses the name before any trimming.
    if (!IsForbiddenChar(name))
        return "IDS_CNewProjectDlg_str5";
    const std::string trimmed = QString::fromStdString(name).trimmed().toStdString();
    if (trimmed.empty())
        return "IDS_CMachine_str38";
    // The name is the drive's folder: "." or ".." would be another folder.
    if (IsOnlyDots(trimmed))
        return "IDS_CNewProjectDlg_str5";
    return {};
}

void CNewMachineDlg::accept() {
    // A negative link kind means none is chosen, and this is checked before the name or the
    // addresses; only the first problem found is shown.
    if (m_link->LinkKind() < 0) {
        ShowMessage("IDS_CMachine_str37");
        return;
    }
    const std::string name = m_name->text().toStdString();
    std::string problem = CheckName(name);
    if (problem.empty())
        problem = m_link->CheckAddresses(IsRange());
    if (!problem.empty()) {
        ShowMessage(problem);
        return;
    }
    // The single drive takes the trimmed name, while the check above saw the untrimmed text. On
    // any failure the dialog stays open with its entries.
    const bool added = IsRange() ? AddFound() : AddOne(m_name->text().trimmed().toStdString());
    if (added)
        CDialogBase::accept();
}

tagConverterInfo CNewMachineDlg::EnteredDrive(const std::string& name) const {
    tagConverterInfo drive;
    drive.strMachineType = m_model->currentData().toString().toStdString();
    drive.strSecondName = m_version->currentText().toStdString();
    drive.strKey = name;
    m_link->Store(drive);
    return drive;
}

bool CNewMachineDlg::AddOne(const std::string& name) {
    const tagConverterInfo drive = EnteredDrive(name);
    // The entered drive is checked only against the project; a conflict keeps the dialog open and
    // leaves m_drives as it was.
    if (FindLinkConflict(drive, m_project) >= 0) {
        ShowMessage("IDS_CMachine_str42");
        return false;
    }
    m_drives = {drive};
    // One drive uses the dialog's own running number, so that number is also the last one used.
    m_lastNumber = m_number;
    return true;
}

bool CNewMachineDlg::AddFound() {
    const uint32_t first = m_link->FirstAddress();
    // The count includes both ends: addresses 5 to 8 give a count of 4. CheckAddresses has already
    // run in accept before this.
    const uint32_t count = m_link->LastAddress() - first + 1;
    std::vector<tagFoundMachine> found;
    // Without a search function the result is -1, which takes the same path as a link that could
    // not be opened.
    const int result = m_search ? m_search(m_link->SearchLink(), first, count, found) : -1;
    if (result < 0) {
        ShowMessage("IDS_CMachine_str45");
        return false;
    }
    // A positive result with an empty list is treated the same as finding nothing.
    if (result == 0 || found.empty()) {
        ShowMessage("IDS_CMachine_str46");
        return false;
    }
    CFindMachineDlg choose(LanHandle(), m_link->SearchLink(), found, this);
    // Cancelling the choice dialog returns false, so this dialog stays open.
    if (choose.exec() != QDialog::Accepted)
        return false;
    // Drives are checked against the project and against those taken before them.
    std::vector<tagConverterInfo> known = m_project;
    std::vector<tagConverterInfo> drives;
    bool conflict = false;
    int number = m_number;
    // Numbers advance only for drives that are taken. With m_number 3 and three chosen, where the
    // second conflicts, the first is named with 3 and the third with 4, and m_lastNumber becomes
    // 4.
    for (const tagFoundMachine& machine : choose.Chosen()) {
        const tagConverterInfo drive = FoundDrive(machine, number);
        if (FindLinkConflict(drive, known) >= 0) {
            conflict = true;
            continue;
        }
        known.push_back(drive);
        drives.push_back(drive);
        ++number;
    }
    // The conflict message shows once however many drives were skipped, and the remaining drives
    // are still added.
    if (conflict)
        ShowMessage("IDS_CMachine_str42");
    if (drives.empty())
        return false;
    m_drives = std::move(drives);
    m_lastNumber = number - 1;
    return true;
}

// A found drive keeps the entered link settings with its own address. One whose model
// the search could not tell is added as the chosen model, but named as unknown.
tagConverterInfo CNewMachineDlg::FoundDrive(const tagFoundMachine& found, int number) const {
    // The empty name is replaced below in both cases.
    tagConverterInfo drive = EnteredDrive({});
    // Link kind 1 copies the found IP address into the Ethernet address; any other kind copies the
    // serial address.
    if (drive.nLinkType == 1)
        drive.nEthernetAddress = int32_t(found.nIpAddress);
    else
        drive.nSerialAddress = found.nSerialAddress;
    if (found.strModel.empty()) {
        drive.strKey =
            DefaultName(Text("IDS_CMachine_str47").toStdString(), kUnknownVersion, number);
        return drive;
    }
    const auto* record = CModelRegistry::Instance().MachineListRecord(found.strModel);
    drive.strMachineType = found.strModel;
    drive.strSecondName = record && !record->text.empty() ? record->text : kUnknownVersion;
    drive.strKey =
        DefaultName(DriveModelText(found.strModel, LanHandle()), drive.strSecondName, number);
    return drive;
}
