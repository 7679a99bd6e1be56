#pragma once

#include "MachineDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

// One power unit of a drive as the unit view shows it.
struct tagUnitRow {
    int nSection = 0; // 0 rectifier, 1 inverter, 2 auxiliary units
    int nUnit = 0;    // 0 to 11
    uint16_t wState = 0;
    uint16_t wVoltage = 0; // 0.1 V
    uint16_t wVersion = 0;
};

// The unit readings of the drive models built from several power units. The VX7100 reads
// them: presence word s (0 to 2) has bit u set when unit u of section s is fitted, and
// the unit's words follow each other from unit word 3 (12 s + u): state (bit 0 running,
// bit 1 fault), DC voltage in 0.1 V, software version.
class CUnitInfo {
public:
    static constexpr int kSections = 3;
    static constexpr int kUnitsPerSection = 12;

    // The models with a unit view.
    static bool HasUnits(const std::string& model);
    // The units the readings hold, by section and unit; none for other models.
    static std::vector<tagUnitRow> Rows(const std::string& model,
                                        const tagMachineReadings& readings);
    // The presence words the rows depend on.
    static std::vector<uint16_t> Presence(const tagMachineReadings& readings);
    // "V%d.%02d.%d": tens and units digits of each number in bit fields 9-11 and 7-8,
    // 5-6 and 2-4, and bits 0-1 for the last one.
    static std::string VersionText(uint16_t word);
    // "%.01f" of a value in tenths.
    static std::string TenthsText(uint16_t word);
};
