// Saves a picture of every small dialog in every shipped language, for a person to
// look at: cut texts, missing glyphs, layout. Run by hand (under Xvfb for real windows):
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
#include "SettingStore.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

namespace {

void Save(QWidget& dialog, const QString& folder, const QString& name) {
    dialog.show();
    QTest::qWait(100);
    const QString path = QDir(folder).filePath(name + ".png");
    std::printf("%s %s\n", dialog.grab().save(path) ? "saved" : "FAILED", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: DialogScreenshots <data folder> <output folder>\n");
        return 2;
    }
    const std::string data = argv[1];
    const QString out = argv[2];
    QDir().mkpath(out);
    const std::string settings = QDir(out).filePath("setting.ini").toStdString();

    for (const char* code : {"EN", "CN"}) {
        CKSLanHandle lan;
        lan.InitLanguage(data + "/Language/language.ini");
        lan.SetSettingIniPathName(settings);
        lan.LoadLanguage(settings, data, code);
        const QString suffix = QString("_") + code;

        CSettingStore& settings = CSettingStore::Instance();
        settings.SetLanHandle(&lan);
        settings.LoadAll();
        CDlgSet settingsDialog(settings, &lan);
        Save(settingsDialog, out, "DlgSet" + suffix);
        CDlgLoadPass password(settings, &lan);
        Save(password, out, "DlgLoadPass" + suffix);

        CDlgLoading login;
        login.SetLanHandlePoint(&lan);
        Save(login, out, "DlgLoading" + suffix);
        CNewProjectDlg project;
        project.SetLanHandlePoint(&lan);
        Save(project, out, "NewProjectDlg" + suffix);
        CDlgFileType fileType;
        fileType.SetLanHandlePoint(&lan);
        Save(fileType, out, "DlgFileType" + suffix);
        CDlgMyProgress myProgress;
        myProgress.SetProgressTitle(QString::fromStdString(lan.GetSoftTitle()));
        myProgress.Create();
        myProgress.SetProgressRange(10);
        myProgress.SetProgressPos(4);
        Save(myProgress, out, "DlgMyProgress" + suffix);
        CDlgProgress progress;
        progress.SetLanHandlePoint(&lan);
        progress.SetTotal(8);
        progress.SetPos(3);
        Save(progress, out, "DlgProgress" + suffix);
        CDlgInitLoad initLoad(QString::fromStdString(data + "/splash.bmp"));
        initLoad.SetLanHandlePoint(&lan);
        initLoad.AddMax(4);
        initLoad.SetProgress(3);
        Save(initLoad, out, "DlgInitLoad" + suffix);
    }
    CDlgWelcome welcome(QString::fromStdString(data + "/splash.bmp"), 60000);
    Save(welcome, out, "DlgWelcome");
    return 0;
}
