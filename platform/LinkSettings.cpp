#include "LinkSettings.h"

#include "IniProfile.h"
#include "Logger.h"
#include "SerialPortRule.h"

#include <arpa/inet.h>
#include <filesystem>
#include <mutex>

namespace {

constexpr size_t kValueChars = 1000;

std::mutex g_mutex;
std::string g_path;

std::string DefaultSettingsFile() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("setting.ini") : (exe.parent_path() / "setting.ini").string();
}

} // namespace

void SetLinkSettingsFile(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_path = path;
}

std::string LinkSettingsFile() {
    std::lock_guard lock(g_mutex);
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
    return ntohl(address.s_addr);
}
