/*
 * Tests the hex value dialog through the editor's decimal field, hex field and sixteen bit
 * buttons, typing with simulated keys so the field filters run as for a user. In bit type the
 * three views stay in step: clicking a bit, typing hex or typing decimal updates the others,
 * within 0 to 65535. Other types give a signed decimal entry with bits and hex disabled. OK is
 * checked against limits set with setLimit, and refusals are recorded as message texts by the
 * fixture. Captions and accessible names are checked in two languages.
 */
#include "DlgSetHex.h"
#include "AccessibleNames.h"
#include "BitValueEditor.h"
#include "DialogTestFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class DlgSetHexTest : public DialogTestFixture {
protected:
    // Handle and type are set before show, the order every test here uses.
    void Open(int type) {
        m_dialog.SetLanHandlePoint(&m_lan);
        m_dialog.setType(type);
        m_dialog.show();
    }
    QLineEdit* Decimal() const { return m_dialog.Editor().DecimalEdit(); }
    QLineEdit* Hex() const { return m_dialog.Editor().HexEdit(); }
    QPushButton* Bit(int bit) const { return m_dialog.Editor().BitButton(bit); }
    // Bits are read from 15 down to 0, so the string reads like a binary number with the highest
    // bit first.
    std::string BitTexts() const {
        std::string texts;
        for (int bit = 15; bit >= 0; --bit)
            texts += Bit(bit)->text().toStdString();
        return texts;
    }
    // Replaces the field's text by typing, as a user would.
    static void Retype(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Types text into the decimal field and presses OK; true when the dialog closed.
    bool Submit(const QString& text) {
        Retype(Decimal(), text);
        m_dialog.ControlAs<QPushButton>(1)->click();
        return m_dialog.result() == QDialog::Accepted;
    }

    CDlgSetHex m_dialog;
};

TEST_F(DlgSetHexTest, OpensAtZeroAndClickedBitsShowInBothFields) {
    Open(CDlgSetHex::kBitType);
    EXPECT_EQ(Decimal()->text(), "0");
    EXPECT_EQ(Hex()->text(), "0");
    QTest::mouseClick(Bit(0), Qt::LeftButton);
    QTest::mouseClick(Bit(15), Qt::LeftButton);
    // Bits 0 and 15 give 0x8001, which is 32769; clicking bit 15 again clears it and leaves 1.
    EXPECT_EQ(Decimal()->text(), "32769");
    EXPECT_EQ(Hex()->text(), "8001");
    EXPECT_EQ(BitTexts(), "1000000000000001");
    QTest::mouseClick(Bit(15), Qt::LeftButton);
    EXPECT_EQ(Decimal()->text(), "1");
    EXPECT_EQ(Hex()->text(), "1");
    EXPECT_EQ(Bit(15)->text(), "0");
}

TEST_F(DlgSetHexTest, TypedHexadecimalSetsTheBitsAndTheDecimal) {
    Open(CDlgSetHex::kBitType);
    Retype(Hex(), "1f");
    // Lower-case hex is shown in capitals; 0x1F is 31, so the low five bits are set.
    EXPECT_EQ(Hex()->text(), "1F");
    EXPECT_EQ(Decimal()->text(), "31");
    EXPECT_EQ(BitTexts(), "0000000000011111");
    EXPECT_EQ(m_dialog.Editor().Value(), 31);

    // Neither a letter beyond F, a point nor a fifth digit gets into the field.
    QTest::keyClicks(Hex(), "g.");
    EXPECT_EQ(Hex()->text(), "1F");
    // After 1F, two more F fit before the four-digit limit, giving 0x1FFF, which is 8191.
    QTest::keyClicks(Hex(), "FFF");
    EXPECT_EQ(Hex()->text(), "1FFF");
    EXPECT_EQ(Decimal()->text(), "8191");
}

TEST_F(DlgSetHexTest, TypedDecimalSetsTheBitsWithoutRewritingItsOwnField) {
    Open(CDlgSetHex::kBitType);
    Retype(Decimal(), "31");
    EXPECT_EQ(Hex()->text(), "1F");
    EXPECT_EQ(BitTexts(), "0000000000011111");

    // Emptying the field reads as 0 but leaves it empty, so the next digit starts afresh.
    Retype(Decimal(), "");
    EXPECT_EQ(Decimal()->text(), "");
    EXPECT_EQ(Hex()->text(), "0");
    QTest::keyClicks(Decimal(), "5");
    EXPECT_EQ(Decimal()->text(), "5");
    EXPECT_EQ(Hex()->text(), "5");

    // Bit mode takes digits only, and nothing that reads beyond 65535.
    Retype(Decimal(), "-7.0");
    // The minus and the point are dropped from -7.0, leaving 70.
    EXPECT_EQ(Decimal()->text(), "70");
    Retype(Decimal(), "65539");
    // The final 9 would make 65539, above 65535, so it is refused; 6553 is 0x1999.
    EXPECT_EQ(Decimal()->text(), "6553");
    EXPECT_EQ(Hex()->text(), "1999");
}

TEST_F(DlgSetHexTest, OtherTypesArePlainSignedDecimalEntries) {
    Open(0);
    for (int bit = 0; bit < 16; ++bit)
        EXPECT_FALSE(Bit(bit)->isEnabled()) << bit;
    EXPECT_FALSE(Hex()->isEnabled());
    Retype(Decimal(), "-12.5");
    EXPECT_EQ(Decimal()->text(), "-12.5");
    // A second point, and a minus anywhere but at the start, are dropped.
    QTest::keyClicks(Decimal(), ".-");
    EXPECT_EQ(Decimal()->text(), "-12.5");
    EXPECT_EQ(BitTexts(), "0000000000000000");
    EXPECT_EQ(Hex()->text(), "0");

    // Switching to bit type enables the bits and hex field and resets the decimal field to 0,
    // dropping -12.5.
    m_dialog.setType(CDlgSetHex::kBitType);
    EXPECT_TRUE(Bit(3)->isEnabled());
    EXPECT_TRUE(Hex()->isEnabled());
    EXPECT_EQ(Decimal()->text(), "0");
}

TEST_F(DlgSetHexTest, OkKeepsTheDialogOpenOutsideTheLimits) {
    Open(0);
    // Cases show the upper limit is 100 and the lower -10: 101 and -10.5 are refused, and a small
    // excess is tolerated, with 100.000009 taken but 100.00002 refused.
    m_dialog.setLimit(100, -10);
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"101", false},       {"100.00002", false}, {"-10.5", false},
        {"100.000009", true}, {"-10", true},        {"0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_messages.clear();
        // Resetting the result each case keeps an earlier accept from making a later refusal look
        // accepted.
        m_dialog.setResult(QDialog::Rejected);
        EXPECT_EQ(Submit(c.text), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(m_messages.empty());
            // The accepted value comes back as the exact text typed.
            EXPECT_EQ(m_dialog.GetValue(), c.text);
        } else {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], Text("IDS_CDlgHex_str2"));
        }
    }
}

TEST_F(DlgSetHexTest, EqualLimitsOpenTheRangeToPlusMinus65535) {
    Open(0);
    // Equal limits widen the range to -65535 through 65535, so 7, though not 5, is still taken.
    m_dialog.setLimit(5, 5);
    for (const char* text : {"-65535", "65535", "7"}) {
        m_dialog.setResult(QDialog::Rejected);
        EXPECT_TRUE(Submit(text)) << text;
    }
    m_dialog.setResult(QDialog::Rejected);
    // After a refusal the result stays Rejected, so the second submit needs no reset; both
    // refusals leave one message each.
    EXPECT_FALSE(Submit("65536"));
    EXPECT_FALSE(Submit("-65536"));
    EXPECT_EQ(m_messages.size(), 2u);
}

TEST_F(DlgSetHexTest, CaptionsAndNamesEveryControlInEachLanguage) {
    for (const char* code : {"EN", "CN"}) {
        SCOPED_TRACE(code);
        // Each language is reloaded into the same handle and a new dialog is built from it.
        LoadShippedLanguage(m_lan, m_settings, code);
        CDlgSetHex dialog;
        dialog.SetLanHandlePoint(&m_lan);
        dialog.setType(CDlgSetHex::kBitType);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle().toStdString(), Text("IDD426_Title"));
        EXPECT_EQ(dialog.ControlAs<QGroupBox>(CDlgSetHex::kValueGroup)->title().toStdString(),
                  Text("IDD426_2000"));
        EXPECT_EQ(dialog.ControlAs<QLabel>(CDlgSetHex::kHexLabel)->text().toStdString(),
                  Text("IDD426_1192"));
        EXPECT_EQ(dialog.Editor().DecimalEdit()->accessibleName().toStdString(),
                  Text("IDD426_1190"));
        // A bit button's accessible name is the bit label text, a space and the bit number.
        EXPECT_EQ(dialog.Editor().BitButton(15)->accessibleName().toStdString(),
                  Text("IDD426_1188") + " 15");
        ExpectNamedControls(dialog);
    }
}

} // namespace
