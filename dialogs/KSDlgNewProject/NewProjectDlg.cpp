/*
 * Asks for a project name and a parent folder, with the folder prefilled with the user's documents
 * location and changeable through a folder picker. OK checks the name first. When the project file
 * already exists in folder/name, it asks before going on. Only then are the trimmed name and the
 * folder stored for the getters.
 */
#include "NewProjectDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// The characters a project name must not contain; IsForbiddenChar is true when none of them
// occurs.
constexpr std::string_view kForbidden = ",\\/:*?\"<>|";

} // namespace

bool IsForbiddenChar(std::string_view name) {
    // Example: "Demo" contains none of them and gives true; "a/b" gives false.
    return name.find_first_of(kForbidden) == std::string_view::npos;
}

bool IsOnlyDots(std::string_view name) {
    // An empty name gives false here, and accept has already refused an empty name. "..." gives
    // true, ".a" gives false.
    return !name.empty() && name.find_first_not_of('.') == std::string_view::npos;
}

CNewProjectDlg::CNewProjectDlg(QWidget* parent)
    : CDialogBase(kResourceId, parent), m_nameEdit(new QLineEdit("Demo", this)),
      m_folderEdit(new QLineEdit(this)) {
    m_folderEdit->setText(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    m_folderEdit->setMinimumWidth(320);
    auto* nameLabel = new QLabel(this);
    auto* folderLabel = new QLabel(this);
    auto* browse = new QPushButton(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddControl(nameLabel, kNameLabel);
    AddControl(m_nameEdit, kNameEdit);
    AddControl(folderLabel, kFolderLabel);
    AddControl(m_folderEdit, kFolderEdit);
    AddControl(browse, kBrowseButton);
    AddControl(buttons->button(QDialogButtonBox::Ok), 1);
    AddControl(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(browse, &QPushButton::clicked, this, &CNewProjectDlg::Browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewProjectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewProjectDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1, 1, 2);
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(m_folderEdit, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);
}

void CNewProjectDlg::showEvent(QShowEvent* event) {
    ApplyDialogStrings();
    CDialogBase::showEvent(event);
}

void CNewProjectDlg::Browse() {
    const QString folder = QFileDialog::getExistingDirectory(this, Text("IDS_CNewProjectDlg_str1"),
                                                             m_folderEdit->text());
    // A cancelled picker returns an empty string and leaves the field as it was.
    if (!folder.isEmpty())
        m_folderEdit->setText(folder);
}

void CNewProjectDlg::accept() {
    // Only the name is trimmed; the folder text is used exactly as typed.
    const QString name = m_nameEdit->text().trimmed();
    const QString folder = m_folderEdit->text();
    if (name.isEmpty() || folder.isEmpty()) {
        ShowMessage("IDS_CNewProjectDlg_str4");
        return;
    }
    // IsForbiddenChar is negated here, so a name holding any listed character, or made only of
    // dots, is refused.
    if (!IsForbiddenChar(name.toStdString()) || IsOnlyDots(name.toStdString())) {
        ShowMessage("IDS_CNewProjectDlg_str3");
        return;
    }
    // Example: folder "C:/Docs" and name "Demo" lead to a check for "C:/Docs/Demo/Demo.ipj".
    const QString projectFolder = QDir(folder).filePath(name);
    if (QFile::exists(QDir(projectFolder).filePath(name + ".ipj"))) {
        if (ShowMessage("IDS_CNewProjectDlg_str2", QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes)
            return;
        // Answering Yes removes OscChSave.ods from the existing project folder. The result of
        // remove is not checked, so a missing file does not stop OK.
        QFile::remove(QDir(projectFolder).filePath("OscChSave.ods"));
    }
    m_name = name;
    // m_path holds the parent folder, not folder/name.
    m_path = folder;
    CDialogBase::accept();
}
