/*
 * Turns lines typed while the simulator runs into actions on simulated drives, which are looked up
 * by id in the map given at construction. Execute splits a line into words, handles quit and
 * status, and checks how many words each command takes. It then finds the drive through Drive,
 * which reports unknown ids, and applies a fault, a reset or a silent switch. After any change it
 * echoes the drive's new description.
 */
#include "ControlInput.h"

#include "SimDrive.h"

#include <sstream>

CControlInput::CControlInput(std::map<std::string, CSimDrive*> drives, std::ostream& out)
    : m_drives(std::move(drives)), m_out(out) {}

CSimDrive* CControlInput::Drive(const std::string& id) {
    const auto it = m_drives.find(id);
    if (it == m_drives.end()) {
        m_out << "zorsim: no drive \"" << id << "\" (a slave address or an IP address)"
              << std::endl;
        return nullptr;
    }
    return it->second;
}

bool CControlInput::Execute(const std::string& line) {
    std::istringstream in(line);
    std::string command, id, value, extra;
    in >> command >> id >> value >> extra;
    if (command.empty())
        return true;
    if (command == "quit" && id.empty())
        return false;
    if (command == "status" && id.empty()) {
        for (const auto& [name, drive] : m_drives)
            m_out << "zorsim: " << drive->Describe() << std::endl;
        return true;
    }
    // fault and silent need a value and reset must have none; any other command, including quit or
    // status followed by an id, falls to the usage message.
    const bool known = (command == "fault" || command == "silent") ? !value.empty()
                       : command == "reset"                        ? value.empty()
                                                                   : false;
    if (!known || id.empty() || !extra.empty()) {
        m_out << "zorsim: cannot read \"" << line
              << "\"; commands: fault DRIVE CODE, reset DRIVE, silent DRIVE on|off, status, "
                 "quit"
              << std::endl;
        return true;
    }
    CSimDrive* drive = Drive(id);
    if (drive == nullptr)
        return true;
    if (command == "reset") {
        drive->ResetFault();
    } else if (command == "silent") {
        if (value != "on" && value != "off") {
            m_out << "zorsim: silent takes on or off" << std::endl;
            return true;
        }
        drive->Misbehaviour().SetSilent(value == "on");
    } else {
        unsigned long code = 0;
        try {
            size_t used = 0;
            // A trailing non-digit is refused because used falls short of the length, so "12x"
            // stops at 2 of 3 characters and gives 0. A value too large for unsigned long throws
            // and also gives 0.
            code = std::stoul(value, &used);
            if (used != value.size())
                code = 0;
        } catch (const std::exception&) {
            code = 0;
        }
        // 0 stands for unreadable input, so code 0 cannot be injected; 65536 and above are refused
        // because they do not fit the uint16_t passed on.
        if (code == 0 || code > 65535) {
            m_out << "zorsim: a fault code is a number from 1 to 65535" << std::endl;
            return true;
        }
        drive->InjectFault(static_cast<uint16_t>(code));
    }
    m_out << "zorsim: " << drive->Describe() << std::endl;
    return true;
}
