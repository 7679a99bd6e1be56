/*
 * Tests the link controls shared by the drive dialogs: IPv4 text parsing and formatting, the
 * address edit, the link settings dialog CDlgSetCommu, and the progress view used by searches.
 * Each dialog test opens its dialog on the fixture's language handle and serial port list. It then
 * changes controls as a user would, clicks the button with id 1, and reads back either the
 * accepted record or the messages the fixture collects. CDlgSetCommu takes the project, the index
 * of the edited drive and an optional machine object to reconnect on OK. The progress view tests
 * drive the view from a worker thread while RunModal runs on the test thread.
 */
#include "LinkControls.h"
#include "DlgSetCommu.h"
#include "IpAddressEdit.h"
#include "Ipv4Text.h"
#include "LinkDialogFixture.h"
#include "Machine.h"
#include "ManagerProvider.h"
#include "SearchProgressView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

// ParseIpv4 must accept exactly four dot-separated decimal numbers, each 0 to 255, with no spaces,
// signs or over-long digit runs. On failure it must leave the output untouched.
TEST(Ipv4TextTest, ReadsOnlyFourDottedOctets) {
    uint32_t address = 7;
    EXPECT_TRUE(ParseIpv4("192.168.1.20", address));
    EXPECT_EQ(address, 0xC0A80114u);
    EXPECT_TRUE(ParseIpv4("0.0.0.0", address));
    EXPECT_EQ(address, 0u);
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", " 1.2.3.4", "1.2.3.4 ",
                            "0001.2.3.4", "-1.2.3.4", "a.b.c.d", "1.2.3.4."}) {
        // Reseeding with 7 before each bad input makes any partial write visible in the check
        // below.
        address = 7;
        EXPECT_FALSE(ParseIpv4(bad, address)) << bad;
        EXPECT_EQ(address, 7u) << bad;
    }
    EXPECT_EQ(FormatIpv4(0xC0A80114u), "192.168.1.20");
    EXPECT_EQ(FormatIpv4(0xFFFFFFFFu), "255.255.255.255");
}

TEST(IpAddressEditTest, ReadsZeroUntilAnAddressIsComplete) {
    // Address reads 0 until the text holds a complete address. SetAddress(0) empties the text
    // instead of showing zeros.
    CIpAddressEdit edit;
    EXPECT_EQ(edit.Address(), 0u);
    edit.SetAddress(0x0A000105u);
    EXPECT_EQ(edit.text(), "10.0.1.5");
    EXPECT_EQ(edit.Address(), 0x0A000105u);
    edit.SetAddress(0);
    EXPECT_TRUE(edit.text().isEmpty());
    // Typing goes through the validator: letters and a fifth number are refused.
    QTest::keyClicks(&edit, "10.0x.1");
    EXPECT_EQ(edit.text(), "10.0.1");
    EXPECT_EQ(edit.Address(), 0u);
    QTest::keyClicks(&edit, ".7.9"); // the dot of a fifth number is refused
    EXPECT_EQ(edit.text(), "10.0.1.79");
    EXPECT_EQ(edit.Address(), 0x0A00014Fu);
}

class SetCommuTest : public LinkDialogFixture {
protected:
    // Clears the process-wide manager provider before the base teardown, so a provider object
    // local to a test is not used after the test ends.
    void TearDown() override {
        CMachine::SetManagerProvider(nullptr);
        LinkDialogFixture::TearDown();
    }

    // Opens the dialog on drive edited of project; true when OK closed it.
    std::unique_ptr<CDlgSetCommu> Open(const std::vector<tagConverterInfo>& project, int edited) {
        // No machine object is passed, so OK only updates the dialog's own record. The dialog is
        // shown so that visibility checks see real state.
        auto dialog = std::make_unique<CDlgSetCommu>(&m_lan, project, edited, nullptr);
        dialog->show();
        return dialog;
    }
    static bool Confirm(CDlgSetCommu& dialog) {
        // Id 1 is the OK button. The result is Accepted only when the dialog's checks pass and it
        // closes with accept.
        dialog.ControlAs<QPushButton>(1)->click();
        return dialog.result() == QDialog::Accepted;
    }
    static QComboBox* List(CDlgSetCommu& dialog, int id) { return dialog.ControlAs<QComboBox>(id); }
};

// Confirming without any edit must return the exact record, for both the serial and the Ethernet
// drive.
TEST_F(SetCommuTest, ShowsAndKeepsTheDriveRecord) {
    SetSerialPorts({2, 3});
    const std::vector<tagConverterInfo> drives{SerialDrive("pump", 3, 17),
                                               EthernetDrive("fan", 0xC0A80114u, 6000, 6001)};
    for (int edited = 0; edited < 2; ++edited) {
        SCOPED_TRACE(edited);
        auto dialog = Open(drives, edited);
        EXPECT_EQ(dialog->windowTitle().toStdString(), Text("IDD431_Title"));
        EXPECT_TRUE(Confirm(*dialog));
        EXPECT_EQ(dialog->Info(), drives[size_t(edited)]);
    }
    auto serial = Open(drives, 0);
    // The drive's port 3 is selected as "COM3" from the fixture's port list {2, 3}.
    EXPECT_EQ(List(*serial, CLinkControls::kSerialPortList)->currentText(), "COM3");
    EXPECT_EQ(List(*serial, CLinkControls::kParityList)->currentText().toStdString(),
              Text("IDD431_2002"));
    EXPECT_EQ(serial->ControlAs<QLineEdit>(CLinkControls::kFirstSlaveEdit)->text(), "17");
}

TEST_F(SetCommuTest, WritesTheChangedSettings) {
    SetSerialPorts({2, 3});
    auto dialog = Open({SerialDrive("pump", 3, 17)}, 0);
    List(*dialog, CLinkControls::kSerialPortList)->setCurrentText("COM2");
    List(*dialog, CLinkControls::kBaudRateList)->setCurrentText("115200");
    // Parity index 1 is saved as 'o', replacing the drive's 'e' (see the check below).
    List(*dialog, CLinkControls::kParityList)->setCurrentIndex(1);
    List(*dialog, CLinkControls::kDataBitsList)->setCurrentText("7");
    List(*dialog, CLinkControls::kStopBitsList)->setCurrentText("2");
    dialog->ControlAs<QLineEdit>(CLinkControls::kFirstSlaveEdit)->setText("247");
    ASSERT_TRUE(Confirm(*dialog));
    const tagConverterInfo& info = dialog->Info();
    // A serial link is saved as kind 0, although the drive started out that way too.
    EXPECT_EQ(info.nLinkType, 0);
    EXPECT_EQ(info.nSerialPort, 2);
    EXPECT_EQ(info.nBaudRate, 115200);
    EXPECT_EQ(info.cParity, 'o');
    EXPECT_EQ(info.nDataBits, 7);
    EXPECT_EQ(info.nStopBits, 2);
    EXPECT_EQ(info.nSerialAddress, 247);
    EXPECT_EQ(info.strKey, "pump");

    // Only the address and UDP port are set; the oscillo port follows as 6001, and the other
    // fields keep the serial drive's values.
    auto ethernet = Open({SerialDrive("pump", 3, 17)}, 0);
    List(*ethernet, CLinkControls::kLinkKindList)->setCurrentText("Enternet");
    ethernet->ControlAs<CIpAddressEdit>(CLinkControls::kFirstIpEdit)->setText("10.1.2.3");
    List(*ethernet, CLinkControls::kUdpPortList)->setCurrentText("6000");
    ASSERT_TRUE(Confirm(*ethernet));
    EXPECT_EQ(ethernet->Info().nLinkType, 1);
    EXPECT_EQ(ethernet->Info().nEthernetAddress, 0x0A010203);
    EXPECT_EQ(ethernet->Info().nEthernetPort1, 6000);
    EXPECT_EQ(ethernet->Info().nEthernetPort2, 6001);
    EXPECT_EQ(ethernet->Info().nSerialAddress, 17); // the serial address stays as it was
}

// Each row edits one project drive and sets its link kind and address. A non-null key is the text
// of the single expected message; null means OK is accepted with no message.
TEST_F(SetCommuTest, RefusesBadAddressesAndConflictsButNotTheDriveItself) {
    SetSerialPorts({3});
    const std::vector<tagConverterInfo> project{SerialDrive("pump", 3, 17),
                                                SerialDrive("mixer", 3, 18),
                                                EthernetDrive("fan", 0xC0A80114u, 6000, 6001),
                                                EthernetDrive("belt", 0xC0A80115u, 100, 101)};
    const struct {
        int edited;
        const char* kind;
        const char* address;
        const char* key;
    } cases[] = {
        {0, "COM", "18", "IDS_CDlgSetCommu_str2"},                // the other drive's slave
        {0, "COM", "0", "IDS_CMachine_str39"},                    // below the range
        {0, "COM", "248", "IDS_CMachine_str39"},                  // above it
        {0, "COM", "", "IDS_CMachine_str39"},                     // none
        {3, "Enternet", "192.168.1.20", "IDS_CDlgSetCommu_str2"}, // fan's station
        {3, "Enternet", "", "IDS_CMachine_str40"},
        {3, "Enternet", "192.168", "IDS_CMachine_str40"}, // incomplete
        {0, "COM", "17", nullptr},                        // unchanged: itself only
        {2, "Enternet", "192.168.1.20", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.address);
        m_messages.clear();
        auto dialog = Open(project, c.edited);
        List(*dialog, CLinkControls::kLinkKindList)->setCurrentText(c.kind);
        const bool ethernet = std::string(c.kind) == "Enternet";
        if (ethernet) {
            // UDP port 6000 matches the fan's pair, so the row using the fan's station collides on
            // both station and port.
            List(*dialog, CLinkControls::kUdpPortList)->setCurrentText("6000");
            dialog->ControlAs<QLineEdit>(CLinkControls::kFirstIpEdit)->setText(c.address);
        } else {
            dialog->ControlAs<QLineEdit>(CLinkControls::kFirstSlaveEdit)->setText(c.address);
        }
        // A refused dialog must not write anything back: Info stays equal to the original project
        // record.
        EXPECT_EQ(Confirm(*dialog), c.key == nullptr);
        if (c.key) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], Text(c.key));
            EXPECT_EQ(dialog->Info(), project[size_t(c.edited)]);
        } else {
            EXPECT_TRUE(m_messages.empty());
        }
    }
}

// Remembers the links machine objects ask for and opens none.
class CRefusingProvider : public IManagerProvider {
public:
    // Records each requested serial port and returns nullptr, so no link is opened.
    CCommuManage* GetSerialManager(tagSerialInfo info, void*) override {
        serialPorts.push_back(info.nPort);
        return nullptr;
    }
    // Records each requested port pair, again opening nothing.
    CCommuManage* GetEthernetUDPManager(uint16_t nPort, uint16_t nOscilloPort, void*) override {
        udpPorts.emplace_back(nPort, nOscilloPort);
        return nullptr;
    }
    void RemoveManager(CCommuManage*, void*) override {}
    void* GetMachine(void*) const override { return nullptr; }
    int32_t UserCount(CCommuManage*) override { return 0; }

    std::vector<int> serialPorts;
    std::vector<std::pair<uint16_t, uint16_t>> udpPorts;
};

// On OK the machine object takes the new link kind and address and asks the provider for a UDP
// manager on 6000/6001.
TEST_F(SetCommuTest, TheMachineObjectReconnectsWithTheConfirmedSettings) {
    CRefusingProvider provider;
    CMachine::SetManagerProvider(&provider);
    const tagConverterInfo drive = SerialDrive("pump", 3, 17);
    {
        // serialPorts is still empty after this construction and the refused dialog, as the check
        // further down shows.
        CMachine machine(drive, nullptr, tagMachineSetup{nullptr, nullptr, false});
        CDlgSetCommu dialog(&m_lan, {drive}, 0, &machine);
        dialog.show();
        List(dialog, CLinkControls::kLinkKindList)->setCurrentText("Enternet");
        dialog.ControlAs<QLineEdit>(CLinkControls::kFirstIpEdit)->setText("10.1.2.3");
        List(dialog, CLinkControls::kUdpPortList)->setCurrentText("6000");
        ASSERT_TRUE(Confirm(dialog));
        EXPECT_EQ(machine.LinkKind(), 1);
        EXPECT_EQ(machine.DeviceAddress(), 0x0A010203u);
        EXPECT_EQ(provider.udpPorts, (std::vector<std::pair<uint16_t, uint16_t>>{{6000, 6001}}));

        // A refused change leaves the machine object alone.
        CDlgSetCommu refused(&m_lan, {drive}, 0, &machine);
        refused.show();
        // Slave address 0 is below the range, as in the refusal table, so OK fails and the machine
        // keeps its Ethernet address.
        refused.ControlAs<QLineEdit>(CLinkControls::kFirstSlaveEdit)->setText("0");
        EXPECT_FALSE(Confirm(refused));
        EXPECT_TRUE(provider.serialPorts.empty());
        EXPECT_EQ(machine.DeviceAddress(), 0x0A010203u);
    }
}

// Switching the link kind swaps the serial and Ethernet controls and the first-address label, and
// switching back restores the serial label.
TEST_F(SetCommuTest, SwitchingTheLinkKindShowsItsControlsAndLabels) {
    auto dialog = Open({SerialDrive("pump", 3, 17)}, 0);
    auto label = [&] { return dialog->Link().FirstAddressLabel()->text().toStdString(); };
    EXPECT_TRUE(dialog->Control(CLinkControls::kBaudRateList)->isVisible());
    EXPECT_FALSE(dialog->Control(CLinkControls::kUdpPortList)->isVisible());
    EXPECT_TRUE(dialog->Control(CLinkControls::kFirstSlaveEdit)->isVisible());
    EXPECT_EQ(label(), Text("IDS_CMachine_str33"));

    List(*dialog, CLinkControls::kLinkKindList)->setCurrentText("Enternet");
    EXPECT_FALSE(dialog->Control(CLinkControls::kBaudRateList)->isVisible());
    EXPECT_TRUE(dialog->Control(CLinkControls::kUdpPortList)->isVisible());
    EXPECT_TRUE(dialog->Control(CLinkControls::kFirstIpEdit)->isVisible());
    EXPECT_FALSE(dialog->Control(CLinkControls::kFirstSlaveEdit)->isVisible());
    EXPECT_EQ(label(), Text("IDS_CMachine_str35"));

    List(*dialog, CLinkControls::kLinkKindList)->setCurrentText("COM");
    EXPECT_EQ(label(), Text("IDS_CMachine_str33"));
}

// The UDP and oscillo lists hold the same pairs in matching rows, here 100/101 and 6000/6001.
// Choosing a value on either side selects its partner on the other.
TEST_F(SetCommuTest, EthernetOffersOnlyThePortPairs) {
    auto dialog = Open({EthernetDrive("fan", 0xC0A80114u, 100, 101)}, 0);
    QComboBox* udp = List(*dialog, CLinkControls::kUdpPortList);
    QComboBox* oscillo = List(*dialog, CLinkControls::kOscilloPortList);
    ASSERT_EQ(udp->count(), 2);
    ASSERT_EQ(oscillo->count(), 2);
    const std::pair<QString, QString> pairs[] = {{"100", "101"}, {"6000", "6001"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(udp->itemText(i), pairs[i].first);
        EXPECT_EQ(oscillo->itemText(i), pairs[i].second);
    }
    udp->setCurrentText("6000");
    EXPECT_EQ(oscillo->currentText(), "6001");
    oscillo->setCurrentText("101");
    EXPECT_EQ(udp->currentText(), "100");
}

TEST_F(SetCommuTest, WithoutSerialPortsListsNoComAndRefusesASerialLink) {
    tagConverterInfo drive = SerialDrive("pump", 3, 17);
    drive.nSerialPort = -1; // a new drive has no port yet
    auto dialog = Open({drive}, 0);
    QComboBox* ports = List(*dialog, CLinkControls::kSerialPortList);
    // With no serial ports, the list holds only the no-COM text, and OK reports that same text as
    // its one message.
    ASSERT_EQ(ports->count(), 1);
    EXPECT_EQ(ports->itemText(0).toStdString(), Text("IDS_MENU_OPERATE_NOCOM"));
    EXPECT_FALSE(Confirm(*dialog));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], Text("IDS_MENU_OPERATE_NOCOM"));
}

// Port 5 is not among the listed ports {2, 9}, yet it still appears in numeric order, stays
// selected and is saved unchanged.
TEST_F(SetCommuTest, KeepsTheDrivesPortWhenItIsNotPluggedIn) {
    SetSerialPorts({2, 9});
    auto dialog = Open({SerialDrive("pump", 5, 17)}, 0);
    QComboBox* ports = List(*dialog, CLinkControls::kSerialPortList);
    QStringList shown;
    for (int i = 0; i < ports->count(); ++i)
        shown << ports->itemText(i);
    EXPECT_EQ(shown, QStringList({"COM2", "COM5", "COM9"}));
    EXPECT_EQ(ports->currentText(), "COM5");
    EXPECT_TRUE(Confirm(*dialog));
    EXPECT_EQ(dialog->Info().nSerialPort, 5);
}

// The progress view is driven from a worker thread while the dialog runs modally.
class SearchProgressViewTest : public LinkDialogFixture {};

TEST_F(SearchProgressViewTest, RunsUntilTheWorkerClosesIt) {
    CSearchProgressView view(&m_lan);
    std::thread worker([&] {
        // Position 20 of range 40 gives the 50 percent checked below. The last text set becomes
        // the window title.
        view.SetProgressRange(40);
        for (int pos = 0; pos <= 20; ++pos)
            view.SetProgressPos(pos);
        view.SetProgressText("half way");
        // The pause lets RunModal start before Close arrives, so Close has to end a running modal
        // loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        view.Close();
    });
    view.RunModal();
    worker.join();
    EXPECT_FALSE(view.Cancelled());
    EXPECT_EQ(view.Dialog()->Percent(), 50);
    EXPECT_EQ(view.Dialog()->windowTitle(), "half way");
}

TEST_F(SearchProgressViewTest, EndsAtTheRangeAndOnCancel) {
    {
        CSearchProgressView view(&m_lan);
        std::thread worker([&] {
            view.SetProgressRange(8);
            // Reaching the end of the range ends RunModal without any Close call.
            view.SetProgressPos(8);
        });
        view.RunModal();
        worker.join();
        EXPECT_FALSE(view.Cancelled());
    }
    {
        CSearchProgressView view(&m_lan);
        view.SetProgressRange(8);
        // Rejecting the dialog from a timer stands in for the user's cancel, so Cancelled must
        // then read true.
        QTimer::singleShot(20, view.Dialog(), [&] { view.Dialog()->reject(); });
        view.RunModal();
        EXPECT_TRUE(view.Cancelled());
    }
    {
        // A search over before the dialog runs does not leave it waiting.
        CSearchProgressView view(&m_lan);
        view.Close();
        view.RunModal();
        // The dialog must not be left visible once RunModal returns.
        EXPECT_FALSE(view.Dialog()->isVisible());
    }
}

} // namespace
