// Writes a project of given drives and the link settings it needs, so that the run
// command opens the program on the demo plant:
//   ZorDemoProject --program DIR [--serial-port N=DEVICE] [--local-ip IP]
//                  [--project FOLDER NAME (--serial PORT:SLAVE:MODEL | --udp IP:MODEL)...]
// The settings go into DIR/setting.ini; an existing project is left as it is.
#include "DatabaseLoader.h"
#include "IniProfile.h"
#include "ModelRegistry.h"
#include "ProjectAllFile.h"

#include <arpa/inet.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// serialPorts pairs a setting key "COMn" with its device. Folder and name come only from
// --project, and the drive lists keep their raw text for later parsing.
struct tagOptions {
    std::string program;
    std::vector<std::pair<std::string, std::string>> serialPorts;
    std::string localIp;
    std::string folder;
    std::string name;
    std::vector<std::string> serialDrives;
    std::vector<std::string> udpDrives;
};

// Splits at every separator and keeps empty parts: "a::b" gives three parts, and an empty text
// gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + 1)
        parts.push_back(text.substr(at, next - at));
    parts.push_back(text.substr(at));
    return parts;
}

// An unknown option, an option without its value, or a --serial-port without '=' rejects the whole
// line. A repeated --program, --local-ip or --project replaces the earlier value, and the line is
// valid only with a program folder.
bool Parse(int argc, char** argv, tagOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--program" && hasValue) {
            o.program = argv[++i];
        } else if (arg == "--serial-port" && hasValue) {
            const std::string value = argv[++i];
            const size_t eq = value.find('=');
            if (eq == std::string::npos)
                return false;
            // --serial-port 3=/dev/ttyUSB0 stores key COM3 with device /dev/ttyUSB0; the number
            // itself is not checked.
            o.serialPorts.emplace_back("COM" + value.substr(0, eq), value.substr(eq + 1));
        } else if (arg == "--local-ip" && hasValue) {
            o.localIp = argv[++i];
        } else if (arg == "--project" && i + 2 < argc) {
            o.folder = argv[++i];
            o.name = argv[++i];
        } else if (arg == "--serial" && hasValue) {
            o.serialDrives.push_back(argv[++i]);
        } else if (arg == "--udp" && hasValue) {
            o.udpDrives.push_back(argv[++i]);
        } else {
            return false;
        }
    }
    return !o.program.empty();
}

// The version comes from the loaded machine list; an unknown model or an empty record text gives
// V1.00.
std::string Version(const std::string& model) {
    const tagMachineListRecord* record = CModelRegistry::Instance().MachineListRecord(model);
    return record && !record->text.empty() ? record->text : "V1.00";
}

tagConverterInfo Drive(const std::string& model, int number) {
    tagConverterInfo info;
    info.strMachineType = model;
    info.strSecondName = Version(model);
    // For example, model M with version V1.00 as drive 2 gets the key M-V1.00-2.
    info.strKey = model + "-" + info.strSecondName + "-" + std::to_string(number);
    return info;
}

// PORT:SLAVE:MODEL. For example, 1:5:M is port 1 at slave address 5 with fixed 9600 baud, 8 data
// bits, no parity and 1 stop bit. atoi turns a non-numeric port or address into 0, which fails the
// final check.
bool SerialDrive(const std::string& text, int number, tagConverterInfo& info) {
    const auto parts = Split(text, ':');
    if (parts.size() != 3)
        return false;
    info = Drive(parts[2], number);
    info.nLinkType = 0;
    info.nSerialPort = std::atoi(parts[0].c_str());
    info.nSerialAddress = std::atoi(parts[1].c_str());
    info.nBaudRate = 9600;
    info.nDataBits = 8;
    info.cParity = 'n';
    info.nStopBits = 1;
    return info.nSerialPort > 0 && info.nSerialAddress > 0;
}

bool UdpDrive(const std::string& text, int number, tagConverterInfo& info) {
    const auto parts = Split(text, ':');
    in_addr address{};
    // IP:MODEL, where the address must be a dotted IPv4 address.
    if (parts.size() != 2 || inet_pton(AF_INET, parts[0].c_str(), &address) != 1)
        return false;
    info = Drive(parts[1], number);
    info.nLinkType = 1;
    info.nEthernetAddress = int32_t(ntohl(address.s_addr));
    info.nEthernetPort1 = 6000;
    info.nEthernetPort2 = 6001;
    return true;
}

int WriteProject(const tagOptions& o) {
    // The project file is FOLDER/NAME/NAME.ipj. An existing file is only printed, so running again
    // leaves that project untouched.
    const std::string path = o.folder + "/" + o.name + "/" + o.name + ".ipj";
    if (std::filesystem::exists(path)) {
        std::printf("%s\n", path.c_str());
        return 0;
    }
    std::vector<tagConverterInfo> drives;
    tagConverterInfo info;
    for (const auto& text : o.serialDrives) {
        // Drives are numbered in order, serial ones first: two serial drives and one UDP drive get
        // 1, 2 and 3. The first bad one ends the run with 2 before any project file is created.
        if (!SerialDrive(text, int(drives.size()) + 1, info))
            return std::fprintf(stderr, "bad serial drive %s\n", text.c_str()), 2;
        drives.push_back(info);
    }
    for (const auto& text : o.udpDrives) {
        if (!UdpDrive(text, int(drives.size()) + 1, info))
            return std::fprintf(stderr, "bad UDP drive %s\n", text.c_str()), 2;
        drives.push_back(info);
    }
    if (drives.empty())
        return std::fprintf(stderr, "a project needs a drive\n"), 2;
    CProjectAllFile project;
    // CreateProject receives the first drive; the loop below passes each drive to AddConverter.
    if (project.CreateProject(o.folder, o.name, &drives.front()) != FILE_SUCCESS)
        return std::fprintf(stderr, "cannot create %s\n", path.c_str()), 1;
    for (const auto& drive : drives)
        if (project.AddConverter(&drive) != FILE_SUCCESS)
            return std::fprintf(stderr, "cannot add drive %s\n", drive.strKey.c_str()), 1;
    // The drive count is stored as text.
    project.setMaxNum(std::to_string(drives.size()));
    project.CloseProject();
    std::printf("%s\n", path.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tagOptions o;
    // Exit codes are 2 for a bad command line or drive, 1 for a file that cannot be written and 0
    // otherwise.
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s --program DIR [--serial-port N=DEVICE] [--local-ip IP]\n"
                     "          [--project FOLDER NAME (--serial PORT:SLAVE:MODEL | --udp "
                     "IP:MODEL)...]\n",
                     argv[0]);
        return 2;
    }
    const std::string settings = o.program + "/setting.ini";
    // Each COMn key goes into the SerialPorts section, which the serial port list reads to find
    // the device.
    for (const auto& [key, device] : o.serialPorts)
        if (!ProfileWriteString("SerialPorts", key, device, settings))
            return std::fprintf(stderr, "cannot write %s\n", settings.c_str()), 1;
    if (!o.localIp.empty() && !ProfileWriteString("Setting", "ETH-LOCAL-IP", o.localIp, settings))
        return std::fprintf(stderr, "cannot write %s\n", settings.c_str()), 1;
    // Without --project only the settings are written.
    if (o.folder.empty())
        return 0;
    std::string state;
    // A machine list that fails to load is reported but does not stop the project from being
    // written.
    if (!CDatabaseLoader::Instance().LoadMachineList(o.program, state))
        std::fprintf(stderr, "machine list: %s\n", state.c_str());
    const int result = WriteProject(o);
    // The loader is cleared whatever WriteProject returned.
    CDatabaseLoader::Instance().Clear();
    return result;
}
