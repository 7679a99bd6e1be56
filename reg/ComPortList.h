#pragma once

#include <string>
#include <vector>

// One serial port of the computer as the link settings show it.
struct tagComPortInfo {
    int nPort;                  // the number of "COM%d"
    std::string strName;        // "COM%d"
    std::string strDevice;      // the device it opens
    std::string strDescription; // e.g. the USB adapter's product name; may be empty
};

// Empties names, then lists every serial port present as "COM%d", in port order: the
// ports the SerialPorts section of setting.ini maps to an existing device, and the
// enumerated devices that the numbering rule names. True when at least one was found.
bool GetPCAllComName(std::vector<std::string>& names);

// The same list with each port's device and description.
bool GetPCAllComInfo(std::vector<tagComPortInfo>& ports);
