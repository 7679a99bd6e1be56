#pragma once

#include "DialogBase.h"

#include <string_view>

class QLineEdit;

// True when name holds none of the characters a project name may not contain:
// , \ / : * ? " < > |
bool IsForbiddenChar(std::string_view name);
// True for "." and ".." (and longer runs of dots): such a name would reach a folder
// above or beside the chosen one.
bool IsOnlyDots(std::string_view name);

// Asks for a new project's name and folder.
class CNewProjectDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 419;
    static constexpr int kNameLabel = 1208;
    static constexpr int kFolderLabel = 1209;
    static constexpr int kBrowseButton = 1121;
    static constexpr int kNameEdit = 1158;
    static constexpr int kFolderEdit = 1159;

    explicit CNewProjectDlg(QWidget* parent = nullptr);

    // The trimmed name and the folder, valid after OK.
    QString getName() const { return m_name; }
    QString getPath() const { return m_path; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Browse();

    QLineEdit* m_nameEdit;
    QLineEdit* m_folderEdit;
    QString m_name;
    QString m_path;
};
