// Saves pictures of the parameter views of a VX410 whose values are its defaults, in
// every shipped language (see ScreenshotRun.h):
//   ParaGridScreenshots <data folder> <output folder>
// The device tables come from the program folder of the build.
#include "AllParaTabPane.h"
#include "FormViewMould.h"
#include "FormviewParaEdit.h"
#include "ParaToolSupport.h"
#include "ScreenshotRun.h"

#include <QApplication>
#include <QLineEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    int failures = 0;
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        const std::string code = suffix.mid(1).toStdString();
        if (!paratool::LoadModel(lan, ZOR_PROGRAM_FOLDER, code, "VX410")) {
            ++failures;
            return;
        }
        auto machine = paratool::FactoryDrive("VX410", lan);
        CFormViewMould grid(&lan, 0);
        grid.SetMachine(machine.get());
        grid.setWindowTitle(grid.Caption());
        grid.resize(1000, 520);
        SaveScreenshot(grid, run.out, "FormViewMould" + suffix);
        CAllParaTabPane pane(&lan, machine.get(), nullptr);
        pane.resize(1000, 560);
        SaveScreenshot(pane, run.out, "AllParaTabPane" + suffix);
        pane.AllParameters()->FilterEdit()->setText(code == "CN" ? "频率" : "frequency");
        SaveScreenshot(pane, run.out, "AllParaTabPaneFiltered" + suffix);
    });
    return failures == 0 ? 0 : 1;
}
