#pragma once

#include "DatabaseTypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CModelData;

// Modbus exception codes, also used as the status byte of UDP answers.
inline constexpr uint8_t kExceptionFunction = 1;
inline constexpr uint8_t kExceptionAddress = 2;
inline constexpr uint8_t kExceptionValue = 3;
inline constexpr uint8_t kExceptionBusy = 6;

enum class enRegKind {
    Parameter,    // index into the parameters
    Status,       // index into the status table
    Identity,     // the model code
    UnitWord,     // identification and unit block
    Command,      // control panel command register
    ScopeCommand, // oscilloscope command or keep-alive
    ScopeBlock,   // index into the configuration block
    Signal,       // index into the signal table
};

struct tagRegister {
    enRegKind kind;
    int index;
};

// The register map of one drive on one link type, built from its model's tables, and
// the parameter values it holds.
class CDriveRegisters {
public:
    static constexpr uint16_t kScopeBlockBase = 0x3400;
    static constexpr int kScopeBlockWords = 128;

    CDriveRegisters(const CModelData& data, const tagMachineListRecord& record, int linkType,
                    const std::string& modelDependentText);

    const tagRegister* Find(uint16_t address) const;
    // The control panel's command registers (some also read as identification words).
    static bool IsCommand(uint16_t address);
    uint16_t ModelCode() const;
    const tagMachineListRecord& Record() const { return m_record; }

    int ParameterCount() const { return static_cast<int>(m_parameters.size()); }
    const tagParameter& Parameter(int index) const { return *m_parameters.at(index).p; }
    uint16_t ParameterValue(int index) const { return m_parameters.at(index).value; }
    int ParameterGroup(int index) const { return m_parameters.at(index).code / 65536; }
    // 0 when the value may be written, else the exception code.
    uint8_t CheckWrite(int index, uint16_t value, bool running) const;
    void SetParameter(int index, uint16_t value) { m_parameters.at(index).value = value; }
    // The parameter with this address on the link, or -1.
    int ParameterAt(int32_t address) const;
    // The parameter at a position of a group, or -1.
    int ParameterAt(int group, int position) const;

    const std::vector<tagStatusEntry>& Status() const;
    // The oscilloscope signals of the link (Ethernet falls back on the serial ones).
    const std::vector<tagSignalEntry>& Signals() const;
    uint16_t ScopeBlock(int index) const { return m_scopeBlock.at(index); }
    void SetScopeBlock(int index, uint16_t value) { m_scopeBlock.at(index) = value; }

private:
    struct tagSlot {
        const tagParameter* p;
        uint16_t value;
        int32_t code; // group * 65536 + number
    };

    void AddParameters(const std::string& modelDependentText);
    void AddFixedRegisters();
    void AddTableRegisters();
    int32_t LimitValue(const tagLimitValue& limit, bool isSigned) const;
    void Map(int32_t address, enRegKind kind, int index);

    const CModelData& m_data;
    const tagMachineListRecord m_record;
    const int m_linkType;
    std::vector<tagSlot> m_parameters;
    std::unordered_map<int32_t, int> m_byCode;
    std::unordered_map<uint16_t, tagRegister> m_map;
    std::vector<uint16_t> m_scopeBlock = std::vector<uint16_t>(kScopeBlockWords, 0);
};
