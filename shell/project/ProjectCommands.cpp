/*
 * Carries out the main frame's project commands on the shared project holder, asking the user
 * through shell prompts and dialogs. Commands that change stored data pass the log-in check first,
 * and a command that would replace the open project asks before closing it. After a change the
 * object emits closeDriveViews before any machine object goes away, then projectChanged so that
 * the tree is rebuilt. Failures are reported as language-store message keys.
 */
#include "ProjectCommands.h"

#include "DlgSetCommu.h"
#include "LoginRule.h"
#include "MachineSearch.h"
#include "NewMachineDlg.h"
#include "NewProjectDlg.h"
#include "ProjectHolder.h"
#include "SelectDelDlg.h"
#include "ShellPrompt.h"

#include <QFileInfo>

const QString CProjectCommands::kFilter = QStringLiteral("VD File (*.ipj)");

namespace {

// A canonical path resolves links and ".." but is empty for a file that does not exist, so in that
// case the absolute paths are compared instead.
bool SamePath(const QString& a, const std::string& b) {
    const QFileInfo left(a);
    const QFileInfo right(QString::fromStdString(b));
    if (left.canonicalFilePath().isEmpty() || right.canonicalFilePath().isEmpty())
        return left.absoluteFilePath() == right.absoluteFilePath();
    return left.canonicalFilePath() == right.canonicalFilePath();
}

// The text with each "%s" replaced by the next value.
QString FillIn(QString format, const std::vector<std::string>& values) {
    // The search goes on after the inserted text, so a value that itself contains "%s" is not
    // filled in again; surplus values are dropped and surplus placeholders stay as they are.
    qsizetype at = 0;
    for (const auto& value : values) {
        at = format.indexOf("%s", at);
        if (at < 0)
            break;
        const QString text = QString::fromStdString(value);
        format.replace(at, 2, text);
        at += text.size();
    }
    return format;
}

} // namespace

CProjectCommands::CProjectCommands(QWidget* frame, CKSLanHandle& lan, CProjectHolder& holder,
                                   CLoginRule& login)
    : QObject(frame), m_frame(frame), m_lan(lan), m_holder(holder), m_login(login) {}

void CProjectCommands::Tell(const std::string& key) const {
    CShellPrompt::Message(m_frame, m_lan, key);
}

// Returns true when the caller may go on: either no project was open, or the user agreed and it
// was closed; false when the user declined.
bool CProjectCommands::CloseOpenProjectFor() {
    if (!m_holder.IsOpen())
        return true;
    if (!CShellPrompt::AskYesNo(m_frame, m_lan, "IDS_CMainFrame_str14"))
        return false;
    CloseWithoutAsking();
    return true;
}

void CProjectCommands::CloseWithoutAsking() {
    // Every drive view closes before the holder destroys the machine objects, and the tree is
    // rebuilt only after the project is gone.
    emit closeDriveViews(nullptr);
    m_holder.CloseProject();
    emit projectChanged();
}

void CProjectCommands::New() {
    if (!m_login.Check(m_frame))
        return;
    CNewProjectDlg project(m_frame);
    project.SetLanHandlePoint(&m_lan);
    // The open project is closed only after the new-project dialog is accepted, so cancelling that
    // dialog keeps it open; cancelling the drive dialog afterwards leaves no project open.
    if (CShellPrompt::RunDialog(project) != QDialog::Accepted || !CloseOpenProjectFor())
        return;
    CNewMachineDlg drive(&m_lan, {}, 1, MakeMachineSearch(&m_lan), m_frame);
    if (CShellPrompt::RunDialog(drive) != QDialog::Accepted || drive.Drives().empty())
        return;
    const auto& drives = drive.Drives();
    // The first drive creates the project and the others are added in order; the loop stops at the
    // first refusal and keeps the drives added before it.
    bool created = m_holder.NewProject(drives.front(), project.getName().toStdString(),
                                       project.getPath().toStdString());
    for (size_t i = 1; created && i < drives.size(); ++i)
        created = m_holder.AddDrive(drives[i]);
    if (created)
        m_holder.SetMaxNameNum(drive.LastNumber());
    else
        Tell(m_holder.IsOpen() ? "IDS_CMainFrame_str39" : "IDS_CMainFrame_str38");
    emit projectChanged();
}

void CProjectCommands::Open() {
    if (!m_login.Check(m_frame))
        return;
    const QString path = CShellPrompt::PickFile(m_frame, false, kFilter, "ipj");
    if (!path.isEmpty())
        OpenPath(path);
}

void CProjectCommands::OpenPath(const QString& path) {
    if (!m_login.Check(m_frame))
        return;
    // Opening the file that is already open only reports it; the project is not closed and
    // reopened.
    if (m_holder.IsOpen() && SamePath(path, m_holder.ProjectPath())) {
        Tell("IDS_CMainFrame_str13");
        return;
    }
    if (!CloseOpenProjectFor())
        return;
    // The absolute path is stored, so later SamePath checks compare like with like; on failure
    // whatever was left is closed before the report.
    if (!m_holder.OpenProject(QFileInfo(path).absoluteFilePath().toStdString())) {
        m_holder.CloseProject();
        Tell("IDS_CMainFrame_str38");
    }
    // The tree is rebuilt and moved files are reported whether or not the open succeeded.
    emit projectChanged();
    TellMovedFiles();
}

void CProjectCommands::TellMovedFiles() const {
    const std::vector<tagMovedFile> moved = m_holder.Storage().GetMovedFiles();
    if (moved.empty())
        return;
    const QString format = CShellPrompt::Text(m_lan, "IDS_CProjectAllFile_str1");
    QStringList lines;
    for (const auto& file : moved)
        lines << FillIn(format, {file.strKey, file.strPath, file.strMovedTo});
    CShellPrompt::MessageText(m_frame, m_lan, lines.join("\n\n"));
}

void CProjectCommands::Close() {
    if (!m_holder.IsOpen() || !m_login.Check(m_frame))
        return;
    if (CShellPrompt::AskYesNo(m_frame, m_lan, "IDS_CChildFrame_str1"))
        CloseWithoutAsking();
}

void CProjectCommands::SaveAs() {
    if (!m_holder.IsOpen() || !m_login.Check(m_frame))
        return;
    const QString path = CShellPrompt::PickFile(m_frame, true, kFilter, "ipj");
    if (path.isEmpty())
        return;
    const bool saved = m_holder.SaveAs(path.toStdString());
    CShellPrompt::Message(m_frame, m_lan, saved ? "IDS_CMainFrame_str16" : "IDS_CMainFrame_str17",
                          QMessageBox::Ok, saved ? QMessageBox::Information : QMessageBox::Warning);
}

void CProjectCommands::AddDrive() {
    if (!m_holder.IsOpen() || !m_login.Check(m_frame))
        return;
    // The dialog gets the existing drives and the next running name number.
    CNewMachineDlg dialog(&m_lan, m_holder.Drives(), m_holder.MaxNameNum() + 1,
                          MakeMachineSearch(&m_lan), m_frame);
    if (CShellPrompt::RunDialog(dialog) != QDialog::Accepted)
        return;
    // Drives are added in the order the dialog returned them; the first refusal is reported and
    // the rest are not tried, and a refusal whose error maps to no key gets the generic message.
    for (const auto& drive : dialog.Drives())
        if (!m_holder.AddDrive(drive)) {
            const std::string key = CProjectAllFile::MessageKey(m_holder.LastAddError());
            Tell(key.empty() ? "IDS_CMainFrame_str39" : key);
            break;
        }
    // The name number is stored whenever the dialog returned drives, including when some of them
    // were refused.
    if (!dialog.Drives().empty())
        m_holder.SetMaxNameNum(dialog.LastNumber());
    emit projectChanged();
}

void CProjectCommands::RemoveDrive() {
    if (!m_holder.IsOpen() || !m_login.Check(m_frame))
        return;
    CSelectDelDlg dialog(&m_lan, m_holder, m_frame);
    if (CShellPrompt::RunDialog(dialog) != QDialog::Accepted)
        return;
    // The drive's views are told to close while its machine object still exists; RemoveDrive then
    // destroys it.
    emit closeDriveViews(m_holder.FindMachine(dialog.ChosenKey()));
    m_holder.RemoveDrive(dialog.ChosenKey());
    emit projectChanged();
}

void CProjectCommands::OnLine(CMachine* machine) {
    // The pointer may come from a posted message, so it is used only while the holder still lists
    // it; the drive reconnects with its stored record.
    if (!m_holder.Contains(machine))
        return;
    if (const auto info = m_holder.InfoOf(machine))
        machine->Reconnect(*info);
}

void CProjectCommands::AllOnLine() {
    for (size_t i = 0; i < m_holder.Count(); ++i)
        OnLine(m_holder.Machine(i));
}

void CProjectCommands::OffLine(CMachine* machine) {
    if (m_holder.Contains(machine))
        machine->Disconnect();
}

void CProjectCommands::SetCommu(CMachine* machine) {
    if (!m_holder.Contains(machine) || !m_login.Check(m_frame))
        return;
    const std::vector<tagConverterInfo> drives = m_holder.Drives();
    // edited ends as the index of this drive's record in the list, or as the list size when no
    // record has its key.
    int edited = 0;
    while (size_t(edited) < drives.size() &&
           drives[size_t(edited)].strKey != m_holder.InfoOf(machine)->strKey)
        ++edited;
    CDlgSetCommu dialog(&m_lan, drives, edited, machine, m_frame);
    if (CShellPrompt::RunDialog(dialog) != QDialog::Accepted)
        return;
    // The dialog's record is stored and the tree rebuilt.
    m_holder.ModifyDrive(dialog.Info());
    emit projectChanged();
}
