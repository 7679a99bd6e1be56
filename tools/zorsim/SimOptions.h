#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One simulated drive: a slave address on the serial line or a loopback address.
struct tagDriveSetup {
    std::string id; // "3" for slave 3, "127.0.0.2" for a UDP drive
    bool bSerial = true;
    uint8_t bySlave = 0;
    uint32_t nAddr = 0; // IPv4, host order
    std::string model;
};

// A fault injected at a time of the simulator's clock.
struct tagFaultSetup {
    std::string drive;
    uint16_t wCode = 0;
    uint64_t nAtMs = 0;
};

// How a drive misbehaves; rates are the share of answers affected (0 to 1).
struct tagMisbehaviourSetup {
    uint64_t nSilentFrom = 0;
    uint64_t nSilentTo = 0; // no answer while from <= clock < to
    double fBadCrc = 0;
    double fWrongKey = 0;
    double fWrongAddress = 0;
    uint32_t nLateMs = 0;
    bool bNoIdentity = false; // identification registers refused, as by old firmware
};

// The command line of zorsim.
class CSimOptions {
public:
    // False with a message naming the bad argument.
    bool Parse(const std::vector<std::string>& args, std::string& error);
    static std::string HelpText();

    bool bHelp = false;
    std::string programFolder; // empty: the folder of the executable
    std::string serialLink;
    std::vector<tagDriveSetup> drives;
    std::vector<tagFaultSetup> faults;
    std::map<std::string, tagMisbehaviourSetup> misbehaviour;
    // The software version a drive holds in its start-up register (default: the table's).
    std::map<std::string, uint16_t> versions;
    uint16_t wPort = 6000;
    uint16_t wScopePort = 0; // 0: the requester's port + 1
    uint32_t nSeed = 1;
    uint32_t nStepMs = 0; // deterministic clock step; 0 is real time
    uint32_t nPeriodMs = 32;

private:
    bool ParseOne(const std::string& option, const std::string& value, std::string& error);
    bool AddDrive(const std::string& value, bool serial, std::string& error);
    bool AddFault(const std::string& value, std::string& error);
    bool AddVersion(const std::string& value, std::string& error);
    bool AddSwitch(const std::string& option, const std::string& value, std::string& error);
    bool Check(std::string& error) const;
    bool HasDrive(const std::string& id) const;
};
