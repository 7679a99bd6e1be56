/*
 * Drives the settings dialog and the password dialog through their controls, over a settings file
 * in a temporary folder. The fixture writes keys into the file and reloads the shared setting
 * store before each dialog is built, so the dialog starts from those values. A message box hook
 * records every text instead of showing it, and the link modifier only counts its calls. The tests
 * check what the controls show, what reaches the file, and which messages were raised.
 */
#include "DlgLoadPass.h"
#include "DlgSet.h"
#include "IniProfile.h"
#include "KSLanHandle.h"
#include "SettingStore.h"
#include "ShippedLanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ShellDialogsTest : public ::testing::Test {
protected:
    // Each test gets its own setting.ini. Both hooks set here are process-wide, so TearDown
    // removes them before the fixture they capture goes away.
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        m_path = m_temp.filePath("setting.ini").toStdString();
        LoadShippedLanguage(m_lan, m_path);
        m_settings.SetLanHandle(&m_lan);
        m_settings.SetLinkModifier([this](const tagUserAction&, uint16_t, int) { ++m_sent; });
        // Every box is answered with Ok, so no message blocks a test.
        CDialogBase::SetMessageBoxHook([this](const QString& text, QMessageBox::StandardButtons) {
            m_messages.push_back(text.toStdString());
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        CDialogBase::SetMessageBoxHook(nullptr);
        m_settings.SetLinkModifier(nullptr);
    }
    // Expects lines of the form KEY=VALUE, each ending in '\n'. For example, "SAVE-TIME=30\n"
    // writes SAVE-TIME = 30 under the section Setting. The store is then reloaded so it matches
    // the file.
    void Settings(const std::string& lines) {
        for (size_t at = 0; at < lines.size();) {
            const size_t eq = lines.find('=', at);
            const size_t end = lines.find('\n', at);
            ProfileWriteString("Setting", lines.substr(at, eq - at),
                               lines.substr(eq + 1, end - eq - 1), m_path);
            at = end + 1;
        }
        m_settings.LoadAll();
    }
    std::string Text(const char* key) const { return m_lan.LoadIniString(key); }
    // Reads straight from the file, not from the store, with an empty default and at most 100
    // characters.
    std::string Stored(const char* key) const {
        return ProfileGetString("Setting", key, "", 100, m_path);
    }

    QTemporaryDir m_temp;
    std::string m_path;
    CKSLanHandle m_lan;
    // The store is a singleton kept between tests, which is why each test writes the keys it
    // depends on first.
    CSettingStore& m_settings = CSettingStore::Instance();
    int m_sent = 0;
    std::vector<std::string> m_messages;
};

// The four refresh values show the list's behaviour. A negative value shows its size with the box
// unchecked (-30 gives 30s). A zero gives 15s unchecked, 60 gives 60s checked, and 7, which is not
// in the list, gives 5s checked.
TEST_F(ShellDialogsTest, SettingsDialogSelectsTheHeldValues) {
    const struct {
        const char* refresh;
        const char* selected;
        bool checked;
    } cases[] = {
        {"-30", "30s", false}, {"0", "15s", false}, {"60", "60s", true}, {"7", "5s", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refresh);
        Settings(
            std::string("COM-TIME_OUT=1500\nETH-TIME_OUT=1234\nCOM-RETRY=9\nRETRY-TIME=600000\n"
                        "RETRY-CONNECT=FALSE\nSAVE-TIME=45\nFUNCODE-TIME=") +
            c.refresh + "\n");
        CDlgSet dialog(m_settings, &m_lan);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle().toStdString(), Text("IDD416_Title"));
        EXPECT_EQ(dialog.ControlAs<QComboBox>(CDlgSet::kComTimeOutList)->currentText(), "1500ms");
        // 1234 is not an entry of the list, so the list shows 1000ms. The 600000 retry time shows
        // as 10min.
        EXPECT_EQ(dialog.ControlAs<QComboBox>(CDlgSet::kEthTimeOutList)->currentText(), "1000ms");
        EXPECT_EQ(dialog.ControlAs<QComboBox>(CDlgSet::kComRetryList)->currentText(), "9");
        EXPECT_EQ(dialog.ControlAs<QComboBox>(CDlgSet::kRetryTimeList)->currentText(), "10min");
        EXPECT_EQ(dialog.ControlAs<QComboBox>(CDlgSet::kFuncodeList)->currentText(), c.selected);
        EXPECT_EQ(dialog.ControlAs<QCheckBox>(CDlgSet::kFuncodeCheck)->isChecked(), c.checked);
        EXPECT_FALSE(dialog.ControlAs<QCheckBox>(CDlgSet::kRetryConnectCheck)->isChecked());
        EXPECT_EQ(dialog.ControlAs<QLineEdit>(CDlgSet::kSaveTimeEdit)->text(), "45");
        EXPECT_EQ(dialog.ControlAs<QLabel>(CDlgSet::kComTimeOutLabel)->text().toStdString(),
                  Text("IDD416_1181"));
    }
}

// A zero, an oversized or a non-numeric save interval is each refused with one message, and the
// dialog stays open. The time-out chosen at index 3 is still written as 5000, while SAVE-TIME
// keeps 30.
TEST_F(ShellDialogsTest, SettingsDialogRefusesABadSaveIntervalAfterStoringTheRest) {
    for (const char* save : {"0", "70000", "ten"}) {
        SCOPED_TRACE(save);
        Settings("COM-TIME_OUT=1000\nSAVE-TIME=30\n");
        m_messages.clear();
        CDlgSet dialog(m_settings, &m_lan);
        dialog.show();
        dialog.ControlAs<QComboBox>(CDlgSet::kComTimeOutList)->setCurrentIndex(3);
        dialog.ControlAs<QLineEdit>(CDlgSet::kSaveTimeEdit)->setText(save);
        // In these tests, control 1 is the button whose click accepts the dialog.
        dialog.ControlAs<QPushButton>(1)->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(m_messages, std::vector{Text("IDS_CDlgSet_str1")});
        EXPECT_EQ(Stored("COM-TIME_OUT"), "5000");
        EXPECT_EQ(Stored("SAVE-TIME"), "30");
    }
}

// Accepting with nothing changed sends nothing and reports no refresh change. Then choosing
// ETH-RETRY index 2 stores 7, and unchecking the refresh box stores the interval negated (5
// becomes -5). These changes produce exactly one link modifier call.
TEST_F(ShellDialogsTest, SettingsDialogStoresOnlyWhatChanged) {
    Settings("COM-TIME_OUT=1000\nETH-TIME_OUT=1000\nCOM-RETRY=3\nETH-RETRY=3\nRETRY-CONNECT=TRUE\n"
             "RETRY-TIME=300000\nSAVE-TIME=30\nFUNCODE-TIME=5\n");
    {
        CDlgSet unchanged(m_settings, &m_lan);
        unchanged.show();
        unchanged.ControlAs<QPushButton>(1)->click();
        EXPECT_EQ(unchanged.result(), QDialog::Accepted);
        EXPECT_FALSE(unchanged.FuncodeTimeChanged());
        EXPECT_EQ(m_sent, 0);
    }
    CDlgSet dialog(m_settings, &m_lan);
    dialog.show();
    dialog.ControlAs<QComboBox>(CDlgSet::kEthRetryList)->setCurrentIndex(2);
    dialog.ControlAs<QCheckBox>(CDlgSet::kFuncodeCheck)->setChecked(false);
    dialog.ControlAs<QLineEdit>(CDlgSet::kSaveTimeEdit)->setText("120");
    dialog.ControlAs<QPushButton>(1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.FuncodeTimeChanged());
    EXPECT_EQ(m_sent, 1);
    EXPECT_EQ(Stored("ETH-RETRY"), "7");
    EXPECT_EQ(Stored("FUNCODE-TIME"), "-5");
    EXPECT_EQ(Stored("SAVE-TIME"), "120");
}

// The stored password starts empty. The expected messages follow from the sequence. A wrong old
// password ("x") raises str1 and unequal new ones raise str2. After the change, "" no longer
// matches the old password, so str1 is raised again. The last call empties the password without a
// message. The non-ASCII password checks that the text round-trips unchanged.
TEST_F(ShellDialogsTest, PasswordChangeNeedsTheOldPasswordAndTwoEqualNewOnes) {
    m_settings.WritePassword("");
    auto submit = [&](const char* oldPass, const char* newPass, const char* repeat) {
        CDlgLoadPass dialog(m_settings, &m_lan);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle().toStdString(), Text("IDD437_Title"));
        dialog.ControlAs<QLineEdit>(CDlgLoadPass::kOldEdit)->setText(oldPass);
        dialog.ControlAs<QLineEdit>(CDlgLoadPass::kNewEdit)->setText(newPass);
        dialog.ControlAs<QLineEdit>(CDlgLoadPass::kRepeatEdit)->setText(repeat);
        dialog.ControlAs<QPushButton>(1)->click();
        return dialog.result() == QDialog::Accepted;
    };
    EXPECT_FALSE(submit("x", "neu", "neu")); // an empty stored password matches only ""
    EXPECT_FALSE(submit("", "neu", "new"));
    EXPECT_TRUE(submit("", "Prüf-口令", "Prüf-口令"));
    EXPECT_EQ(m_settings.Password(), "Prüf-口令");
    EXPECT_FALSE(submit("", "a", "a"));
    EXPECT_TRUE(submit("Prüf-口令", "", ""));
    EXPECT_EQ(m_settings.Password(), "");
    EXPECT_EQ(m_messages, (std::vector{Text("IDS_CDlgLoadPass_str1"), Text("IDS_CDlgLoadPass_str2"),
                                       Text("IDS_CDlgLoadPass_str1")}));
}

// When writing fails, the settings dialog still accepts and the new values stay held in the store
// with one message. The password dialog does not accept and stays open with the same message.
TEST_F(ShellDialogsTest, BothDialogsTellWhenTheSettingsFileCannotBeWritten) {
    Settings("COM-TIME_OUT=1000\nSAVE-TIME=30\n");
    // A settings file in a folder that does not exist cannot be written.
    m_lan.SetSettingIniPathName(m_temp.filePath("gone/setting.ini").toStdString());
    const std::vector<std::string> failed{Text(CSettingStore::kWriteFailedKey)};

    CDlgSet settings(m_settings, &m_lan);
    settings.show();
    settings.ControlAs<QComboBox>(CDlgSet::kComTimeOutList)->setCurrentIndex(3);
    settings.ControlAs<QLineEdit>(CDlgSet::kSaveTimeEdit)->setText("60");
    settings.ControlAs<QPushButton>(1)->click();
    EXPECT_EQ(settings.result(), QDialog::Accepted); // in effect until the program ends
    EXPECT_EQ(m_settings.ComTimeOut(), 5000);
    EXPECT_EQ(m_settings.SaveTime(), 60);
    EXPECT_EQ(m_messages, failed);

    m_messages.clear();
    CDlgLoadPass password(m_settings, &m_lan);
    password.show();
    password.ControlAs<QLineEdit>(CDlgLoadPass::kNewEdit)->setText("neu");
    password.ControlAs<QLineEdit>(CDlgLoadPass::kRepeatEdit)->setText("neu");
    password.ControlAs<QPushButton>(1)->click();
    EXPECT_NE(password.result(), QDialog::Accepted);
    EXPECT_TRUE(password.isVisible());
    EXPECT_EQ(m_messages, failed);
}

} // namespace
