// Saves a picture of each history view with records in every shipped language (see
// ScreenshotRun.h):
//   HistoryScreenshots <data folder> <output folder>
#include "ConverterFile.h"
#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "FormviewAlarmHandle.h"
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
    for (int i = 0; i < 12; ++i) {
        const int32_t ms = 36'000'000 + i * 60'000;
        file.AddState(Values({ms, (5000 - i) << 16 | (0xFFF6 - i), (528 + i) << 16}));
        file.AddAlarmHandle(Values({ms, i % 4 != 3, i % 2 ? 98 : 0, 0x5 << (i % 8), 0}));
    }
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        tagRecordFixture fixture("VX7100", kLinkSerial, suffix.mid(1).toStdString());
        CFormViewHistoryAlarm view(&lan);
        view.resize(1100, 420);
        view.SetDrive(fixture.model, &file);
        SaveScreenshot(view, run.out, "FormViewHistoryAlarm" + suffix);
        CFormViewHistoryStatus states(&lan);
        states.resize(800, 420);
        states.SetDrive(fixture.model, &file);
        SaveScreenshot(states, run.out, "FormViewHistoryStatus" + suffix);
        CFormviewAlarmHandle alarms(&lan);
        alarms.resize(800, 420);
        alarms.SetDrive(fixture.model, &file);
        SaveScreenshot(alarms, run.out, "FormviewAlarmHandle" + suffix);
    });
    file.Close();
    CLocalClock::SetSource(nullptr);
    return 0;
}
