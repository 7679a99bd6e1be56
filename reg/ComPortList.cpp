/*
 * Builds the sorted list of serial ports present on the machine. Mapped ports from the settings
 * come first, each kept only while its device path exists. Devices reported by libserialport are
 * then added under their rule number. Each port number and each device appears at most once, and
 * descriptions come from the enumeration when the device was found there.
 */
#include "ComPortList.h"

#include "LinkSettings.h"
#include "SerialPortRule.h"

#include <algorithm>
#include <filesystem>
#include <libserialport.h>

namespace {

std::string Describe(sp_port* port) {
    // For USB adapters the manufacturer and product are joined with a space, such as "maker
    // product". When neither is known, the generic port description is used.
    if (sp_get_port_transport(port) == SP_TRANSPORT_USB) {
        const char* product = sp_get_port_usb_product(port);
        const char* maker = sp_get_port_usb_manufacturer(port);
        std::string text = maker ? maker : "";
        if (product && !text.empty())
            text += ' ';
        if (product)
            text += product;
        if (!text.empty())
            return text;
    }
    const char* description = sp_get_port_description(port);
    return description ? description : "";
}

// Devices the operating system reports, with their descriptions.
std::vector<std::pair<std::string, std::string>> EnumeratedDevices() {
    std::vector<std::pair<std::string, std::string>> devices;
    sp_port** list = nullptr;
    if (sp_list_ports(&list) != SP_OK)
        return devices;
    // The list ends with a null entry; names and descriptions are copied into strings before
    // sp_free_port_list releases it.
    for (sp_port** p = list; *p != nullptr; ++p)
        devices.emplace_back(sp_get_port_name(*p), Describe(*p));
    sp_free_port_list(list);
    return devices;
}

bool Listed(const std::vector<tagComPortInfo>& ports, int nPort) {
    return std::any_of(ports.begin(), ports.end(),
                       [&](const tagComPortInfo& p) { return p.nPort == nPort; });
}

bool DeviceListed(const std::vector<tagComPortInfo>& ports, const std::string& device) {
    return std::any_of(ports.begin(), ports.end(),
                       [&](const tagComPortInfo& p) { return p.strDevice == device; });
}

} // namespace

bool GetPCAllComInfo(std::vector<tagComPortInfo>& ports) {
    ports.clear();
    const auto devices = EnumeratedDevices();
    std::error_code ec;
    for (const auto& mapping : MappedSerialPorts()) {
        const int port = mapping.first;
        const std::string& device = mapping.second;
        // A number repeated in the mapping keeps its first device, and a mapped device that is not
        // present is left out.
        if (Listed(ports, port) || !std::filesystem::exists(device, ec))
            continue;
        const auto known = std::find_if(devices.begin(), devices.end(),
                                        [&](const auto& d) { return d.first == device; });
        ports.push_back({port, "COM" + std::to_string(port), device,
                         known != devices.end() ? known->second : ""});
    }
    // A device already reachable under a mapped name, or a number the mapping gives to
    // another device, is not listed twice.
    for (const auto& found : devices) {
        const std::string& device = found.first;
        const std::string& description = found.second;
        const int port = SerialPortByRule(device);
        // A device is added only when the rule numbers it, the number is free, and
        // SerialDeviceOfPort resolves that number back to this very device.
        if (port == 0 || Listed(ports, port) || DeviceListed(ports, device) ||
            SerialDeviceOfPort(port) != device)
            continue;
        ports.push_back({port, "COM" + std::to_string(port), device, description});
    }
    // Mapped and rule-numbered entries are interleaved by number, so COM2 comes before COM33.
    std::sort(ports.begin(), ports.end(),
              [](const tagComPortInfo& a, const tagComPortInfo& b) { return a.nPort < b.nPort; });
    return !ports.empty();
}

bool GetPCAllComName(std::vector<std::string>& names) {
    names.clear();
    std::vector<tagComPortInfo> ports;
    // The names follow the same ascending port-number order.
    GetPCAllComInfo(ports);
    for (const tagComPortInfo& port : ports)
        names.push_back(port.strName);
    return !names.empty();
}
