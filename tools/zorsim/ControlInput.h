#pragma once

#include <map>
#include <ostream>
#include <string>

class CSimDrive;

// The commands typed on standard input while the simulator runs.
class CControlInput {
public:
    CControlInput(std::map<std::string, CSimDrive*> drives, std::ostream& out);

    // Carries out one line; false when it asks the simulator to end.
    bool Execute(const std::string& line);

private:
    CSimDrive* Drive(const std::string& id);

    std::map<std::string, CSimDrive*> m_drives;
    std::ostream& m_out;
};
