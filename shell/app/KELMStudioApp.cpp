/*
 * Runs the program's start-up and shut-down in a fixed order. InitInstance resolves the settings
 * file, loads the language, takes the single-instance lock and shows the splash. It then loads the
 * machine list, installs the model loader, builds the log-in rule and main frame and acts on the
 * command line; any failed step shows a message through Stop and returns false. ExitInstance
 * undoes these in dependency order, checking for each step whether it was reached, and m_exited
 * makes a repeated call do nothing. Two hooks route waits and loader message boxes to the
 * user-interface thread.
 */
#include "KELMStudioApp.h"

#include "DatabaseLoader.h"
#include "DeleteTree.h"
#include "DialogBase.h"
#include "DlgLoadResult.h"
#include "DlgWelcome.h"
#include "KSLanHandle.h"
#include "KSLoadData.h"
#include "LinkSettings.h"
#include "LoadProgressView.h"
#include "LoginRule.h"
#include "MainFrame.h"
#include "ModelRegistry.h"
#include "ProjectCommands.h"
#include "ProjectHolder.h"
#include "ResultTexts.h"
#include "ScreenshotOnReady.h"
#include "SettingStore.h"
#include "SettingsLocation.h"
#include "ShellPrompt.h"
#include "ThreadHandle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>

namespace {

// The lock file's fixed name: every copy that resolves the same folder competes for one file.
constexpr const char* kMutexName =
    "0xbe8e2ce1, 0xdab6, 0x11d6, 0xcd, 0xd0, 0x0, 0xe0, 0x5c, 0x53, 0xf6, 0xe6";

// Waiting for a thread on the user-interface thread keeps the posted messages moving;
// user input waits, so that no command starts in the middle of another.
void PumpEvents() {
    // Events are pumped only on the thread that owns the application object; from a worker thread,
    // or with no application object, the hook does nothing.
    if (QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
}

} // namespace

// The language handle exists from construction on, so ExitInstance can release it even when
// start-up stopped at its first step.
CKELMStudioApp::CKELMStudioApp() : m_lan(std::make_unique<CKSLanHandle>()) {}

// Covers the case where main never called ExitInstance; after an earlier call this returns at
// once.
CKELMStudioApp::~CKELMStudioApp() {
    ExitInstance();
}

QString CKELMStudioApp::InstanceLockPath() {
    // Without a runtime folder of the session, the temporary folder (as Qt's own
    // fallback, without its warning).
    const QString folder = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
                               ? QDir::tempPath()
                               : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder + "/" + kMutexName + ".lock";
}

bool CKELMStudioApp::IsLoggedIn() const {
    // False before start-up created the log-in rule and after ExitInstance released it.
    return m_login && m_login->IsLoggedIn();
}

bool CKELMStudioApp::Stop(const QString& text, bool fixedEnglish) {
    // A fixed-English message is shown before any language is loaded: the caption becomes "Error"
    // and the box is critical. Otherwise the caption is the translated title set during start-up,
    // and the box is a warning.
    if (fixedEnglish)
        QApplication::setApplicationName("Error");
    const QString caption = QApplication::applicationName();
    CDialogBase::RunMessageBox(nullptr, caption, text, QMessageBox::Ok,
                               fixedEnglish ? QMessageBox::Critical : QMessageBox::Warning);
    // Always false, so callers can return Stop(...) as their own failure.
    return false;
}

void CKELMStudioApp::InstallHooks() {
    SetWaitPumpHook(&PumpEvents);
    // The loader reports a broken table file from a worker thread; the box shows on the
    // user-interface thread.
    CKSLoadData::SetMessageBoxHook([](const std::string& text, const std::string& caption) {
        // Queuing onto the application object runs the box in that object's event loop, whatever
        // thread the loader reports from. Text and caption are captured by value so they outlive
        // the loader's call.
        QMetaObject::invokeMethod(
            qApp,
            [text, caption] {
                CDialogBase::RunMessageBox(nullptr, QString::fromStdString(caption),
                                           QString::fromStdString(text), QMessageBox::Ok,
                                           QMessageBox::Critical);
            },
            Qt::QueuedConnection);
    });
}

bool CKELMStudioApp::InitInstance(const std::string& programFolder, const QStringList& arguments) {
    // A new start clears the exit guard so the next ExitInstance releases this run.
    m_exited = false;
    m_programFolder = programFolder;
    const std::string splashPath = m_programFolder + "/splash.bmp";
    m_lan->InitLanguage(m_programFolder + "/Language/language.ini");
    // An installed, read-only program folder keeps the user's settings in a copy.
    const std::string settingsPath = ResolveSettingIniPath(m_programFolder);
    m_lan->SetSettingIniPathName(settingsPath);
    // The link settings read the same file the language handle uses.
    SetLinkSettingsFile(settingsPath);
    // Checked before the language loads, so the message can only be in English.
    if (!QFileInfo::exists(QString::fromStdString(settingsPath)))
        return Stop("[setting.ini] not found!", true);

    m_lan->LoadLanguage(settingsPath, m_programFolder, "");
    // Without a current language no translated text exists, so this message also stays in English.
    if (!m_lan->CurrentLanguage())
        return Stop("Load language file failed!", true);
    QApplication::setApplicationName(QString::fromStdString(m_lan->GetSoftTitle()));

    m_instanceLock = std::make_unique<QLockFile>(InstanceLockPath());
    m_instanceLock->setStaleLockTime(0); // only a lock of a copy that is gone is stale
    // tryLock(0) gives up at once. While another copy holds the lock, start-up stops with the
    // translated message, and the lock object is dropped so ExitInstance has nothing to unlock.
    if (!m_instanceLock->tryLock(0)) {
        m_instanceLock.reset();
        return Stop(CShellPrompt::Text(*m_lan, "IDS_CKELMStudioApp_str1"), false);
    }
    // Hooks are installed only once this copy owns the lock, before the database load that can use
    // them.
    InstallHooks();

    // The splash runs and ends before the database load starts; its time is m_splashMs, 3000 ms
    // unless SetSplashTime changed it.
    CDlgWelcome splash(QString::fromStdString(splashPath), m_splashMs);
    CShellPrompt::RunDialog(splash);

    if (!LoadDatabase())
        return false;
    // The result texts are filled only after the database loaded, in the current language.
    CResultTexts::Instance().Fill(*m_lan);

    CSettingStore& settings = CSettingStore::Instance();
    settings.SetLanHandle(m_lan.get());
    m_login = std::make_unique<CLoginRule>(*m_lan, settings);
    m_frame = std::make_unique<CMainFrame>(*m_lan, settings, CProjectHolder::Instance(), *m_login,
                                           m_programFolder);
    // Hands the frame and language to the project holder; ExitInstance clears this with an empty
    // setup.
    CProjectHolder::Instance().SetMachineSetup({m_frame.get(), m_lan.get(), true});
    m_frame->RestoreLayout();
    m_frame->show();

    // Log-in starts after the frame is shown, and command-line projects open only after it.
    m_login->StartUp(m_frame.get());
    OpenFromCommandLine(arguments);
    return true;
}

bool CKELMStudioApp::LoadDatabase() {
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    loader.SetLanguage(m_lan.get());
    std::string state;
    // Set before loading, so ExitInstance clears the loader even when the machine list fails.
    m_databaseLoaded = true;
    if (!loader.LoadMachineList(m_programFolder, state))
        return Stop(QString::fromStdString(state), false);
    // The current language's index is known to exist here because InitInstance stopped without
    // one.
    loader.PrepareFileLists(m_lan->CurrentLanguage()->index, m_programFolder);

    CProjectHolder& holder = CProjectHolder::Instance();
    // The callback captures this; ExitInstance removes it from the holder before the language is
    // released.
    holder.SetModelLoader([this](const std::string& model) {
        // Every drive asks; only the first of a model loads, behind its progress view.
        if (CModelRegistry::Instance().IsModelLoaded(model))
            return true;
        // The progress view and result dialog live for this one load only; LoadModel's result goes
        // back to the asking drive.
        CLoadProgressView progress(QString::fromStdString(m_lan->GetSoftTitle()));
        CDlgLoadResult result(m_lan.get(), m_frame.get());
        return CDatabaseLoader::Instance().LoadModel(model, &progress, &result);
    });
    return true;
}

void CKELMStudioApp::OpenFromCommandLine(const QStringList& arguments) {
    bool online = false;
    // Arguments are read in order. --screenshot consumes the next one as its file, --online only
    // sets a flag, and an argument ending in .ipj (in any case) opens as a project. Anything else,
    // including a final --screenshot with no file, is ignored.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--screenshot" && i + 1 < arguments.size())
            new CScreenshotOnReady(*m_frame, CProjectHolder::Instance(), arguments[++i]);
        else if (arguments[i] == "--online")
            online = true;
        else if (arguments[i].endsWith(".ipj", Qt::CaseInsensitive))
            m_frame->Commands().OpenPath(arguments[i]);
    }
    // All drives go on line once, after every project argument was opened.
    if (online)
        m_frame->Commands().AllOnLine();
}

int CKELMStudioApp::ExitInstance() {
    // A second call returns here, as when the destructor follows main's call.
    if (m_exited)
        return 0;
    m_exited = true;
    // Read now because the frame is destroyed on the next line; the layout folder is deleted near
    // the end.
    const bool reset = m_frame && m_frame->ResetRequested();
    // The frame closes the project: the machine objects end before the database goes.
    m_frame.reset();
    // The project is closed after the frame and before the holder's setup and loader are cleared.
    CProjectHolder::Instance().CloseProject();
    CProjectHolder::Instance().SetMachineSetup({});
    CProjectHolder::Instance().SetModelLoader(nullptr);
    m_login.reset();
    // The database is cleared only when LoadDatabase ran, and only after the project and model
    // loader that use it are gone.
    if (m_databaseLoaded) {
        CDatabaseLoader::Instance().Clear();
        m_databaseLoaded = false;
    }
    // Only the copy that took the lock releases it.
    if (m_instanceLock) {
        m_instanceLock->unlock();
        m_instanceLock.reset();
    }
    // A requested reset removes the stored layout folders once the frame that restored them has
    // been destroyed.
    if (reset)
        DeleteTree(CMainFrame::ConfigFolder().toStdString(),
                   CMainFrame::LayoutFolderName().toStdString());
    // The language handle is released even when start-up stopped before the language loaded; hooks
    // go last.
    m_lan->ReleaseLanguage();
    CKSLoadData::SetMessageBoxHook(nullptr);
    SetWaitPumpHook(nullptr);
    return 0;
}
