/*
 * Wraps message boxes, modal dialogs and file picking for the shell. Texts are looked up by key in
 * the language handle, and the caption defaults to the program title. Two replaceable hooks, held
 * in function-local statics, can answer RunDialog and PickFile without showing a window. When no
 * hook is set, both fall back to exec.
 */
#include "ShellPrompt.h"

#include "DialogBase.h"
#include "KSLanHandle.h"

#include <QDialog>
#include <QFileDialog>

namespace {

// The static is built on first use, so setting a hook never depends on the order in which statics
// are initialized.
CShellPrompt::DialogHook& DialogHookRef() {
    static CShellPrompt::DialogHook hook;
    return hook;
}

CShellPrompt::FileHook& FileHookRef() {
    static CShellPrompt::FileHook hook;
    return hook;
}

} // namespace

void CShellPrompt::SetDialogHook(DialogHook hook) {
    DialogHookRef() = std::move(hook);
}

void CShellPrompt::SetFileHook(FileHook hook) {
    FileHookRef() = std::move(hook);
}

QString CShellPrompt::Text(const CKSLanHandle& lan, const std::string& key) {
    return QString::fromStdString(lan.LoadIniString(key));
}

QMessageBox::StandardButton CShellPrompt::Message(QWidget* parent, const CKSLanHandle& lan,
                                                  const std::string& key,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::Icon icon,
                                                  const std::string& captionKey) {
    // An empty caption key selects the program title; any other key is looked up the same way as
    // the text.
    const QString caption =
        captionKey.empty() ? QString::fromStdString(lan.GetSoftTitle()) : Text(lan, captionKey);
    return CDialogBase::RunMessageBox(parent, caption, Text(lan, key), buttons, icon);
}

void CShellPrompt::MessageText(QWidget* parent, const CKSLanHandle& lan, const QString& text,
                               QMessageBox::Icon icon) {
    CDialogBase::RunMessageBox(parent, QString::fromStdString(lan.GetSoftTitle()), text,
                               QMessageBox::Ok, icon);
}

bool CShellPrompt::AskYesNo(QWidget* parent, const CKSLanHandle& lan, const std::string& key) {
    // Any result other than Yes counts as no.
    return Message(parent, lan, key, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) ==
           QMessageBox::Yes;
}

int CShellPrompt::RunDialog(QDialog& dialog) {
    // A set hook replaces exec entirely, and its return value becomes the dialog result.
    if (DialogHookRef())
        return DialogHookRef()(dialog);
    return dialog.exec();
}

QString CShellPrompt::PickFile(QWidget* parent, bool save, const QString& filter,
                               const QString& defaultSuffix) {
    // The hook gets only the mode and the filter; parent and default suffix do not reach it.
    if (FileHookRef())
        return FileHookRef()(save, filter);
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling or an empty selection gives an empty QString.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
