/*
 * Turns control-panel buttons into ordered register writes for each drive model, and derives the
 * panel state, the main-circuit switch pictures and the link description line from a drive's data.
 * Offers is defined through Writes, so a model offers a button exactly when its command yields at
 * least one write. State is the single source for Switches, so both always agree on what counts as
 * unknown, stopped, running or tripped.
 */
#include "PanelRules.h"

#include "MachineDecoder.h"
#include "MachineDefine.h"

#include <cstdio>

namespace {

constexpr uint16_t kRunningBit = 1u << 0;
constexpr uint16_t kFaultBit = 1u << 3;

constexpr int32_t kSwitchNone = 0;
constexpr int32_t kSwitchClosed = 1;
constexpr int32_t kSwitchOpen = 2;

bool IsVarGenerator(const std::string& model) {
    return model == "eVARG";
}

} // namespace

std::vector<tagPanelWrite> CPanelRules::Writes(const std::string& model, enPanelCommand command) {
    // VX7100 and the var generator get empty writes for Jog and JogEnd, which Offers then reports
    // as not offered.
    const bool noJog = model == "VX7100" || IsVarGenerator(model);
    switch (command) {
    case enPanelCommand::Run:
        // A var generator clears a latched trip before it closes its contactors again.
        if (IsVarGenerator(model))
            return {{kResetRegister, 1}, {kRunRegister, 1}};
        return {{kRunRegister, 1}};
    case enPanelCommand::Stop:
        return {{kStopRegister, 1}};
    case enPanelCommand::CoastStop:
        return {{kCoastStopRegister, 1}};
    case enPanelCommand::Jog:
        return noJog ? std::vector<tagPanelWrite>{} : std::vector<tagPanelWrite>{{kJogRegister, 1}};
    case enPanelCommand::JogEnd:
        return noJog ? std::vector<tagPanelWrite>{} : std::vector<tagPanelWrite>{{kJogRegister, 0}};
    case enPanelCommand::FaultReset:
        return {{kResetRegister, 1}};
    }
    // Reached only for a value outside the listed enumerators; the empty result makes Offers false
    // for it.
    return {};
}

bool CPanelRules::Offers(const std::string& model, enPanelCommand command) {
    return !Writes(model, command).empty();
}

bool CPanelRules::ShowsDiagram(const std::string& model) {
    return IsVarGenerator(model);
}

bool CPanelRules::HasFrequencySetPoint(const std::string& model) {
    return !IsVarGenerator(model);
}

enPanelState CPanelRules::State(const tagMachineReadings& readings) {
    // Not connected, or the status word still holding the decoder's unknown marker, gives Unknown
    // before any bit is tested, so the marker is never read as fault or running.
    if (readings.nConnectState != kMachineConnected ||
        readings.wStatusWord == CMachineDecoder::kUnknown)
        return enPanelState::Unknown;
    // Fault is tested before running: a word of 0x0009 (bits 0 and 3) gives Fault.
    if (readings.wStatusWord & kFaultBit)
        return enPanelState::Fault;
    return (readings.wStatusWord & kRunningBit) ? enPanelState::Running : enPanelState::Stopped;
}

std::array<int32_t, 3> CPanelRules::Switches(const tagMachineReadings& readings) {
    switch (State(readings)) {
    case enPanelState::Unknown:
        return {kSwitchNone, kSwitchNone, kSwitchNone};
    case enPanelState::Running:
        return {kSwitchClosed, kSwitchClosed, kSwitchClosed};
    // Covers both Stopped and Fault: QF closed, KM2 and KM1 open.
    default:
        return {kSwitchClosed, kSwitchOpen, kSwitchOpen};
    }
}

std::string CPanelRules::LinkText(const tagConverterInfo& info) {
    // snprintf cuts longer output to 63 characters plus the terminator.
    char text[64];
    // Link type 1 prints the address as four octets; any other value prints the serial settings.
    if (info.nLinkType == 1) {
        const auto a = static_cast<uint32_t>(info.nEthernetAddress);
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                      a & 0xFF);
    } else {
        std::snprintf(text, sizeof text, "COM-%d  %d %d %c %d", info.nSerialPort, info.nBaudRate,
                      info.nDataBits, info.cParity, info.nStopBits);
    }
    return text;
}
