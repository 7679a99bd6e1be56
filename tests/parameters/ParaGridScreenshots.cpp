// Saves pictures of the parameter views of a VX410 whose values are its defaults (with
// two changes in its history and two parameters selected), in every shipped language
// (see ScreenshotRun.h):
//   ParaGridScreenshots <data folder> <output folder>
// The device tables come from the program folder of the build.
#include "AllParaTabPane.h"
#include "ConverterFile.h"
#include "FormViewMould.h"
#include "FormViewSelectPara.h"
#include "FormviewModifyPara.h"
#include "FormviewParaEdit.h"
#include "ModelData.h"
#include "ParaEditRules.h"
#include "ParaToolSupport.h"
#include "ScreenshotRun.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    // Bad arguments exit with 2, apart from the 1 that signals a failed language.
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    int failures = 0;
    // Runs once per shipped language; the language code is the suffix without its first character.
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        const std::string code = suffix.mid(1).toStdString();
        // A language whose tables fail to load is counted and skipped, and the remaining languages
        // still run.
        if (!paratool::LoadModel(lan, ZOR_PROGRAM_FOLDER, code, "VX410")) {
            ++failures;
            return;
        }
        // The temporary folder holds the converter's record files and is removed when this
        // language's pass ends.
        QTemporaryDir folder;
        CConverterFile file;
        tagConverterInfo info;
        info.strMachineType = "VX410";
        info.strKey = "drive";
        info.nLinkType = 1;
        if (!folder.isValid() || file.Open(folder.path().toStdString(), &info) != FILE_SUCCESS) {
            ++failures;
            return;
        }
        // The drive gets the opened file, so the history records added below have somewhere to be
        // kept.
        auto machine = paratool::FactoryDrive("VX410", lan, &file);
        // Two history entries, parameter 3 from 50.00 to 40.00 and parameter 1 from 0 to 1, both
        // in group 0. Both parameters are selected even when the table lacks them; only the record
        // depends on the lookup.
        for (const auto& [group, number, oldText, newText] :
             {std::tuple{0, 3, "50.00", "40.00"}, std::tuple{0, 1, "0", "1"}}) {
            if (const tagParameter* p = machine->ModelData()->Parameter(group, number))
                machine->AddModifyRecord(CParaEditRules::HistoryRecord(
                    *p, group, "2026-12-13 09:30:00", oldText, newText));
            machine->SetSelected(group, number, true);
        }
        CFormViewMould grid(&lan, 0);
        grid.SetMachine(machine.get());
        grid.setWindowTitle(grid.Caption());
        grid.resize(1000, 520);
        SaveScreenshot(grid, run.out, "FormViewMould" + suffix);
        CAllParaTabPane pane(&lan, machine.get(), nullptr);
        pane.resize(1000, 560);
        SaveScreenshot(pane, run.out, "AllParaTabPane" + suffix);
        // The filter word depends on the language, so the filtered picture matches rows in both
        // Chinese and the other languages.
        pane.AllParameters()->FilterEdit()->setText(code == "CN" ? "频率" : "frequency");
        SaveScreenshot(pane, run.out, "AllParaTabPaneFiltered" + suffix);
        CFormviewModifyPara history(&lan);
        history.SetMachine(machine.get());
        history.resize(1000, 300);
        SaveScreenshot(history, run.out, "FormviewModifyPara" + suffix);
        CFormViewSelectPara selection(&lan);
        selection.SetMachine(machine.get());
        selection.resize(1000, 240);
        SaveScreenshot(selection, run.out, "FormViewSelectPara" + suffix);
    });
    // Any failed language makes the run exit with 1.
    return failures == 0 ? 0 : 1;
}
