/*
 * Finds the settings file once, caching its path under a mutex, and answers the link questions by
 * reading that file through the profile calls or a parsed CIniDocument. A serial port first looks
 * for a SerialPorts mapping and falls back to the numbering rule; the UDP address falls back to 0.
 */
#include "LinkSettings.h"

#include "IniDocument.h"
#include "IniProfile.h"
#include "Logger.h"
#include "SerialPortRule.h"
#include "SettingsLocation.h"

#include <arpa/inet.h>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// Leaves room for 999 UTF-16 units of a value, since ProfileGetString cuts to bufferChars - 1.
constexpr size_t kValueChars = 1000;

std::mutex g_mutex;
std::string g_path;

std::string DefaultSettingsFile() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the executable's link cannot be read, the bare name setting.ini is used, relative to
    // the current directory.
    return ec ? std::string("setting.ini") : ResolveSettingIniPath(exe.parent_path().string());
}

} // namespace

void SetLinkSettingsFile(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_path = path;
}

std::string LinkSettingsFile() {
    std::lock_guard lock(g_mutex);
    // An empty path, including one given to SetLinkSettingsFile, makes this look up the default
    // again.
    if (g_path.empty())
        g_path = DefaultSettingsFile();
    return g_path;
}

std::string SerialDeviceOfPort(int nPort) {
    const std::string key = "COM" + std::to_string(nPort);
    const std::string mapped =
        ProfileGetString("SerialPorts", key, "", kValueChars, LinkSettingsFile());
    return mapped.empty() ? SerialDeviceByRule(nPort) : mapped;
}

int SerialPortOfKey(std::string_view key) {
    constexpr std::string_view kPrefix = "COM";
    if (key.size() <= kPrefix.size())
        return 0;
    for (size_t i = 0; i < kPrefix.size(); ++i)
        if ((key[i] & ~0x20) != kPrefix[i])
            return 0;
    const std::string_view digits = key.substr(kPrefix.size());
    int port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Trailing text, zero, a negative number or an overflowing one all give 0: "COM3x", "COM0" and
    // "COM-1" do.
    if (ec != std::errc() || end != digits.data() + digits.size() || port < 1)
        return 0;
    return port;
}

std::vector<std::pair<int, std::string>> MappedSerialPorts() {
    std::ifstream file(LinkSettingsFile(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const CIniDocument doc = CIniDocument::Parse(text.str());
    std::vector<std::pair<int, std::string>> ports;
    for (const std::string& key : doc.Keys("SerialPorts")) {
        const int port = SerialPortOfKey(key);
        if (port == 0)
            continue;
        // Get returns the first value of the key, matching Keys, which lists each name once.
        const std::string device = doc.Get("SerialPorts", key).value_or("");
        if (!device.empty())
            ports.emplace_back(port, device);
    }
    return ports;
}

uint32_t UdpBindAddress() {
    const std::string text =
        ProfileGetString("Setting", "ETH-LOCAL-IP", "", kValueChars, LinkSettingsFile());
    in_addr address{};
    if (text.empty())
        return 0;
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
        ZLOG_WARN("ETH-LOCAL-IP '" << text << "' is not an IPv4 address; binding to any");
        return 0;
    }
    // inet_pton gives network byte order; ntohl turns it into host order.
    return ntohl(address.s_addr);
}
