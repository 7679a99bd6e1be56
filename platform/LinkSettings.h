#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the drive links read from setting.ini: the SerialPorts section, which maps
// "COM%d" keys to device paths (a USB adapter, a pseudo-terminal of the simulator),
// and the local IPv4 address UDP links bind to (key ETH-LOCAL-IP of section Setting).

// The settings file the links read; by default the setting.ini of the executable's
// folder as ResolveSettingIniPath finds it.
// Callable from any thread.
void SetLinkSettingsFile(const std::string& path);
std::string LinkSettingsFile();

// The device that port number n opens: the SerialPorts mapping of "COM<n>", else the
// numbering rule; empty when neither names one.
std::string SerialDeviceOfPort(int nPort);

// The port number of a SerialPorts key "COM<n>" (any case, n >= 1, digits only), or 0.
int SerialPortOfKey(std::string_view key);

// The ports the SerialPorts section maps, as (number, device) in file order; keys that
// are not "COM<n>" with n >= 1, or have an empty value, are left out.
std::vector<std::pair<int, std::string>> MappedSerialPorts();

// The local address to bind UDP links to, host order; 0 (any) when the key is missing
// or is not a dotted IPv4 address.
uint32_t UdpBindAddress();
