#pragma once

#include "DrivePhysics.h"
#include "DriveRegisters.h"
#include "Misbehaviour.h"
#include "SimOptions.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CModelData;
class CSimClock;

// One simulated drive: its registers, its moving state and its faults. Safe for the
// thread that serves it and the control input at once.
class CSimDrive {
public:
    CSimDrive(const tagDriveSetup& setup, std::shared_ptr<const CModelData> data,
              const tagMachineListRecord& record, const std::string& modelDependentText,
              CSimClock& clock, const tagMisbehaviourSetup& misbehaviour, uint32_t seed);

    const tagDriveSetup& Setup() const { return m_setup; }
    CMisbehaviour& Misbehaviour() { return m_misbehaviour; }
    // Faults due at a time of the clock.
    void Schedule(const tagFaultSetup& fault);
    // The software version held in the start-up register of the machine list.
    void SetVersion(uint16_t version);

    // 0 with the words, or an exception code.
    uint8_t Read(uint16_t address, uint16_t count, uint16_t* words);
    // 0 when every word was taken, or an exception code with nothing written.
    uint8_t Write(uint16_t address, const uint16_t* words, uint16_t count);
    void InjectFault(uint16_t code);
    void ResetFault();
    std::string Describe();

    // The oscilloscope signals of the link and their words at a time.
    const std::vector<tagSignalEntry>& Signals() const { return m_registers.Signals(); }
    void SignalWords(int signal, double startMs, double stepMs, uint16_t* words, int count);
    // Channel number (1-based) and signal of every channel of the configuration block.
    std::vector<std::pair<uint16_t, int>> ScopeChannels();
    // The channels the drive sets up by itself: the block's, or its first word signals.
    std::vector<std::pair<uint16_t, int>> OwnScopeChannels();

private:
    void Sync();
    uint8_t ReadOne(uint16_t address, uint16_t& word);
    uint8_t CheckOne(uint16_t address, uint16_t value) const;
    void WriteOne(uint16_t address, uint16_t value);
    void Command(uint16_t address, uint16_t value);
    uint16_t StatusValue(const tagStatusEntry& entry) const;
    uint16_t UnitWord(int index) const;
    uint16_t SignalWord(int signal, double tMs) const;
    std::vector<std::pair<uint16_t, int>> ChannelsLocked() const;
    void Trip(uint16_t code);
    void FillFaultRecord(uint16_t code);
    void SetFaultWords();
    int FaultRecordStart() const;
    bool IsBitMapped() const;

    const tagDriveSetup m_setup;
    const std::shared_ptr<const CModelData> m_data;
    CSimClock& m_clock;
    CMisbehaviour m_misbehaviour;
    std::mutex m_mutex;
    CDriveRegisters m_registers;
    CDrivePhysics m_physics;
    std::vector<tagFaultSetup> m_scheduled;
};
