#pragma once

#include "OscDefine.h"
#include "OscExchange.h"

class CMachine;
class COscSerialFeed;

// A drive of the project as the oscilloscope's exchange sees it: its machine object's
// writes, cyclic reads and polling, with the polling answers going to the serial feed.
class COscMachineDrive : public IOscDrive {
public:
    COscMachineDrive(CMachine& machine, int driveNumber, COscSerialFeed& feed);

    bool IsEthernet() const override;
    // A drive that is not connected takes no commands.
    bool IsBusy() const override;
    std::string Model() const override;
    const tagSignalTable* Signals() const override;
    bool WriteWord(uint32_t reg, uint16_t value) override;
    bool WriteBlock(uint32_t reg, const std::vector<uint16_t>& words) override;
    bool ReadCyclic(uint32_t reg, uint32_t periodMs, uint32_t count) override;
    bool StartPolling(const std::vector<uint32_t>& registers) override;
    void StopPolling() override;

    CMachine& Machine() const { return m_machine; }
    // What a channel of this drive takes from it.
    tagOscDrive OscDrive() const;
    // The signal table of the drive's link (the serial one when the model has no other).
    static const tagSignalTable* SignalsOf(const CMachine& machine);

private:
    CMachine& m_machine;
    const int m_number;
    COscSerialFeed& m_feed;
};
