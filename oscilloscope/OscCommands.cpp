/*
 * Chooses command and cyclic-read registers by model name, and builds, from the channels of
 * COscData, one drive's configuration block and its list of polled registers.
 */
#include "OscCommands.h"

#include "DatabaseTypes.h"
#include "OscData.h"

#include <algorithm>

tagOscCommandSet OscCommandsFor(const std::string& model) {
    // Model names are compared exactly, so any other spelling gets the shared set.
    if (model == "VX7100" || model == "eVARG")
        return {0x3202, 0x3203, 0x3200, 0x3201, 0x2004, 0x4100};
    return {0x3200, 0x3201, 0x3212, 0x3213, 0x3214, 0x3220};
}

std::vector<uint32_t> OscCyclicReads(const std::string& model) {
    if (model == "VX7100")
        return {2900};
    if (model == "VX620RECTIFIER" || model == "VX4100RECTIFIER" || model == "RTA150A" ||
        model == "VX620DCDC")
        return {0, 200};
    return {};
}

tagOscConfigBlock OscConfigBlock(const COscData& data, int driveNumber,
                                 const tagSignalTable& table) {
    tagOscConfigBlock block;
    if (table.entries.empty())
        return block;
    const int32_t first = table.entries.front().nValueF;
    const int32_t last = table.entries.back().nValueF;
    // Example: rows with configuration addresses 100 to 105 give 6 words at address 100, and a
    // channel at 103 writes its number into word 3. The span is at least 1 even when the last
    // row's address lies below the first, and at most kOscConfigBlockWords.
    const int64_t span = std::clamp<int64_t>(int64_t(last) - first + 1, 1, kOscConfigBlockWords);
    block.nAddress = static_cast<uint32_t>(first);
    block.words.assign(static_cast<size_t>(span), 0);
    for (int i = 0; i < kOscChannels; ++i) {
        const tagOscChannel& c = data.Channel(i);
        const int64_t index = int64_t(c.nCfgAddr) - first;
        if (c.bUsed && c.nDrive == driveNumber && index >= 0 && index < span)
            block.words[static_cast<size_t>(index)] = static_cast<uint16_t>(i + 1);
    }
    return block;
}

std::vector<uint32_t> OscPollRegisters(const COscData& data, int driveNumber) {
    std::vector<uint32_t> registers;
    for (int i = 0; i < kOscChannels; ++i) {
        const tagOscChannel& c = data.Channel(i);
        const uint32_t reg = static_cast<uint32_t>(c.nAddr);
        // A register shared by several channels is polled once, at the place of the first.
        if (c.bUsed && c.nDrive == driveNumber &&
            std::find(registers.begin(), registers.end(), reg) == registers.end())
            registers.push_back(reg);
    }
    return registers;
}
