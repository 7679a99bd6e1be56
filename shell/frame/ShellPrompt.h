#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <string>

class CKSLanHandle;
class QDialog;
class QWidget;

// How the shell asks the user: message boxes with language texts, modal dialogs and the
// open and save file dialogs. Tests install hooks that decide instead of a person.
class CShellPrompt {
public:
    // Runs a modal dialog; the dialog's result.
    using DialogHook = std::function<int(QDialog& dialog)>;
    // Picks a file to open (save false) or to save; empty when cancelled.
    using FileHook = std::function<QString(bool save, const QString& filter)>;

    static void SetDialogHook(DialogHook hook);
    static void SetFileHook(FileHook hook);

    // The text of a key of the language store.
    static QString Text(const CKSLanHandle& lan, const std::string& key);
    // A message box captioned with the software title (or the text of captionKey); the
    // button chosen.
    static QMessageBox::StandardButton
    Message(QWidget* parent, const CKSLanHandle& lan, const std::string& key,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::Icon icon = QMessageBox::Warning, const std::string& captionKey = {});
    // A message box with a text already formed.
    static void MessageText(QWidget* parent, const CKSLanHandle& lan, const QString& text,
                            QMessageBox::Icon icon = QMessageBox::Warning);
    static bool AskYesNo(QWidget* parent, const CKSLanHandle& lan, const std::string& key);
    static int RunDialog(QDialog& dialog);
    static QString PickFile(QWidget* parent, bool save, const QString& filter,
                            const QString& defaultSuffix);
};
