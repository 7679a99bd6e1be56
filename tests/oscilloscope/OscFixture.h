#pragma once

// A small Ethernet signal table of one drive and blocks built for it.

#include "CommuDefine.h"
#include "DatabaseTypes.h"
#include "OscData.h"
#include "OscIntake.h"

#include <cstdint>
#include <initializer_list>

// Rows: 0 an unsigned word (scale 100), 1 a signed word (scale -1, type 6 rated by
// P02.03), 2 and 3 bits 0 and 3 of the status word at 0x5013, 4 a type 1 word.
inline tagSignalTable MakeSignalTable() {
    tagSignalTable table;
    auto row = [&](int32_t number, int32_t addr, const char* name, int16_t scale, uint16_t bit,
                   int32_t max, int32_t min, int32_t flag, int32_t cfg, int32_t type) {
        tagSignalEntry e;
        e.nNumber = number;
        e.nValueA = addr;
        e.name = name;
        e.wValueB = static_cast<uint16_t>(scale);
        e.wValueC = bit;
        e.nValueD = max;
        e.nValueE = min;
        e.nFlag = flag;
        e.nValueF = cfg;
        e.nType = type;
        e.nValueG = 10;
        table.entries.push_back(e);
        return &table.entries.back();
    };
    row(1, 0x5000, "Output frequency", 100, 0, 5000, 0, 0, 0x3400, 0);
    row(2, 0x5001, "Phase U current", -1, 0, 8192, -8192, 0, 0x3401, 6)->terms = {{0x20003}};
    row(3, 0x5013, "Status bit 0", 1, 0, 1, 0, 1, 0x3402, 0);
    row(4, 0x5013, "Status bit 3", 1, 3, 1, 0, 1, 0x3403, 0);
    tagSignalEntry* bus = row(5, 0x5002, "DC bus voltage", 1, 0, 4096, 0, 0, 0x3404, 1);
    bus->fFactor = 1000.0f;
    bus->nValueG = 10;
    return table;
}

inline tagOscDrive MakeDrive(int position, int32_t linkKind = kOscLinkEthernet) {
    tagOscDrive drive;
    drive.nPosition = position;
    drive.model = "VX410";
    drive.nLinkKind = linkKind;
    return drive;
}

// A block of one channel (1-based on the wire) whose samples are first, first + step, …
inline tagEthernetOscilloBody MakeBlock(int wireChannel, int tag, int first, int step = 0) {
    tagEthernetOscilloBody block{};
    block.wChannel = static_cast<uint16_t>(wireChannel);
    block.wTag = static_cast<uint16_t>(tag);
    for (int j = 0; j < kOscBlockSamples; ++j)
        block.wSample[j] = static_cast<uint16_t>(first + step * j);
    return block;
}
