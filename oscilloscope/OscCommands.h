#pragma once

// What the oscilloscope writes to and reads from a drive: the command registers of its
// model family, the configuration block that tells a streaming drive which signal goes
// to which channel, and the registers polled on serial links.

#include <cstdint>
#include <string>
#include <vector>

class COscData;
struct tagSignalTable;

// Command registers of a streaming drive; each command is a write of one word.
struct tagOscCommandSet {
    uint16_t wFirst;
    uint16_t wSecond;
    uint16_t wConfigure;
    uint16_t wStop;
    uint16_t wDeviceDriven;
    uint16_t wStarted;
};

inline constexpr uint16_t kOscCommandValue = 1;
// The request for a drive's own channel setup: RTA180 drives take one word at 0x3214,
// all others first 0x3202 and then 0x2004.
inline constexpr uint16_t kOscOwnSetupRta180 = 0x3214;
inline constexpr uint16_t kOscOwnSetupFirst = 0x3202;
inline constexpr uint16_t kOscOwnSetup = 0x2004;

// VX7100 and eVARG have registers of their own; every other model shares one set.
tagOscCommandSet OscCommandsFor(const std::string& model);

// Registers the machine object reads cyclically (every 1000 ms) once the exchange with
// a drive of this model is done: 2900 for VX7100, 0 and 200 for the rectifier and DC/DC
// models, none for others.
std::vector<uint32_t> OscCyclicReads(const std::string& model);

// The configuration block of one drive: one word per row of its signal table from the
// first row's configuration address on (at most 128), holding the 1-based channel
// number of the channel that shows the row's signal, 0 for none.
struct tagOscConfigBlock {
    uint32_t nAddress = 0;
    std::vector<uint16_t> words;
};
inline constexpr size_t kOscConfigBlockWords = 128;
// Empty words when the table has no rows. A channel whose configuration address lies
// outside the block is left out rather than written elsewhere.
tagOscConfigBlock OscConfigBlock(const COscData& data, int driveNumber,
                                 const tagSignalTable& table);

// The signal registers of the drive's channels in use, each once, in channel order
// (what its polling on a serial link reads).
std::vector<uint32_t> OscPollRegisters(const COscData& data, int driveNumber);
