// Saves pictures of the two bit-entry dialogs in every shipped language (see
// ScreenshotRun.h):
//   HexDialogScreenshots <data folder> <output folder>
#include "BitValueEditor.h"
#include "DlgHex.h"
#include "DlgSetHex.h"
#include "KSLanHandle.h"
#include "ScreenshotRun.h"

#include <QApplication>
#include <QLineEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        CDlgHex hex;
        hex.SetLanHandlePoint(&lan);
        // Bit 15 and the five low bits are set.
        hex.SetValue(0x801F);
        SaveScreenshot(hex, run.out, "DlgHex" + suffix);

        CDlgSetHex bits;
        bits.SetLanHandlePoint(&lan);
        // setType chooses the layout: kBitType for the bit grid, 0 for the plain decimal one.
        bits.setType(CDlgSetHex::kBitType);
        bits.Editor().SetValue(0x8001);
        SaveScreenshot(bits, run.out, "DlgSetHex_bits" + suffix);

        CDlgSetHex plain;
        plain.SetLanHandlePoint(&lan);
        plain.setType(0);
        // setText puts the text straight into the field, without typed key clicks.
        plain.Editor().DecimalEdit()->setText("-12.5");
        SaveScreenshot(plain, run.out, "DlgSetHex_decimal" + suffix);
    });
    return 0;
}
