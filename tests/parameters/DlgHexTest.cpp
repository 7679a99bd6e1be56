/*
 * Drives the hexadecimal entry dialog as a user would. Open sets the language, a one-parameter
 * model with the given limits and the start value, then shows the dialog. PressOk clicks OK and
 * reports whether the dialog was accepted. The tests cover value display, limit checks on OK, the
 * decimal field's filter, and captions per language.
 */
#include "DlgHex.h"
#include "AccessibleNames.h"
#include "BitValueEditor.h"
#include "DialogTestFixture.h"
#include "HexParameterModel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class DlgHexTest : public DialogTestFixture {
protected:
    // The limits default to 0..255 and belong to the single parameter at kHexParameterCode.
    void Open(uint16_t value, const char* minimum = "0", const char* maximum = "255") {
        m_dialog.SetLanHandlePoint(&m_lan);
        m_dialog.SetParameter(HexParameterModel(minimum, maximum), kHexParameterCode);
        m_dialog.SetValue(value);
        m_dialog.show();
    }
    // The result is reset to Rejected first, so an acceptance from an earlier press cannot pass as
    // this one. Button id 1 is OK.
    bool PressOk() {
        m_dialog.setResult(QDialog::Rejected);
        m_dialog.ControlAs<QPushButton>(1)->click();
        return m_dialog.result() == QDialog::Accepted;
    }

    CDlgHex m_dialog;
};

TEST_F(DlgHexTest, OpensOnTheCallersValue) {
    // 0x8001 is 32769: bit 15 is set and bit 14 is clear.
    Open(0x8001, "0", "65535");
    EXPECT_EQ(m_dialog.Editor().DecimalEdit()->text(), "32769");
    EXPECT_EQ(m_dialog.Editor().HexEdit()->text(), "8001");
    EXPECT_EQ(m_dialog.Editor().BitButton(15)->text(), "1");
    EXPECT_EQ(m_dialog.Editor().BitButton(14)->text(), "0");
    EXPECT_TRUE(m_dialog.Editor().BitButton(0)->isEnabled());
    EXPECT_TRUE(PressOk());
    EXPECT_EQ(m_dialog.GetValue(), 0x8001);
}

TEST_F(DlgHexTest, OkTakesOnlyValuesWithinTheParameterLimits) {
    Open(0x80);
    QLineEdit* hex = m_dialog.Editor().HexEdit();
    hex->setFocus();
    // Two backspaces from the end clear "80", and typing "100" makes 0x100, which is 256 and above
    // the limit of 255.
    QTest::keyClick(hex, Qt::Key_End);
    QTest::keyClick(hex, Qt::Key_Backspace);
    QTest::keyClick(hex, Qt::Key_Backspace);
    QTest::keyClicks(hex, "100");
    EXPECT_EQ(m_dialog.Editor().DecimalEdit()->text(), "256");
    EXPECT_FALSE(PressOk());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], Text("IDS_CDlgHex_str1"));

    // Clicking bit 8 turns 256 into 0, and bit 0 makes it 1. That is within limits, and no new
    // message appears.
    QTest::mouseClick(m_dialog.Editor().BitButton(8), Qt::LeftButton);
    QTest::mouseClick(m_dialog.Editor().BitButton(0), Qt::LeftButton);
    EXPECT_TRUE(PressOk());
    EXPECT_EQ(m_dialog.GetValue(), 1);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(DlgHexTest, TheDecimalFieldTakesDigitsOnly) {
    Open(0);
    QLineEdit* decimal = m_dialog.Editor().DecimalEdit();
    decimal->setFocus();
    decimal->selectAll();
    // The minus sign and the point are dropped, leaving 31, which is 0x1F.
    QTest::keyClicks(decimal, "-3.1");
    EXPECT_EQ(decimal->text(), "31");
    EXPECT_EQ(m_dialog.Editor().HexEdit()->text(), "1F");
}

TEST_F(DlgHexTest, CaptionsAndNamesEveryControlInEachLanguage) {
    for (const char* code : {"EN", "CN"}) {
        SCOPED_TRACE(code);
        LoadShippedLanguage(m_lan, m_settings, code);
        CDlgHex dialog;
        dialog.SetLanHandlePoint(&m_lan);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle().toStdString(), Text("IDD411_Title"));
        // Maps each label's control id to the language key its text must match.
        const struct {
            int id;
            const char* key;
        } labels[] = {{CDlgHex::kHighRowLabel, "IDD411_1186"},
                      {CDlgHex::kLowRowLabel, "IDD411_1187"},
                      {CDlgHex::kDecimalLabel, "IDD411_1190"},
                      {CDlgHex::kHexLabel, "IDD411_1192"}};
        for (const auto& l : labels)
            EXPECT_EQ(dialog.ControlAs<QLabel>(l.id)->text().toStdString(), Text(l.key));
        EXPECT_EQ(dialog.ControlAs<QGroupBox>(CDlgHex::kBitsGroup)->title().toStdString(),
                  Text("IDD411_1188"));
        EXPECT_EQ(dialog.Editor().HexEdit()->accessibleName().toStdString(), Text("IDD411_1192"));
        // The bit button's name is the bit group title followed by the bit number.
        EXPECT_EQ(dialog.Editor().BitButton(0)->accessibleName().toStdString(),
                  Text("IDD411_1188") + " 0");
        ExpectNamedControls(dialog);
    }
}

} // namespace
