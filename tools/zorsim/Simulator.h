#pragma once

#include "ModelCatalogue.h"
#include "SimClock.h"
#include "SimOptions.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CSerialLine;
class CSimDrive;
class CUdpDrive;

// The drives of the command line, their serial line and UDP sockets, and the loop that
// reads commands and signals until the simulator is asked to end.
class CSimulator {
public:
    explicit CSimulator(const CSimOptions& options);
    ~CSimulator();
    CSimulator(const CSimulator&) = delete;
    CSimulator& operator=(const CSimulator&) = delete;

    // Loads the models and opens every link; false with a message.
    bool Start(const std::string& defaultProgramFolder, std::string& error);
    void PrintReady(std::ostream& out) const;
    // Serves commands from standard input until the signal descriptor is readable or
    // "quit" is read.
    void Run(int signalFd, std::ostream& out);
    void Stop();

private:
    bool CreateDrives(std::string& error);
    bool OpenLinks(std::string& error);
    bool ReadInput(std::string& pending, class CControlInput& control, bool& atEnd);

    const CSimOptions m_options;
    CModelCatalogue m_catalogue;
    CSimClock m_clock;
    std::vector<std::unique_ptr<CSimDrive>> m_drives;
    std::unique_ptr<CSerialLine> m_serial;
    std::vector<std::unique_ptr<CUdpDrive>> m_udp;
};
