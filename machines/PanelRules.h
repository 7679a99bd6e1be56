#pragma once

#include "FileBaseDefine.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct tagMachineReadings;

// The commands of the control panel's buttons.
enum class enPanelCommand { Run, Stop, CoastStop, Jog, JogEnd, FaultReset };

// One register write of a command.
struct tagPanelWrite {
    uint32_t nRegister;
    uint16_t wValue;

    bool operator==(const tagPanelWrite&) const = default;
};

// What the drive is doing, as the panel shows it.
enum class enPanelState { Unknown, Stopped, Running, Fault };

// The rules of the drive control panel, free of Qt: the writes behind each button by
// model, the panel state and the switch states of the main circuit from the drive's
// readings, and the link description line.
class CPanelRules {
public:
    static constexpr uint32_t kRunRegister = 0x1000;
    static constexpr uint32_t kStopRegister = 0x1001;
    static constexpr uint32_t kCoastStopRegister = 0x1002;
    static constexpr uint32_t kJogRegister = 0x1003;
    static constexpr uint32_t kResetRegister = 0x1006;

    // The writes of a command in order; empty when the model has no such command
    // (jog on VX7100 and eVARG).
    static std::vector<tagPanelWrite> Writes(const std::string& model, enPanelCommand command);
    // Whether the model offers the command at all.
    static bool Offers(const std::string& model, enPanelCommand command);
    // Models that show the main circuit instead of state pictures.
    static bool ShowsDiagram(const std::string& model);
    // Models whose set-point is a frequency (the digital frequency setting P00.06).
    static bool HasFrequencySetPoint(const std::string& model);

    // From the state word: bit 3 fault, else bit 0 running.
    static enPanelState State(const tagMachineReadings& readings);
    // Switch states of QF, KM2 and KM1 (0 not shown, 1 red = closed, 2 green = open):
    // nothing shown off line or before the state word is read; QF closed and both
    // contactors open when stopped or tripped; all closed when running.
    static std::array<int32_t, 3> Switches(const tagMachineReadings& readings);

    // "COM-%d  %d %d %c %d" for a serial drive, "%d.%d.%d.%d" for an Ethernet one.
    static std::string LinkText(const tagConverterInfo& info);
};
