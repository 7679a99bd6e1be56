/*
 * Helpers for manual screenshot programs. They parse the data and output folders, loop over EN and
 * CN with a freshly loaded CKSLanHandle each, and save a widget's grab as a PNG.
 */
#include "ScreenshotRun.h"

#include "KSLanHandle.h"

#include <QDir>
#include <QTest>
#include <QWidget>

#include <cstdio>

bool ParseScreenshotArgs(int argc, char** argv, tagScreenshotRun& run) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <data folder> <output folder>\n", argv[0]);
        return false;
    }
    run.data = argv[1];
    run.out = argv[2];
    QDir().mkpath(run.out);
    return true;
}

void ForEachShippedLanguage(const tagScreenshotRun& run,
                            const std::function<void(CKSLanHandle&, const QString&)>& shoot) {
    const std::string settings = QDir(run.out).filePath("setting.ini").toStdString();
    for (const char* code : {"EN", "CN"}) {
        // A new handle per language, so nothing loaded for EN carries over into CN.
        CKSLanHandle lan;
        lan.InitLanguage(run.data + "/Language/language.ini");
        lan.SetSettingIniPathName(settings);
        lan.LoadLanguage(settings, run.data, code);
        shoot(lan, QString("_") + code);
    }
}

void SaveScreenshot(QWidget& widget, const QString& folder, const QString& name) {
    widget.show();
    // The 100 ms wait lets the event loop lay out and paint the shown widget before it is grabbed.
    QTest::qWait(100);
    const QString path = QDir(folder).filePath(name + ".png");
    // Success or failure is printed with the path for every picture, so a run can be checked by
    // hand.
    std::printf("%s %s\n", widget.grab().save(path) ? "saved" : "FAILED", qPrintable(path));
}
