// Saves pictures of the compare list and the find dialog in every shipped language (see
// ScreenshotRun.h):
//   CompareFindScreenshots <data folder> <output folder>
#include "CodeCompare.h"
#include "DlgCompareCode.h"
#include "DlgFindCode.h"
#include "KSLanHandle.h"
#include "Machine.h"
#include "ModelData.h"
#include "ScreenshotRun.h"

#include <QApplication>
#include <QLineEdit>

#include <map>
#include <memory>

namespace {

// Builds one table entry; options default to empty for modes that have none.
tagParameter Parameter(int number, const std::string& name, int display,
                       const std::string& defaultText, int16_t scale,
                       std::vector<tagOption> options = {}) {
    tagParameter p;
    p.nNumber = number;
    p.name = name;
    p.nDisplayType = display;
    p.defaultText = defaultText;
    p.nScale = scale;
    p.options = std::move(options);
    return p;
}

// A few parameters of a drive in the language's own names, as its model tables give them.
std::unique_ptr<CModelData> Model(bool chinese) {
    auto made = std::make_unique<CModelData>();
    CModelData& model = *made;
    // Picks the English or Chinese text for each name.
    const auto t = [chinese](const char* en, const char* cn) { return chinese ? cn : en; };
    // Group 0 has an option-list parameter and two decimal ones; P00.06 gets no value below.
    model.groups[0] = {
        t("Basic functions", "基本功能"),
        {Parameter(1, t("Run command source", "运行命令通道"), kDisplayOptions, "0", 1,
                   {{t("0:Keypad", "0：键盘"), 0}, {t("1:Terminals", "1：端子"), 1}}),
         Parameter(3, t("Maximum output frequency", "最大输出频率"), kDisplayDecimal, "50.00", 100),
         Parameter(6, t("Digital frequency setting", "数字设定频率"), kDisplayDecimal, "50.00",
                   100)}};
    // Group 5 holds one hexadecimal parameter, P05.11.
    model.groups[5] = {
        t("Input terminals", "输入端子"),
        {Parameter(11, t("Input terminal polarity", "输入端子极性"), kDisplayHex, "0", 1)}};
    return made;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    // Bad arguments end the run with exit code 2 before any picture is taken.
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    tagConverterInfo info;
    info.strMachineType = "VX410";
    CMachine machine(info, nullptr, tagMachineSetup{nullptr, nullptr, false});
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        // Only the "_CN" suffix selects the Chinese names.
        const std::unique_ptr<CModelData> model = Model(suffix == "_CN");
        // Keys are group * 100 + number: 1 is P00.01, 3 is P00.03 and 511 is P05.11. P00.06 has no
        // key and so counts as not read.
        const std::map<int, uint16_t> values = {{1, 1}, {3, 4000}, {511, 0x0005}};
        tagCompareSource source;
        source.pModel = model.get();
        // Captures the map by reference, so it is valid only during this language's pass.
        source.value = [&values](int group, int number) -> std::optional<uint16_t> {
            const auto it = values.find(group * 100 + number);
            return it == values.end() ? std::nullopt : std::optional<uint16_t>(it->second);
        };
        source.modelDependentText = lan.LoadIniString("IDS_TYPE_MACHINE");
        source.noOptionText = lan.LoadIniString("IDS_CKELMStudioApp_str2");

        CDlgCompareCode compare(machine, &lan);
        // The result is computed straight from the model and values and shown without any drive
        // read.
        compare.Show(CCodeCompare::Compare(source));
        SaveScreenshot(compare, run.out, "DlgCompareCode" + suffix);

        // The text is filled in but never searched, so the picture shows an entered code.
        CDlgFindCode find([] { return nullptr; }, nullptr, &lan);
        find.TextEdit()->setText("p3.7");
        SaveScreenshot(find, run.out, "DlgFindCode" + suffix);
    });
    return 0;
}
