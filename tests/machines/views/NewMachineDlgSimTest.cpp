// The new-drive dialog's range search end to end: the program's search behind its
// progress dialog, the process-wide manager registry, and the drive simulator on a
// pseudo-terminal.
#include "LinkDialogFixture.h"
#include "MachineSearch.h"
#include "SimProcess.h"

namespace {

constexpr int kSimPort = 200; // beyond the numbers the device rule gives

class NewMachineDlgSimTest : public LinkDialogFixture {
protected:
    void SetUp() override {
        LinkDialogFixture::SetUp();
        m_pty = "/tmp/" + CSimProcess::Unique("zor-views-") + ".pty";
    }
    void TearDown() override {
        m_sim.Stop();
        LinkDialogFixture::TearDown();
    }

    CSimProcess m_sim;
    std::string m_pty;
};

TEST_F(NewMachineDlgSimTest, ARangeSearchAddsTheDrivesOnTheLine) {
    // Drive 5 refuses its identification registers: it is found with an unknown model.
    ASSERT_TRUE(m_sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--serial", m_pty, "--drive",
                             "2:VX410", "--drive", "5:RTA150A", "--no-identity", "5"}))
        << m_sim.Output();
    SetSerialPorts({}, {{kSimPort, m_pty}});
    CNewMachineDlg dialog(&m_lan, {SerialDrive("pump", kSimPort, 9)}, 5, MakeMachineSearch(&m_lan));
    dialog.show();
    ASSERT_EQ(dialog.ControlAs<QComboBox>(CLinkControls::kSerialPortList)->currentText(),
              QString("COM%1").arg(kSimPort));
    // The project's drive sets the line: equal settings share it.
    dialog.ControlAs<QComboBox>(CLinkControls::kBaudRateList)->setCurrentText("19200");
    dialog.ControlAs<QComboBox>(CLinkControls::kParityList)->setCurrentIndex(2);
    AnswerFoundList({}, true);
    ASSERT_TRUE(Submit(dialog, "d", "COM", "2", "5"));

    const std::string serial = Text("IDS_CFindMachineDlg_str5");
    EXPECT_EQ(m_rows, (std::vector<std::vector<std::string>>{
                          {serial, "COM200--2", "VX410"},
                          {serial, "COM200--5", Text("IDS_CMachine_str47")}}));
    ASSERT_EQ(dialog.Drives().size(), 2u);
    tagConverterInfo first = SerialDrive("VX410-V2.30-5", kSimPort, 2);
    first.strSecondName = "V2.30";
    EXPECT_EQ(dialog.Drives()[0], first);
    EXPECT_EQ(dialog.Drives()[1].strKey, Text("IDS_CMachine_str47") + "-V1.00-6");
    EXPECT_EQ(dialog.Drives()[1].nSerialAddress, 5);
    EXPECT_TRUE(m_messages.empty());
}

} // namespace
