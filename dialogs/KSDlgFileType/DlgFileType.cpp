/*
 * Offers two buttons, parameter file and spreadsheet. A click stores its choice and accepts the
 * dialog, while a cancel leaves the choice at kChoiceNone.
 */
#include "DlgFileType.h"

#include <QPushButton>
#include <QVBoxLayout>

CDlgFileType::CDlgFileType(QWidget* parent) : CDialogBase(kResourceId, parent) {
    auto* layout = new QVBoxLayout(this);
    for (const auto& [id, choice] : {std::pair{kParameterFileButton, kChoiceParameterFile},
                                     std::pair{kSpreadsheetButton, kChoiceSpreadsheet}}) {
        auto* button = new QPushButton(this);
        button->setMinimumWidth(260);
        AddControl(button, id);
        layout->addWidget(button);
        // The choice is copied into the lambda because C++17 cannot capture a structured binding
        // directly.
        connect(button, &QPushButton::clicked, this, [this, c = choice] { Choose(c); });
    }
}

void CDlgFileType::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    CDialogBase::showEvent(event);
}

void CDlgFileType::Choose(int choice) {
    m_chosen = choice;
    accept();
}
