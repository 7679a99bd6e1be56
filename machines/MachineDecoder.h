#pragma once

#include "DatabaseTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CModelData;

// The readings of a drive as one consistent set, taken at one moment.
struct tagMachineReadings {
    std::vector<uint16_t> monitored; // per status entry, 0xFFFF while not read
    uint16_t wStatusWord = 0xFFFF;   // the drive's state word among them
    std::vector<uint16_t> faultWords;
    std::vector<uint16_t> unitWords;
    std::array<uint16_t, 4> presence{};
    int nRunAnswers = 0;
    int32_t nPendingFault = -1; // filled by the machine object
    int32_t nConnectState = -1; // filled by the machine object
};

// The decoded drive data of one machine object and the rules that put answer words into
// it. Written on the manager's worker thread, read from any thread: every access takes
// the decoder's lock and getters hand out copies (the parameter words may also be
// followed through ParameterWord).
//
// Word mapping (the device tables and the register map of the drives):
//   run-parameter keys (1000 + n, 1100 + n): word i of the answer is the register
//       first + i; every status entry whose address on the link equals it takes it
//       as its monitored value;
//   0x1009 .. 0x10D2 (VX7100): unit information words, index register - 0x1009;
//   0x10EA .. 0x10ED (VX7100): unit presence words;
//   the fault register (machine list column 9) read with the model's fault-word count:
//       the fault words (VX7100, eVARG: bit n of word k is alarm entry 16k + n) or the
//       current fault code (one word, other models); for eVARG the first four words are
//       also the alarm-handling words (alarm entries 0, 16, 32 and 48 onwards);
//   the state word is the monitored value of a fixed status entry (d0.08; d0.04 on the
//       DC/DC unit, d0.09 on VX7100): bit 0 running, bit 3 fault; it is never 0 on a
//       drive that is up (bit 11, ready for commands, stays set);
//   every other read: word i belongs to the function code whose address on the link is
//       register + i (groups 0 to 29); it is stored at group * 100 + number and the
//       code is marked as read.
class CMachineDecoder {
public:
    static constexpr int kGroups = 30;
    static constexpr int kSlotsPerGroup = 100;
    static constexpr int kSlots = kGroups * kSlotsPerGroup;
    static constexpr uint16_t kUnknown = 0xFFFF;
    static constexpr uint32_t kUnitFirst = 0x1009;
    static constexpr uint32_t kUnitLast = 0x10D2;
    static constexpr uint32_t kPresenceFirst = 0x10EA;
    static constexpr int kPresenceWords = 4;
    static constexpr int kMaxFaultWords = 6;

    CMachineDecoder(std::shared_ptr<const CModelData> model, int linkKind,
                    const std::string& modelName);
    // Answers arrive with the addresses of this link from now on.
    void SetLinkKind(int linkKind) { m_linkKind = linkKind; }

    // Stores the words of a run-parameter read; false when no entry took a word.
    bool StoreRun(uint32_t firstRegister, uint32_t count, const uint16_t* words);
    // Groups (bit g for group g) that took words of a parameter read or write, and those
    // of them whose values changed or were read for the first time.
    struct tagStored {
        uint32_t nTouched = 0;
        uint32_t nChanged = 0;
    };
    tagStored StoreParameters(uint32_t firstRegister, uint32_t count, const uint16_t* words);
    // Stores VX7100 unit words; false when the range holds none.
    bool StoreUnitWords(uint32_t firstRegister, uint32_t count, const uint16_t* words);
    void StoreFaultWords(uint32_t count, const uint16_t* words);

    // The readings under one lock (the machine object adds its own fields).
    void CopyReadings(tagMachineReadings& readings) const;

    uint16_t ParameterValue(int group, int number) const;
    // The word of a parameter's value, at an address that stays valid as long as the
    // decoder lives, for readers that follow it without a copy (the oscilloscope's rated
    // values); null for a code outside groups 0 to 29 and numbers 0 to 99.
    const std::atomic<uint16_t>* ParameterWord(int group, int number) const;
    void SetParameterValue(int group, int number, uint16_t value);
    // The slot of the function code at this register on the link, or -1.
    int SlotOfRegister(uint32_t reg) const;
    uint16_t SlotValue(int slot) const;
    void SetSlotValue(int slot, uint16_t value);
    // A group's 100 values (for the drive file's parameter set).
    std::array<uint16_t, kSlotsPerGroup> GroupValues(int group) const;
    bool IsRead(int group, int number) const;
    void ClearReadFlags();

    uint16_t MonitoredValue(int entry) const;
    // The drive's state word among the monitored values, kUnknown while not read.
    uint16_t StatusWord() const;
    std::vector<uint16_t> MonitoredValues() const;
    std::vector<uint16_t> FaultWords() const;
    std::vector<uint16_t> UnitWords() const;
    std::array<uint16_t, kPresenceWords> PresenceWords() const;
    // Run-parameter answers stored since creation.
    int RunAnswers() const;

private:
    void IndexSlots();
    int32_t StatusAddress(const tagStatusEntry& entry) const;

    const std::shared_ptr<const CModelData> m_model;
    const int m_statusWordEntry;
    std::atomic<int> m_linkKind;
    std::array<std::unordered_map<uint32_t, int>, 2> m_slotByRegister; // per link kind
    mutable std::mutex m_mutex;
    // Written under the lock; atomic so that ParameterWord readers need none.
    std::array<std::atomic<uint16_t>, kSlots> m_values;
    std::array<uint8_t, kSlots> m_readFlags{};
    std::vector<uint16_t> m_monitored;
    std::vector<uint16_t> m_faultWords;
    std::vector<uint16_t> m_unitWords;
    std::array<uint16_t, kPresenceWords> m_presence{};
    int m_runAnswers = 0;
};
