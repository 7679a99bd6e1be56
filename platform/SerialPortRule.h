#pragma once

#include <string>
#include <string_view>

// The fixed numbering of serial devices that the SerialPorts section of setting.ini
// does not map: each device family owns a block of 32 port numbers, so a number never
// changes when another adapter is plugged in or out.
//   /dev/ttyS0..31   -> COM1..COM32
//   /dev/ttyUSB0..31 -> COM33..COM64
//   /dev/ttyACM0..31 -> COM65..COM96
//   /dev/ttyAMA0..31 -> COM97..COM128

// The device of port number n, or an empty text when no family covers n.
std::string SerialDeviceByRule(int nPort);

// The port number of a device path, or 0 when the rule does not number it.
int SerialPortByRule(std::string_view device);
