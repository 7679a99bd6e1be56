/*
 * Runs a modeless find of a parameter on whichever drive the caller reports at each press of Find.
 * OnFind builds the model's findable rows, searches from just past the row found last, and
 * remembers that row and its drive so the next press continues. It then shows the code and name of
 * the hit and hands it to the reveal callback. The stored drive pointer and row index are the only
 * state carried between finds, and a change of drive restarts the search from the top.
 */
#include "DlgFindCode.h"

#include "Machine.h"
#include "ModelRegistry.h"
#include "ValueText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgFindCode::CDlgFindCode(DriveSource drive, Reveal reveal, CKSLanHandle* lan, QWidget* parent)
    : CDialogBase(kResourceId, parent), m_drive(std::move(drive)), m_reveal(std::move(reveal)),
      m_text(new QLineEdit(this)), m_wholeName(new QCheckBox(this)),
      m_matchCase(new QCheckBox(this)), m_found(new QLabel(this)) {
    SetLanHandlePoint(lan);
    auto* label = new QLabel(this);
    label->setBuddy(m_text);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* find = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    find->setDefault(true);
    AddControl(label, kTextLabel);
    AddControl(m_text, kTextEdit);
    AddControl(m_wholeName, kWholeName);
    AddControl(m_matchCase, kMatchCase);
    AddControl(find, 1);
    AddControl(close, 2);
    connect(find, &QPushButton::clicked, this, &CDlgFindCode::OnFind);
    connect(close, &QPushButton::clicked, this, &CDlgFindCode::close);
    // Find stays greyed while the text is empty or only spaces; the explicit disable below makes
    // this hold from opening, before any textChanged fires.
    connect(m_text, &QLineEdit::textChanged, this,
            [find](const QString& text) { find->setEnabled(!text.trimmed().isEmpty()); });
    find->setEnabled(false);
    m_text->setMinimumWidth(240);

    auto* fields = new QFormLayout;
    fields->addRow(label, m_text);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_wholeName);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_found);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Modeless: closing ends it, so the next find command makes a new one.
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
}

void CDlgFindCode::OnFind() {
    // The drive is asked afresh on each press, so the find follows the active drive; no source or
    // no drive leads to the same message as a missing model.
    CMachine* machine = m_drive ? m_drive() : nullptr;
    const auto model =
        machine ? CModelRegistry::Instance().Find(machine->ModelName(), "") : nullptr;
    if (!model) {
        ShowMessage("IDS_CFormviewParaEdit_str3");
        return;
    }
    // m_lastRow indexes one drive's row list, so a different drive resets it to -1 and the search
    // starts from the first row.
    if (machine != m_lastDrive) {
        m_lastDrive = machine;
        m_lastRow = -1;
    }
    const std::vector<tagFindRow> rows = CCodeFind::Rows(*model, machine->HiddenGroup());
    const tagFindOptions options{m_wholeName->isChecked(), m_matchCase->isChecked()};
    const bool hex = machine->HexNumbering();
    const tagFindOutcome found =
        CCodeFind::Find(rows, m_text->text().toStdString(), options, hex, m_lastRow);
    // A code that cannot be parsed gets its own message; no match shares the message of a missing
    // model.
    if (found.result != enFindResult::Found) {
        ShowMessage(found.result == enFindResult::BadCode ? "IDS_CFormviewParaEdit_str1"
                                                          : "IDS_CFormviewParaEdit_str3");
        return;
    }
    // Kept so the next press begins past this row; a hit at row 7 makes the next search start
    // after row 7.
    m_lastRow = found.nRow;
    const tagFindRow& row = rows[static_cast<size_t>(found.nRow)];
    m_found->setText(QString::fromStdString(CValueText::CodeLabel(row.nGroup, row.nNumber, hex) +
                                            "  " + row.name));
    m_found->setAccessibleName(m_found->text());
    if (m_reveal)
        m_reveal(machine, row.nGroup, row.nNumber);
}

QString CDlgFindCode::FoundText() const {
    return m_found->text();
}

void CDlgFindCode::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    NameControls();
    CDialogBase::showEvent(event);
}

void CDlgFindCode::NameControls() {
    // The null check passes over any id that yields no button; the text label is named separately
    // below from its own text.
    for (int id : {kTextLabel, kWholeName, kMatchCase, 1, 2})
        if (auto* button = ControlAs<QAbstractButton>(id))
            button->setAccessibleName(button->text());
    auto* label = ControlAs<QLabel>(kTextLabel);
    label->setAccessibleName(label->text());
    m_text->setAccessibleName(label->text());
    // While nothing has been found the label is empty, so the window title names it instead.
    m_found->setAccessibleName(m_found->text().isEmpty() ? windowTitle() : m_found->text());
}
