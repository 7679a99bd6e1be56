/*
 * Drives the add-drive dialog by typing names, link kinds and address ranges, then checks which
 * message key it shows, which drives it returns and how it calls its search. Each test opens a new
 * dialog through Open. Open hands the dialog the project's drives, the starting number 5 and a
 * search lambda. The lambda logs every call in m_searches and answers with m_found and
 * m_searchResult, read at call time. When a range is entered the dialog searches and shows the
 * found rows in the fixture's list. AnswerFoundList decides which rows come back, so it is set
 * before Submit.
 */
#include "NewMachineDlg.h"
#include "DriveModelText.h"
#include "FindMachineDlg.h"
#include "LinkControls.h"
#include "LinkDialogFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

constexpr uint32_t kNet = 0xC0A80100u; // 192.168.1.0

// One logged search call: the link it was given, the first address and how many addresses it
// covers from there.
struct tagSearchCall {
    tagSearchLink link;
    uint32_t first;
    uint32_t count;
};

class NewMachineDlgTest : public LinkDialogFixture {
protected:
    void SetUp() override {
        LinkDialogFixture::SetUp();
        // Every serial drive, search and found row in these tests lands on port 3, the port set
        // here.
        SetSerialPorts({3});
    }

    // The dialog with a fake search that records its calls and gives m_found.
    std::unique_ptr<CNewMachineDlg> Open(const std::vector<tagConverterInfo>& project = {}) {
        // Reads m_found and m_searchResult when it is called, not when the dialog opens, so a test
        // may set them any time before its Submit. The returned value is what the dialog gets as
        // the search result.
        auto search = [this](const tagSearchLink& link, uint32_t first, uint32_t count,
                             std::vector<tagFoundMachine>& found) {
            m_searches.push_back({link, first, count});
            found = m_found;
            return m_searchResult;
        };
        // 5 is the first drive number: the default name ends in -5, further found drives take 6
        // and 7, and LastNumber reports the last one used.
        auto dialog = std::make_unique<CNewMachineDlg>(&m_lan, project, 5, search);
        dialog->show();
        return dialog;
    }

    // Serial results pass 0 as the IP and give a slave; Ethernet results keep slave 0.
    static tagFoundMachine Found(const std::string& model, uint32_t ip, int slave = 0) {
        tagFoundMachine found;
        found.strModel = model;
        found.nIpAddress = ip;
        found.nSerialAddress = slave;
        return found;
    }

    std::vector<tagSearchCall> m_searches;
    std::vector<tagFoundMachine> m_found;
    // -1 and 0 each make the dialog report a failed search, each with its own message key; a
    // positive count lets the found list show.
    int m_searchResult = 0;
};

// Each case must be refused with exactly one message, and the list follows the order in which the
// checks run. A blank name wins over a bad address; then come the name's characters and the
// address range. Next are first above last, IP ends that differ above their last octet, and last
// of all clashes with the project's drives.
TEST_F(NewMachineDlgTest, RefusesInTheOrderOfTheChecks) {
    const std::vector<tagConverterInfo> project{SerialDrive("pump", 3, 17),
                                                EthernetDrive("fan", kNet + 20, 6000, 6001)};
    // last stays null for a single address. The cases show that 0, 248 and an empty first slave
    // address are refused, and so is 248 as the last.
    const struct {
        const char* name;
        const char* kind;
        const char* first;
        const char* last;
        const char* key;
    } cases[] = {
        {"   ", "COM", "1", nullptr, "IDS_CMachine_str38"},
        {"   ", "COM", "0", nullptr, "IDS_CMachine_str38"}, // the name comes first
        {"a/b", "COM", "1", nullptr, "IDS_CNewProjectDlg_str5"},
        {"x:y", "Enternet", "", nullptr, "IDS_CNewProjectDlg_str5"},
        {"..", "COM", "1", nullptr, "IDS_CNewProjectDlg_str5"},
        {"d", "COM", "0", nullptr, "IDS_CMachine_str39"},
        {"d", "COM", "248", nullptr, "IDS_CMachine_str39"},
        {"d", "COM", "", nullptr, "IDS_CMachine_str39"},
        {"d", "COM", "1", "248", "IDS_CMachine_str39"},
        {"d", "COM", "10", "5", "IDS_CMachine_str44"},
        {"d", "Enternet", "", nullptr, "IDS_CMachine_str40"},
        {"d", "Enternet", "", "192.168.1.9", "IDS_CMachine_str40"},
        {"d", "Enternet", "192.168.1.10", "192.168.2.10", "IDS_CMachine_str43"},
        {"d", "Enternet", "192.168.1.10", "10.168.1.10", "IDS_CMachine_str43"},
        {"d", "Enternet", "192.168.1.20", "192.168.1.10", "IDS_CMachine_str44"},
        {"pump", "COM", "9", nullptr, "IDS_CMachine_str42"},              // the same name
        {"d", "COM", "18", nullptr, "IDS_CMachine_str42"},                // COM3, other baud rate
        {"d", "Enternet", "192.168.1.20", nullptr, "IDS_CMachine_str42"}, // fan's station
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.kind + " " + c.first + " " +
                     (c.last ? c.last : "-"));
        m_messages.clear();
        auto dialog = Open(project);
        // A fresh dialog per case, so no entry carries over to the next one.
        EXPECT_FALSE(Submit(*dialog, c.name, c.kind, c.first, c.last));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], Text(c.key));
        EXPECT_TRUE(dialog->Drives().empty());
    }
    // No refused case reached the search, so every check runs before any search starts.
    EXPECT_TRUE(m_searches.empty());
}

TEST_F(NewMachineDlgTest, AddsOneDriveWithTheEnteredSettings) {
    auto dialog = Open({SerialDrive("pump", 3, 17)});
    EXPECT_EQ(dialog->windowTitle().toStdString(), Text("IDS_MENU_OPERATE_ADD"));
    // Equal line settings on one port, another slave address: the bus is shared.
    dialog->ControlAs<QComboBox>(CLinkControls::kBaudRateList)->setCurrentText("19200");
    dialog->ControlAs<QComboBox>(CLinkControls::kParityList)->setCurrentIndex(2);
    ASSERT_TRUE(Submit(*dialog, "  Line 1  ", "COM", "18"));
    ASSERT_EQ(dialog->Drives().size(), 1u);
    // The whole record is compared, so the baud rate and parity set above must match those
    // SerialDrive gives. Only the version is set apart: V2.30, from the default VX410 model.
    tagConverterInfo expected = SerialDrive("Line 1", 3, 18);
    expected.strSecondName = "V2.30";
    EXPECT_EQ(dialog->Drives()[0], expected);
    // A single added drive keeps the starting number.
    EXPECT_EQ(dialog->LastNumber(), 5);
    EXPECT_TRUE(m_messages.empty());
}

// Model entries carry the model id as data and may show a translated label as text. The default
// name is label, version and number joined by dashes.
TEST_F(NewMachineDlgTest, NamesTheDriveAfterModelVersionAndNumber) {
    auto dialog = Open();
    auto* models = dialog->ControlAs<QComboBox>(CNewMachineDlg::kModelList);
    auto* versions = dialog->ControlAs<QComboBox>(CNewMachineDlg::kVersionList);
    auto* name = dialog->ControlAs<QLineEdit>(CNewMachineDlg::kNameEdit);
    ASSERT_EQ(models->count(), int(OfferedDriveModels().size()));
    for (int i = 0; i < models->count(); ++i)
        EXPECT_EQ(models->itemData(i).toString().toStdString(), OfferedDriveModels()[size_t(i)]);
    // Entry 1 shows its id as text, while the rectifier shows the text of its label key.
    EXPECT_EQ(models->itemText(1), "RTA150A");
    EXPECT_EQ(models->itemText(models->findData("VX620RECTIFIER")).toStdString(),
              Text("IDS_RECTIFIER_VX620"));
    EXPECT_EQ(name->text(), "VX410-V2.30-5");

    // A typed name is still replaced when the model changes, as the next checks show.
    name->setText("my own");
    models->setCurrentIndex(models->findData("RTA150A"));
    // RTA150A offers a single version, and that version goes into the new name.
    EXPECT_EQ(versions->count(), 1);
    EXPECT_EQ(versions->currentText(), "V2.10");
    EXPECT_EQ(name->text(), "RTA150A-V2.10-5");

    models->setCurrentIndex(models->findData("VX620RECTIFIER"));
    EXPECT_EQ(name->text().toStdString(), Text("IDS_RECTIFIER_VX620") + "-V2.00-5");
    // The label-based name is accepted, while the drive stores the model id rather than the label.
    ASSERT_TRUE(Submit(*dialog, name->text().toUtf8().constData(), "COM", "1"));
    EXPECT_EQ(dialog->Drives()[0].strMachineType, "VX620RECTIFIER");
    EXPECT_EQ(dialog->Drives()[0].strSecondName, "V2.00");
}

// The address labels follow the link kind, and the last-slave edit is enabled only once the range
// radio is checked. On Ethernet the last-IP edit shows and the last-slave edit hides.
TEST_F(NewMachineDlgTest, RelabelsTheAddressesAndOpensTheRangeOnlyWhenAsked) {
    auto dialog = Open();
    const CLinkControls& link = dialog->Link();
    auto* last = dialog->Control(CLinkControls::kLastSlaveEdit);
    EXPECT_EQ(link.FirstAddressLabel()->text().toStdString(), Text("IDS_CMachine_str33"));
    EXPECT_EQ(link.LastAddressLabel()->text().toStdString(), Text("IDS_CMachine_str34"));
    EXPECT_FALSE(last->isEnabled());
    dialog->ControlAs<QRadioButton>(CNewMachineDlg::kAddRangeRadio)->setChecked(true);
    EXPECT_TRUE(last->isEnabled());
    dialog->ControlAs<QComboBox>(CLinkControls::kLinkKindList)->setCurrentText("Enternet");
    EXPECT_EQ(link.FirstAddressLabel()->text().toStdString(), Text("IDS_CMachine_str35"));
    EXPECT_EQ(link.LastAddressLabel()->text().toStdString(), Text("IDS_CMachine_str36"));
    EXPECT_TRUE(dialog->Control(CLinkControls::kLastIpEdit)->isVisible());
    EXPECT_FALSE(last->isVisible());
}

// Both failing results show one message each. The search was called once with serial link 0, port
// 3, the default 9600 baud and slaves 3 to 6, so count is 6 - 3 + 1 = 4.
TEST_F(NewMachineDlgTest, ASearchThatFindsNothingSaysWhy) {
    const std::pair<int, const char*> results[] = {{-1, "IDS_CMachine_str45"},
                                                   {0, "IDS_CMachine_str46"}};
    for (const auto& [result, key] : results) {
        SCOPED_TRACE(key);
        m_messages.clear();
        m_searches.clear();
        m_searchResult = result;
        auto dialog = Open();
        EXPECT_FALSE(Submit(*dialog, "d", "COM", "3", "6"));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], Text(key));
        ASSERT_EQ(m_searches.size(), 1u);
        EXPECT_EQ(m_searches[0].link.nLinkKind, 0);
        EXPECT_EQ(m_searches[0].link.serial.nPort, 3);
        EXPECT_EQ(m_searches[0].link.serial.nBaudRate, 9600);
        EXPECT_EQ(m_searches[0].first, 3u);
        EXPECT_EQ(m_searches[0].count, 4u);
    }
}

TEST_F(NewMachineDlgTest, AddsTheChosenFoundDrivesWithTheirNames) {
    // .14 answers on fan's station and ports: it is left out and reported once.
    const std::vector<tagConverterInfo> project{EthernetDrive("fan", kNet + 14, 6000, 6001)};
    m_found = {Found("VX620RECTIFIER", kNet + 11), Found("", kNet + 12), Found("VX410", kNet + 14),
               Found("RTA150A", kNet + 13), Found("eVARG", kNet + 15)};
    m_searchResult = int(m_found.size());
    auto dialog = Open(project);
    // Going by the results, row 3 (RTA150A at .13) is left out. The .14 row clashes with fan and
    // is refused with one message. The rows stay in search order, .14 before .13. So three of the
    // five become drives, numbered 5, 6 and 7.
    AnswerFoundList({3}, true);
    ASSERT_TRUE(Submit(*dialog, "d", "Enternet", "192.168.1.10", "192.168.1.19"));

    ASSERT_EQ(m_searches.size(), 1u);
    EXPECT_EQ(m_searches[0].link.nLinkKind, 1);
    EXPECT_EQ(m_searches[0].link.nPort, 6000);
    EXPECT_EQ(m_searches[0].link.nOscilloPort, 6001);
    // The range .10 to .19 becomes first kNet + 10 and count 19 - 10 + 1 = 10, with ports 6000 and
    // 6001.
    EXPECT_EQ(m_searches[0].first, kNet + 10);
    EXPECT_EQ(m_searches[0].count, 10u);

    EXPECT_EQ(m_listTitle, Text("IDD422_Title"));
    const std::string ethernet = Text("IDS_CFindMachineDlg_str4");
    const std::vector<std::vector<std::string>> rows{
        {ethernet, "192.168.1.11", Text("IDS_RECTIFIER_VX620")},
        {ethernet, "192.168.1.12", Text("IDS_CMachine_str47")},
        {ethernet, "192.168.1.14", "VX410"},
        {ethernet, "192.168.1.13", "RTA150A"},
        {ethernet, "192.168.1.15", "eVARG"}};
    EXPECT_EQ(m_rows, rows);

    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], Text("IDS_CMachine_str42"));
    const auto& drives = dialog->Drives();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].strKey, Text("IDS_RECTIFIER_VX620") + "-V2.00-5");
    EXPECT_EQ(drives[0].strMachineType, "VX620RECTIFIER");
    EXPECT_EQ(drives[0].nEthernetAddress, int32_t(kNet + 11));
    // Unknown: named so, added as the model chosen in the dialog.
    EXPECT_EQ(drives[1].strKey, Text("IDS_CMachine_str47") + "-V1.00-6");
    EXPECT_EQ(drives[1].strMachineType, "VX410");
    EXPECT_EQ(drives[1].nEthernetAddress, int32_t(kNet + 12));
    // A model the machine list does not hold keeps the version of an unknown one.
    EXPECT_EQ(drives[2].strKey, "eVARG-V1.00-7");
    EXPECT_EQ(drives[2].nEthernetAddress, int32_t(kNet + 15));
    for (const auto& drive : drives) {
        EXPECT_EQ(drive.nLinkType, 1);
        EXPECT_EQ(drive.nEthernetPort1, 6000);
        EXPECT_EQ(drive.nEthernetPort2, 6001);
    }
    // LastNumber follows the three added drives: 5, 6, 7.
    EXPECT_EQ(dialog->LastNumber(), 7);
}

// Serial rows show port and slave as COM3--slave, and each found drive keeps its own slave address
// and takes numbers 5 and 6.
TEST_F(NewMachineDlgTest, SerialFoundDrivesShowPortAndSlave) {
    m_found = {Found("VX410", 0, 4), Found("VX410", 0, 6)};
    m_searchResult = 2;
    auto dialog = Open();
    AnswerFoundList({}, true);
    ASSERT_TRUE(Submit(*dialog, "d", "COM", "1", "10"));
    const std::string serial = Text("IDS_CFindMachineDlg_str5");
    EXPECT_EQ(m_rows, (std::vector<std::vector<std::string>>{{serial, "COM3--4", "VX410"},
                                                             {serial, "COM3--6", "VX410"}}));
    ASSERT_EQ(dialog->Drives().size(), 2u);
    EXPECT_EQ(dialog->Drives()[0].strKey, "VX410-V2.30-5");
    EXPECT_EQ(dialog->Drives()[0].nSerialAddress, 4);
    EXPECT_EQ(dialog->Drives()[1].strKey, "VX410-V2.30-6");
    EXPECT_EQ(dialog->Drives()[1].nSerialAddress, 6);
    EXPECT_EQ(dialog->Drives()[1].nSerialPort, 3);
}

// The second identical row is refused with one clash message, so one drive is added and the number
// stays at 5.
TEST_F(NewMachineDlgTest, ADriveListedTwiceIsAddedOnce) {
    m_found = {Found("VX410", 0, 4), Found("VX410", 0, 4)};
    m_searchResult = 2;
    auto dialog = Open();
    AnswerFoundList({}, true);
    ASSERT_TRUE(Submit(*dialog, "d", "COM", "1", "10"));
    ASSERT_EQ(dialog->Drives().size(), 1u);
    EXPECT_EQ(dialog->LastNumber(), 5);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], Text("IDS_CMachine_str42"));
}

// Cancelling the list, or accepting it with every row left out, adds nothing, shows no message and
// leaves the dialog open.
TEST_F(NewMachineDlgTest, NothingChosenKeepsTheDialogOpen) {
    m_found = {Found("VX410", 0, 4), Found("VX410", 0, 6)};
    m_searchResult = 2;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        auto dialog = Open();
        AnswerFoundList(ok ? std::vector<int>{0, 1} : std::vector<int>{}, ok);
        EXPECT_FALSE(Submit(*dialog, "d", "COM", "1", "10"));
        EXPECT_TRUE(dialog->Drives().empty());
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(m_messages.empty());
}

} // namespace
