// Saves a picture of the program's own dialogs in every shipped language (see
// ScreenshotRun.h); the main window is shot by the program itself (--screenshot):
//   ProgramDialogScreenshots <data folder> <output folder>
#include "AboutDlg.h"
#include "DlgPass.h"
#include "DlgTypeError.h"
#include "KSLanHandle.h"
#include "ProjectHolder.h"
#include "ScreenshotRun.h"
#include "SelectDelDlg.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    CProjectHolder holder; // no project: the lists show their headings
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        CDlgPass pass(&lan);
        SaveScreenshot(pass, run.out, "DlgPass" + suffix);
        CAboutDlg about(&lan);
        SaveScreenshot(about, run.out, "AboutDlg" + suffix);
        CSelectDelDlg remove(&lan, holder);
        SaveScreenshot(remove, run.out, "SelectDelDlg" + suffix);
        CDlgTypeError typeError(&lan, holder);
        SaveScreenshot(typeError, run.out, "DlgTypeError" + suffix);
    });
    return 0;
}
