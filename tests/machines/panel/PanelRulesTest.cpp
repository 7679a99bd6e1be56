// The control panel's rules: the writes behind each button by model, the state and the
// main circuit's switches from the drive's readings, the link line, and the CSV lines.
#include "PanelRules.h"
#include "MachineDecoder.h"
#include "MachineDefine.h"
#include "ParameterCsv.h"

#include <gtest/gtest.h>

namespace {

using Writes = std::vector<tagPanelWrite>;

TEST(PanelRulesTest, EachModelSendsItsOwnCommandWrites) {
    struct tagCase {
        const char* model;
        enPanelCommand command;
        Writes writes;
    } const cases[] = {
        {"VX410", enPanelCommand::Run, {{0x1000, 1}}},
        {"VX410", enPanelCommand::Stop, {{0x1001, 1}}},
        {"VX410", enPanelCommand::CoastStop, {{0x1002, 1}}},
        {"VX410", enPanelCommand::Jog, {{0x1003, 1}}},
        {"VX410", enPanelCommand::JogEnd, {{0x1003, 0}}},
        {"VX410", enPanelCommand::FaultReset, {{0x1006, 1}}},
        // No jog on VX7100 nor on the var generator.
        {"VX7100", enPanelCommand::Jog, {}},
        {"VX7100", enPanelCommand::JogEnd, {}},
        {"VX7100", enPanelCommand::Run, {{0x1000, 1}}},
        {"eVARG", enPanelCommand::Jog, {}},
        // The var generator clears a latched trip before it starts.
        {"eVARG", enPanelCommand::Run, {{0x1006, 1}, {0x1000, 1}}},
        {"eVARG", enPanelCommand::Stop, {{0x1001, 1}}},
    };
    for (const tagCase& c : cases) {
        EXPECT_EQ(CPanelRules::Writes(c.model, c.command), c.writes)
            << c.model << " " << static_cast<int>(c.command);
        EXPECT_EQ(CPanelRules::Offers(c.model, c.command), !c.writes.empty()) << c.model;
    }
}

TEST(PanelRulesTest, StateAndSwitchesFollowTheStateWordOnlyWhileConnected) {
    struct tagCase {
        int32_t connect;
        uint16_t word;
        enPanelState state;
        std::array<int32_t, 3> switches; // QF, KM2, KM1: 0 none, 1 closed (red), 2 open
    } const cases[] = {
        {kMachineConnected, CMachineDecoder::kUnknown, enPanelState::Unknown, {0, 0, 0}},
        {kMachineLost, 0x0001, enPanelState::Unknown, {0, 0, 0}},
        {kMachineNeverConnected, 0x0004, enPanelState::Unknown, {0, 0, 0}},
        {kMachineConnected, 0x0004, enPanelState::Stopped, {1, 2, 2}},
        {kMachineConnected, 0x0005, enPanelState::Running, {1, 1, 1}},
        {kMachineConnected, 0x0009, enPanelState::Fault, {1, 2, 2}}, // fault wins over run
    };
    for (const tagCase& c : cases) {
        tagMachineReadings readings;
        readings.nConnectState = c.connect;
        readings.wStatusWord = c.word;
        EXPECT_EQ(CPanelRules::State(readings), c.state) << c.connect << " " << c.word;
        EXPECT_EQ(CPanelRules::Switches(readings), c.switches) << c.connect << " " << c.word;
    }
}

TEST(PanelRulesTest, LinkLineNamesPortAndLineOrAddress) {
    tagConverterInfo serial;
    serial.nLinkType = 3;
    serial.nSerialPort = 9;
    serial.nBaudRate = 19200;
    serial.nDataBits = 8;
    serial.cParity = 'E';
    serial.nStopBits = 1;
    EXPECT_EQ(CPanelRules::LinkText(serial), "COM-9  19200 8 E 1");
    tagConverterInfo ethernet;
    ethernet.nLinkType = 1;
    ethernet.nEthernetAddress = static_cast<int32_t>(0xC0A8010Au);
    EXPECT_EQ(CPanelRules::LinkText(ethernet), "192.168.1.10");
}

TEST(ParameterCsvTest, LinesAreInTheCodePageAndNeverCut) {
    EXPECT_EQ(CParameterCsv::Line("P00.03,Maximum frequency,50.00", false),
              "P00.03,Maximum frequency,50.00\r\n");
    // "运行" in code page 936.
    EXPECT_EQ(CParameterCsv::Line("\xE8\xBF\x90\xE8\xA1\x8C", true), "\xD4\xCB\xD0\xD0\r\n");
    // Longer than the 259 bytes a line once had: kept whole.
    const std::string longLine = "P01.02," + std::string(400, 'n') + ",1";
    EXPECT_EQ(CParameterCsv::Line(longLine, false), longLine + "\r\n");
}

} // namespace
