// Saves a picture of the fault history in every shipped language (see ScreenshotRun.h):
//   HistoryScreenshots <data folder> <output folder>
#include "ConverterFile.h"
#include "FormViewHistoryAlarm.h"
#include "KSLanHandle.h"
#include "ManualClock.h"
#include "RecordFixture.h"
#include "ScreenshotRun.h"
#include "TempFolder.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    CManualClock clock{tagLocalTime{2026, 3, 1, 18, 0, 0, 0, 0}};
    CLocalClock::SetSource(&clock);
    CTempFolder dir;
    tagConverterInfo drive;
    drive.strMachineType = "VX7100";
    drive.strKey = "D1";
    CConverterFile file;
    if (file.Open(dir.Path(), &drive) != FILE_SUCCESS)
        return 1;
    for (int i = 0; i < 12; ++i)
        file.AddFault(Values({36'000'000 + i * 600'000, 1 << i, 0, i == 5 ? 1 : 0, 1 + 3 * i,
                              5000 - 17 * i, 540 + i, 123, 9, 1, 2, 0xFFF6}));
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        tagRecordFixture fixture("VX7100", kLinkSerial, suffix.mid(1).toStdString());
        CFormViewHistoryAlarm view(&lan);
        view.resize(1100, 420);
        view.SetDrive(fixture.model, &file);
        SaveScreenshot(view, run.out, "FormViewHistoryAlarm" + suffix);
    });
    file.Close();
    CLocalClock::SetSource(nullptr);
    return 0;
}
