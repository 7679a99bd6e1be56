#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class CKSLanHandle;
class CLoginRule;
class CMainFrame;
class QLockFile;

// The application object: starts the program step by step (program folder, language and
// settings, single instance, splash, device database, main frame, log-in) and releases
// what it started at exit, whatever step start-up reached.
class CKELMStudioApp {
public:
    static constexpr int kSplashMs = 3000;

    CKELMStudioApp();
    ~CKELMStudioApp();
    CKELMStudioApp(const CKELMStudioApp&) = delete;
    CKELMStudioApp& operator=(const CKELMStudioApp&) = delete;

    // False when start-up stopped; the program then ends through ExitInstance.
    // arguments: the command line without the program: a project file opens after the
    // log-in, --online then takes its drives on line, --screenshot FILE saves a picture
    // of the window once they are and ends the program.
    bool InitInstance(const std::string& programFolder, const QStringList& arguments = {});
    int ExitInstance();

    CKSLanHandle& LanHandle() { return *m_lan; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    bool IsLoggedIn() const;
    const std::string& ProgramFolder() const { return m_programFolder; }
    void SetSplashTime(int ms) { m_splashMs = ms; }

    // The lock that keeps a second copy from starting, in the user's runtime folder.
    static QString InstanceLockPath();

private:
    bool Stop(const QString& text, bool fixedEnglish);
    bool LoadDatabase();
    void InstallHooks();
    void OpenFromCommandLine(const QStringList& arguments);

    std::unique_ptr<CKSLanHandle> m_lan;
    std::unique_ptr<QLockFile> m_instanceLock;
    std::unique_ptr<CLoginRule> m_login;
    std::unique_ptr<CMainFrame> m_frame;
    std::string m_programFolder;
    int m_splashMs = kSplashMs;
    bool m_databaseLoaded = false;
    bool m_exited = false;
};
