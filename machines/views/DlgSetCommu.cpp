/*
 * Edits one drive's link settings against a copy of the project's drive list. The constructor
 * loads the record at the edited position into the link controls. accept checks the link kind, the
 * addresses and conflicts with the other drives before anything is committed, so only a fully
 * checked change reaches m_info and the optional machine's Reconnect.
 */
#include "DlgSetCommu.h"

#include "LinkConflict.h"
#include "LinkControls.h"
#include "Machine.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>

CDlgSetCommu::CDlgSetCommu(CKSLanHandle* lanHandle, std::vector<tagConverterInfo> project,
                           int edited, CMachine* machine, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_project(std::move(project)),
      m_edited(edited >= 0 && size_t(edited) < m_project.size() ? edited : -1), m_machine(machine) {
    SetLanHandlePoint(lanHandle);
    // A position outside the project was turned into -1 above, so the controls then show m_info as
    // it was default-constructed.
    if (m_edited >= 0)
        m_info = m_project[size_t(m_edited)];
    auto* grid = new QGridLayout(this);
    // The dialog fits the rows of the chosen link kind.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    m_link = new CLinkControls(*this, false);
    const int row = m_link->AddRows(*grid, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    grid->addWidget(buttons, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 200);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSetCommu::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSetCommu::reject);
    m_link->Load(m_info);
}

void CDlgSetCommu::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    CDialogBase::showEvent(event);
}

void CDlgSetCommu::accept() {
    if (m_link->LinkKind() < 0) {
        ShowMessage("IDS_CMachine_str37");
        return;
    }
    if (const std::string problem = m_link->CheckAddresses(false); !problem.empty()) {
        ShowMessage(problem);
        return;
    }
    // The settings go into a copy, so a conflict leaves Info() as it was. Passing m_edited keeps
    // the drive from conflicting with its own old record.
    tagConverterInfo changed = m_info;
    m_link->Store(changed);
    if (FindLinkConflict(changed, m_project, m_edited) >= 0) {
        ShowMessage("IDS_CDlgSetCommu_str2");
        return;
    }
    m_info = changed;
    if (m_machine)
        m_machine->Reconnect(m_info);
    CDialogBase::accept();
}
