// Saves a picture of every small dialog in every shipped language (see ScreenshotRun.h):
//   DialogScreenshots <data folder> <output folder>
#include "DlgFileType.h"
#include "DlgInitLoad.h"
#include "DlgLoadPass.h"
#include "DlgLoading.h"
#include "DlgMyProgress.h"
#include "DlgProgress.h"
#include "DlgSet.h"
#include "DlgWelcome.h"
#include "KSLanHandle.h"
#include "NewProjectDlg.h"
#include "ScreenshotRun.h"
#include "SettingStore.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    const std::string& data = run.data;
    const QString& out = run.out;
    // The callback runs once per shipped language with that language loaded; each dialog is given
    // the handle before its screenshot so its texts are in that language, and the suffix keeps the
    // file names apart.
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        // The shared settings store is pointed at this pass's language handle and reloaded before
        // the settings and password dialogs read it.
        CSettingStore& settings = CSettingStore::Instance();
        settings.SetLanHandle(&lan);
        settings.LoadAll();
        CDlgSet settingsDialog(settings, &lan);
        SaveScreenshot(settingsDialog, out, "DlgSet" + suffix);
        CDlgLoadPass password(settings, &lan);
        SaveScreenshot(password, out, "DlgLoadPass" + suffix);

        CDlgLoading login;
        login.SetLanHandlePoint(&lan);
        SaveScreenshot(login, out, "DlgLoading" + suffix);
        CNewProjectDlg project;
        project.SetLanHandlePoint(&lan);
        SaveScreenshot(project, out, "NewProjectDlg" + suffix);
        CDlgFileType fileType;
        fileType.SetLanHandlePoint(&lan);
        SaveScreenshot(fileType, out, "DlgFileType" + suffix);
        CDlgMyProgress myProgress;
        // The progress dialog takes its title as text rather than a language handle, so the soft
        // title is passed in directly.
        myProgress.SetProgressTitle(QString::fromStdString(lan.GetSoftTitle()));
        myProgress.Create();
        // A position of 4 out of 10, and below of 3 out of 8 and 3 out of 4, leaves each bar
        // partly filled in the picture.
        myProgress.SetProgressRange(10);
        myProgress.SetProgressPos(4);
        SaveScreenshot(myProgress, out, "DlgMyProgress" + suffix);
        CDlgProgress progress;
        progress.SetLanHandlePoint(&lan);
        progress.SetTotal(8);
        progress.SetPos(3);
        SaveScreenshot(progress, out, "DlgProgress" + suffix);
        CDlgInitLoad initLoad(QString::fromStdString(data + "/splash.bmp"));
        initLoad.SetLanHandlePoint(&lan);
        initLoad.AddMax(4);
        initLoad.SetProgress(3);
        SaveScreenshot(initLoad, out, "DlgInitLoad" + suffix);
    });
    // The welcome dialog is saved once, outside the language loop, without a language handle.
    CDlgWelcome welcome(QString::fromStdString(data + "/splash.bmp"), 60000);
    SaveScreenshot(welcome, out, "DlgWelcome");
    return 0;
}
