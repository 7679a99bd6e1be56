/*
 * Sets up a test, then lets it run the program. SetUp builds the folder and installs the hooks.
 * The test then writes settings, fills m_replies, m_answers and the file names, and calls Start,
 * which builds a new app on m_folder. During the run, every message box, dialog and file prompt is
 * logged and answered from those members. TearDown shuts the app down while the hooks still
 * answer, then removes them, because they capture this fixture.
 */
#pragma once

// The program started in the test process: a program folder of the test's own (its
// settings file, the shipped language files, the built device tables), runtime and
// configuration folders of its own, and hooks that answer every message box and
// dialog instead of a person.

#include "DialogBase.h"
#include "IniProfile.h"
#include "KELMStudioApp.h"
#include "KSLanHandle.h"
#include "ShellPrompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ProgramFixture : public ::testing::Test {
protected:
    using DialogAnswer = std::function<int(QDialog&)>;

    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        namespace fs = std::filesystem;
        MakeProgramFolder("program");
        fs::create_directories(m_temp.filePath("run").toStdString());
        // Qt warns about an XDG runtime folder that is not private to its owner, so the folder is
        // restricted to the owner alone.
        fs::permissions(m_temp.filePath("run").toStdString(), fs::perms::owner_all);
        // These are set in the test process itself, so the app's Qt standard locations resolve
        // inside the test's temporary folder rather than the user's home.
        qputenv("XDG_RUNTIME_DIR", m_temp.filePath("run").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_temp.filePath("config").toLocal8Bit());
        CDialogBase::SetMessageBoxHook(
            [this](const QString& text, QMessageBox::StandardButtons buttons) {
                m_messages.push_back(text.toStdString());
                // Every box is recorded first. A reply is found only by exact message text;
                // otherwise Yes is chosen when offered, else Ok.
                if (const auto it = m_replies.find(text.toStdString()); it != m_replies.end())
                    return it->second;
                return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
            });
        CShellPrompt::SetDialogHook([this](QDialog& dialog) {
            const std::string name = dialog.metaObject()->className();
            m_dialogs.push_back(name);
            const auto it = m_answers.find(name);
            if (it != m_answers.end())
                return it->second(dialog);
            // className gives the most derived class that declares Q_OBJECT. Without an answer the
            // welcome dialog is accepted and every other dialog is rejected.
            return name == "CDlgWelcome" ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        CShellPrompt::SetFileHook(
            [this](bool save, const QString&) { return save ? m_saveFile : m_openFile; });
    }

    void TearDown() override {
        // ExitInstance runs only if a test started the app. The hooks are cleared only after the
        // app is gone, so boxes raised during shutdown are still answered.
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        CShellPrompt::SetDialogHook(nullptr);
        CShellPrompt::SetFileHook(nullptr);
        CDialogBase::SetMessageBoxHook(nullptr);
    }

    // A fresh program folder under the test's folder, used by the next start.
    void MakeProgramFolder(const std::string& name) {
        namespace fs = std::filesystem;
        // Later Setting, Stored and Start calls use this folder. copy_file and
        // create_directory_symlink fail on a name that already exists, so each name can be used
        // once per test.
        m_folder = m_temp.filePath(QString::fromStdString(name)).toStdString();
        fs::create_directories(m_folder);
        fs::copy_file(std::string(ZOR_DATA_DIR) + "/setting.ini", m_folder + "/setting.ini");
        fs::create_directory_symlink(std::string(ZOR_DATA_DIR) + "/Language",
                                     m_folder + "/Language");
        // Language and Database are links to the shared data and build folders. Only setting.ini
        // is a private copy.
        fs::create_directory_symlink(std::string(ZOR_PROGRAM_FOLDER) + "/Database",
                                     m_folder + "/Database");
    }

    void Setting(const std::string& key, const std::string& value,
                 const std::string& section = "Setting") {
        // This writes to the test's copy, so the change takes effect at the next Start.
        ASSERT_TRUE(ProfileWriteString(section, key, value, m_folder + "/setting.ini"));
    }
    std::string Stored(const std::string& key, const std::string& section = "Setting") const {
        return ProfileGetString(section, key, "<none>", 1000, m_folder + "/setting.ini");
    }

    bool Start(const QStringList& arguments = {}) {
        // Each call replaces any earlier app. A test that starts twice shuts the first app down
        // itself, as the help test does.
        m_app = std::make_unique<CKELMStudioApp>();
        m_app->SetSplashTime(1);
        return m_app->InitInstance(m_folder, arguments);
    }

    // Text needs a started app, since it reads the app's loaded language.
    std::string Text(const char* key) const { return m_app->LanHandle().LoadIniString(key); }
    // Runs the posted messages and timers for a while.
    static void Pump(int ms = 50) { QCoreApplication::processEvents(QEventLoop::AllEvents, ms); }

    // QTemporaryDir deletes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_temp;
    std::string m_folder;
    std::unique_ptr<CKELMStudioApp> m_app;
    std::vector<std::string> m_messages;
    std::map<std::string, QMessageBox::StandardButton> m_replies; // by message text
    std::vector<std::string> m_dialogs;                           // class names, in order
    std::map<std::string, DialogAnswer> m_answers;                // by class name
    QString m_openFile;
    QString m_saveFile;
};
