/*
 * Reads power-unit data out of a drive's readings. Presence words flag the fitted units of each
 * section, each unit has three words in unitWords, and the version and tenths words are formatted
 * as text. Rows are only built for the VX7100.
 */
#include "UnitInfo.h"

#include <cstdio>

bool CUnitInfo::HasUnits(const std::string& model) {
    return model == "VX7100" || model == "VX620" || model == "VX620RECTIFIER" || model == "eVARG";
}

std::vector<uint16_t> CUnitInfo::Presence(const tagMachineReadings& readings) {
    // Only the first kSections presence words are returned.
    return {readings.presence.begin(), readings.presence.begin() + kSections};
}

std::vector<tagUnitRow> CUnitInfo::Rows(const std::string& model,
                                        const tagMachineReadings& readings) {
    std::vector<tagUnitRow> rows;
    if (model != "VX7100")
        return rows;
    const auto word = [&readings](size_t index) -> uint16_t {
        // A word missing from the readings reads as 0xFFFF.
        return index < readings.unitWords.size() ? readings.unitWords[index] : 0xFFFF;
    };
    for (int s = 0; s < kSections; ++s)
        for (int u = 0; u < kUnitsPerSection; ++u) {
            // Bit u of section s's presence word marks unit u as fitted.
            if ((readings.presence[static_cast<size_t>(s)] & (1u << u)) == 0)
                continue;
            // Each unit has three consecutive words; for example s = 1, u = 2 starts at 3 ×
            // (kUnitsPerSection + 2).
            const size_t first = 3 * static_cast<size_t>(kUnitsPerSection * s + u);
            rows.push_back({s, u, word(first), word(first + 1), word(first + 2)});
        }
    return rows;
}

std::string CUnitInfo::VersionText(uint16_t w) {
    // The word is read as bit fields. For example w = 717 gives 11 from bits 9-11 and 7-8, 23 from
    // bits 5-6 and 2-4, and 1 from bits 0-1, so the text is "V11.23.1".
    const int first = 10 * ((w >> 9) & 7) + ((w >> 7) & 3);
    const int second = 10 * ((w >> 5) & 3) + ((w >> 2) & 7);
    char text[32];
    std::snprintf(text, sizeof text, "V%d.%02d.%d", first, second, w & 3);
    return text;
}

std::string CUnitInfo::TenthsText(uint16_t word) {
    char text[32];
    // For example 123 becomes "12.3".
    std::snprintf(text, sizeof text, "%.01f", word / 10.0);
    return text;
}
