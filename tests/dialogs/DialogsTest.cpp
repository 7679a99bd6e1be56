/*
 * Tests the project-name character check and three small dialogs against the shipped language
 * texts. Each fixture test loads a language and a private settings file, records every message box
 * text in m_messages and answers it with m_answer, so tests submit dialogs by filling fields and
 * clicking buttons, then compare the result code and the recorded messages with Text(key). Cases
 * cover refused and accepted new projects, replacing an existing one, password login with and
 * without a stored password, and the file-type choice.
 */
#include "DialogTestFixture.h"
#include "DlgFileType.h"
#include "DlgLoading.h"
#include "IniProfile.h"
#include "NewProjectDlg.h"
#include "PasswordScramble.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// IsForbiddenChar returns true for names without reserved characters, Chinese text included, and
// false as soon as one appears.
TEST(IsForbiddenCharTest, RefusesEachReservedCharacter) {
    EXPECT_TRUE(IsForbiddenChar("Plant A-2 (line 3)"));
    EXPECT_TRUE(IsForbiddenChar("泵站一号"));
    // Each of the ten reserved characters is placed mid-string, so the check must scan the whole
    // name.
    for (const char c : std::string(",\\/:*?\"<>|"))
        EXPECT_FALSE(IsForbiddenChar(std::string("ab") + c + "cd")) << c;
}

class NewProjectDlgTest : public DialogTestFixture {
protected:
    // Fills the fields, presses OK; true when the dialog closed with OK.
    bool Submit(const QString& name, const QString& folder) {
        // The language handle is set before show on every submit; control 1 is the button Submit
        // treats as OK.
        m_dialog.SetLanHandlePoint(&m_lan);
        m_dialog.show();
        m_dialog.ControlAs<QLineEdit>(CNewProjectDlg::kNameEdit)->setText(name);
        m_dialog.ControlAs<QLineEdit>(CNewProjectDlg::kFolderEdit)->setText(folder);
        m_dialog.ControlAs<QPushButton>(1)->click();
        return m_dialog.result() == QDialog::Accepted;
    }

    CNewProjectDlg m_dialog;
};

TEST_F(NewProjectDlgTest, RefusesBadNamesWithTheirMessage) {
    const struct {
        const char* name;
        const char* folder;
        const char* key;
    } cases[] = {
        {"  ", "/tmp", "IDS_CNewProjectDlg_str4"},  {"Plant", "", "IDS_CNewProjectDlg_str4"},
        {"a/b", "/tmp", "IDS_CNewProjectDlg_str3"}, {"x:y", "/tmp", "IDS_CNewProjectDlg_str3"},
        {"..", "/tmp", "IDS_CNewProjectDlg_str3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages accumulate across cases in the fixture, so they are cleared per case.
        m_messages.clear();
        EXPECT_FALSE(Submit(c.name, c.folder));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], Text(c.key));
    }
}

TEST_F(NewProjectDlgTest, CaptionsItselfAndPresetsNameAndDocuments) {
    m_dialog.SetLanHandlePoint(&m_lan);
    m_dialog.show();
    EXPECT_EQ(m_dialog.windowTitle().toStdString(), Text("IDD419_Title"));
    EXPECT_EQ(m_dialog.ControlAs<QLabel>(CNewProjectDlg::kNameLabel)->text().toStdString(),
              Text("IDD419_1208"));
    // A new dialog presets the name to Demo and fills the folder with a non-empty default.
    EXPECT_EQ(m_dialog.ControlAs<QLineEdit>(CNewProjectDlg::kNameEdit)->text(), "Demo");
    EXPECT_FALSE(m_dialog.ControlAs<QLineEdit>(CNewProjectDlg::kFolderEdit)->text().isEmpty());
}

TEST_F(NewProjectDlgTest, TrimsTheNameAndAcceptsANewProject) {
    EXPECT_TRUE(Submit("  Pump station 3 ", m_temp.path()));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_dialog.getName(), "Pump station 3");
    EXPECT_EQ(m_dialog.getPath(), m_temp.path());
}

TEST_F(NewProjectDlgTest, AnExistingProjectIsReplacedOnlyWhenConfirmed) {
    QDir(m_temp.path()).mkpath("Plant");
    const QString project = m_temp.filePath("Plant/Plant.ipj");
    const QString channels = m_temp.filePath("Plant/OscChSave.ods");
    QFile(project).open(QIODevice::WriteOnly);
    QFile(channels).open(QIODevice::WriteOnly);

    // The hook reads m_answer when the box appears, so changing it before each submit chooses the
    // reply.
    m_answer = QMessageBox::No;
    EXPECT_FALSE(Submit("Plant", m_temp.path()));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], Text("IDS_CNewProjectDlg_str2"));
    // Declining the replacement keeps the project folder's files untouched.
    EXPECT_TRUE(QFile::exists(channels));

    m_answer = QMessageBox::Yes;
    EXPECT_TRUE(Submit("Plant", m_temp.path()));
    // Confirming removes the channel file but keeps the project file, so the files in the folder
    // are not all deleted.
    EXPECT_FALSE(QFile::exists(channels));
    EXPECT_TRUE(QFile::exists(project));
}

class DlgLoadingTest : public DialogTestFixture {
protected:
    bool Enter(CDlgLoading& dialog, const QString& password) {
        dialog.ControlAs<QLineEdit>(CDlgLoading::kPasswordEdit)->setText(password);
        dialog.ControlAs<QPushButton>(1)->click();
        return dialog.result() == QDialog::Accepted;
    }
};

TEST_F(DlgLoadingTest, OnlyTheStoredPasswordLogsIn) {
    // The password is stored scrambled under Setting/PALO; non-ASCII characters check that the
    // text keeps its encoding through scrambling and comparison.
    ASSERT_TRUE(
        ProfileWriteString("Setting", "PALO", ScramblePassword("Schlüssel-5€"), m_settings));
    CDlgLoading dialog;
    dialog.SetLanHandlePoint(&m_lan);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), Text("IDD438_Title"));
    EXPECT_EQ(dialog.findChild<QLabel*>()->text().toStdString(), Text("IDD438_1129"));
    EXPECT_TRUE(dialog.ControlAs<QLineEdit>(CDlgLoading::kPasswordEdit)->text().isEmpty());

    // An empty entry gives str1 and a wrong case gives str2, as the message list below confirms in
    // that order.
    EXPECT_FALSE(Enter(dialog, ""));
    EXPECT_FALSE(Enter(dialog, "schlüssel-5€"));
    EXPECT_FALSE(dialog.GetFlagLoading());
    EXPECT_EQ(m_messages,
              (std::vector{Text("IDS_CDlgLoading_str1"), Text("IDS_CDlgLoading_str2")}));
    EXPECT_TRUE(Enter(dialog, "Schlüssel-5€"));
    EXPECT_TRUE(dialog.GetFlagLoading());
}

TEST_F(DlgLoadingTest, ASettingsFileWithoutAPasswordLetsNoEntryIn) {
    // No PALO key means no password, as for the settings store; not even the stored form
    // of the profile default "Not Found" may log in.
    ASSERT_TRUE(ProfileWriteString("Setting", "Language", "EN", m_settings));
    CDlgLoading dialog;
    dialog.SetLanHandlePoint(&m_lan);
    dialog.show();
    // Both the scrambled and the plain form of Not Found are refused, each with str2.
    for (const std::string& entry : {ScramblePassword("Not Found"), std::string("Not Found")})
        EXPECT_FALSE(Enter(dialog, QString::fromStdString(entry)));
    EXPECT_FALSE(dialog.GetFlagLoading());
    EXPECT_EQ(m_messages,
              (std::vector{Text("IDS_CDlgLoading_str2"), Text("IDS_CDlgLoading_str2")}));
}

TEST_F(DialogTestFixture, FileTypeReportsTheChosenButtonOrNothing) {
    for (const int button :
         {CDlgFileType::kParameterFileButton, CDlgFileType::kSpreadsheetButton}) {
        CDlgFileType dialog;
        dialog.SetLanHandlePoint(&m_lan);
        dialog.show();
        EXPECT_EQ(
            dialog.ControlAs<QPushButton>(button)->text().toStdString(),
            Text(button == CDlgFileType::kParameterFileButton ? "IDD436_1222" : "IDD436_1223"));
        dialog.ControlAs<QPushButton>(button)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The parameter-file button reports 1 and the spreadsheet button 2.
        EXPECT_EQ(dialog.GetChosen(), button == CDlgFileType::kParameterFileButton ? 1 : 2);
    }
    CDlgFileType cancelled;
    cancelled.show();
    // A rejected dialog with no button pressed, and no language set, reports 0.
    cancelled.reject();
    EXPECT_EQ(cancelled.GetChosen(), 0);
}

} // namespace
