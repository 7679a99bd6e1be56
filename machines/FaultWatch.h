#pragma once

#include "DatabaseTypes.h"
#include "FileBaseDefine.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CModelData;

// The fault register of one drive and the fault it reports: where the register and the
// fault-record parameters lie (machine list columns 8 to 12), which fault is pending,
// and the fault records that go into the drive file. VX7100 and eVARG report fault
// words, bit n of word k being alarm entry 16k + n; other models a fault code.
class CFaultWatch {
public:
    CFaultWatch(const std::string& model, const tagMachineListRecord* record,
                const CModelData* data, int linkKind);
    // Takes the addresses of the other link. Only while no answer of the drive is handled.
    void SetLinkKind(int linkKind);

    bool IsBitMapped() const { return m_bitMapped; }
    // Address of the fault register on the link, -1 when the model has none.
    int32_t FaultRegister() const { return m_faultRegister; }
    uint32_t FaultWordCount() const { return m_faultWords; }
    int32_t RecordRegister() const { return m_recordRegister; }
    uint32_t RecordCount() const { return m_recordCount; }

    // A read of the fault register. Gives the fault code (for fault words the first set
    // bit's entry that is not an alarm) when a fault begins while none is pending; the
    // no-fault value ends the pending fault.
    std::optional<int32_t> Observe(const uint16_t* words, uint32_t count, uint32_t nowMs);
    // The pending fault code, -1 when none.
    int32_t PendingFault() const;
    // The record of the pending fault with the fault-record parameter values (none when
    // they could not be read).
    tagValueInfo FaultRecord(const std::vector<uint16_t>& parameters) const;
    // An alarm-handling record when the alarm bits of the fault words changed and one of
    // them is set; value 1 is the validity flag. eVARG: values 2 to 5 are alarm entries
    // 0, 16, 32 and 48 onwards. VX7100: value 2 the source (0, the system), value 3 the
    // system alarms (entry 78 onwards), value 4 the auxiliary alarms (not in these words).
    std::optional<tagValueInfo> AlarmHandleRecord(const uint16_t* words, uint32_t count,
                                                  uint32_t nowMs);
    // The record of a fault register read the drive refused: the text "????" and the
    // current fault number.
    tagValueInfo RefusedRecord(uint32_t nowMs) const;

private:
    static constexpr int32_t kVx7100SystemAlarms = 78;
    static constexpr int32_t kVx7100SystemSource = 0;
    static constexpr int32_t kEvargAlarms = 48;

    bool IsAlarmEntry(int32_t entry) const;
    std::vector<int32_t> AlarmValues(const uint16_t* words, uint32_t count) const;

    const tagMachineListRecord* const m_record;
    const CModelData* const m_data;
    const bool m_vx7100;
    bool m_bitMapped;
    int m_parameterStart; // first value index of the fault-record parameters
    int32_t m_noFault = 0;
    int32_t m_faultRegister = -1;
    uint32_t m_faultWords = 1;
    int32_t m_recordRegister = -1;
    uint32_t m_recordCount = 0;

    mutable std::mutex m_mutex;
    int32_t m_pending = -1;
    uint32_t m_pendingTime = 0;
    std::vector<uint16_t> m_pendingWords;
    std::vector<int32_t> m_alarmValues;
};
