#pragma once

#include "EventFd.h"

#include <modbus/modbus.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class CSimClock;
class CSimDrive;

// A serial line of drives: a pseudo-terminal published as a symbolic link, served as a
// Modbus RTU slave by libmodbus for every slave address of the line. libmodbus works
// the master end of the pseudo-terminal; the program opens the link (the slave end).
class CSerialLine {
public:
    CSerialLine(std::string link, std::vector<CSimDrive*> drives, CSimClock& clock);
    ~CSerialLine();
    CSerialLine(const CSerialLine&) = delete;
    CSerialLine& operator=(const CSerialLine&) = delete;

    // Creates the pseudo-terminal and the link; false with a message.
    bool Open(std::string& error);
    void Start();
    void Stop();

private:
    void Run();
    void Loop();
    void ReceiveOne();
    int FrameLength(const uint8_t* query) const;
    CSimDrive* DriveAt(uint8_t slave) const;
    void Serve(CSimDrive& drive, const uint8_t* query, int length);
    void Broadcast(const uint8_t* query, int length);
    uint8_t Apply(CSimDrive& drive, const uint8_t* query, uint16_t* words, int& count);
    void Reply(CSimDrive& drive, const uint8_t* query, int length, uint8_t exception,
               const uint16_t* words, int count);
    void WriteOwnAnswer(const uint8_t* query, uint8_t exception, const uint16_t* words, int count,
                        bool badCrc, bool wrongAddress);
    bool Wait(uint32_t ms);
    void RemoveLink();
    bool UseContextFor(uint8_t slave);

    const std::string m_link;
    const std::vector<CSimDrive*> m_drives;
    CSimClock& m_clock;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slaveName;
    modbus_t* m_modbus = nullptr;
    modbus_mapping_t* m_mapping = nullptr;
    CEventFd m_stop;
    std::thread m_thread;
};
