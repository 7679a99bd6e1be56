/*
 * Checks that CDlgLoadResult takes its title from the language file and lists each failed table as
 * a row. Confirm must return true only when the continue button ends the dialog.
 */
#include "DlgLoadResult.h"
#include "KSLanHandle.h"
#include "ShippedLanguage.h"
#include "TreeListCtrl.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(DlgLoadResultTest, ListsFailedFilesAndAnswersContinueOrExit) {
    QTemporaryDir temp;
    const std::string settings = temp.filePath("setting.ini").toStdString();
    CKSLanHandle lan;
    LoadShippedLanguage(lan, settings);

    const std::vector<tagFailedTable> failed{
        {1, "EN_BETA_STATUS.db", "BETA", "Row 2, column 5: the scale must not be 0."},
        {2, "MACHINE_LIST.db", "All", "The file could not be opened."}};
    for (const int button : {CDlgLoadResult::kContinueButton, CDlgLoadResult::kExitButton}) {
        CDlgLoadResult dialog(&lan);
        EXPECT_EQ(dialog.windowTitle().toStdString(), lan.LoadIniString("IDS_CDlgLoadResult_str4"));
        // Confirm runs the dialog modally, so this zero-delay timer fires inside that loop to
        // inspect the two rows and press the button.
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.List()->GetItemCount(), 2);
            EXPECT_EQ(dialog.List()->GetItemText(dialog.List()->GetItemOfRow(1), 2), "All");
            dialog.ControlAs<QPushButton>(button)->click();
        });
        EXPECT_EQ(dialog.Confirm(failed), button == CDlgLoadResult::kContinueButton);
    }
}

} // namespace
