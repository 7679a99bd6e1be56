/*
 * Builds the register map of one drive for one link type and holds its parameter values. The
 * constructor fills the map in three passes: parameters, then the fixed unit, identity, command
 * and oscilloscope registers, then the status and signal tables. Map overwrites an address that is
 * already mapped, so a later pass wins over an earlier one at the same address. Parameters are
 * also indexed by group * 65536 + number in m_byCode. LimitValue uses that index to resolve a
 * limit that refers to another parameter, and CheckWrite uses LimitValue.
 */
#include "DriveRegisters.h"

#include "ModelData.h"

#include <algorithm>

namespace {

// IsCommand checks this list whatever the map holds, so 0x1002 and 0x1006 count as commands even
// though they are mapped as Identity.
constexpr uint16_t kCommandRegisters[] = {0x1000, 0x1001, 0x1002, 0x1003, 0x1006};
constexpr uint16_t kIdentityRegisters[] = {0x2103, 0x3016, 0x1002, 0x1006};
// Static, so that Signals can return a reference to it when the model has neither signal table.
const std::vector<tagSignalEntry> kNoSignals;

} // namespace

bool CDriveRegisters::IsCommand(uint16_t address) {
    return std::find(std::begin(kCommandRegisters), std::end(kCommandRegisters), address) !=
           std::end(kCommandRegisters);
}

namespace {

// For a signed parameter the word is read as two's complement: 0xFFFF gives -1 when signed and
// 65535 when not.
int32_t AsStored(uint16_t value, bool isSigned) {
    return isSigned ? static_cast<int16_t>(value) : value;
}

} // namespace

CDriveRegisters::CDriveRegisters(const CModelData& data, const tagMachineListRecord& record,
                                 int linkType, const std::string& modelDependentText)
    : m_data(data), m_record(record), m_linkType(linkType) {
    // The order matters: fixed and table registers are mapped after the parameters and replace any
    // parameter at the same address.
    AddParameters(modelDependentText);
    AddFixedRegisters();
    AddTableRegisters();
}

void CDriveRegisters::AddParameters(const std::string& modelDependentText) {
    for (const auto& [group, g] : m_data.groups)
        for (const auto& p : g.parameters) {
            // Out-of-range addresses are skipped, and among parameters with the same address only
            // the first is kept.
            const int32_t address = m_linkType == kLinkSerial ? p.nSerialAddr : p.nEthernetAddr;
            if (address < 0 || address > 0xFFFF || m_map.count(static_cast<uint16_t>(address)))
                continue;
            // The index is the slot's position before push_back; for example, group 2, number 5
            // gives key 131077.
            m_byCode[group * 65536 + p.nNumber] = static_cast<int>(m_parameters.size());
            Map(address, enRegKind::Parameter, static_cast<int>(m_parameters.size()));
            m_parameters.push_back(
                {&p, CModelData::DefaultValue(p, modelDependentText), group * 65536 + p.nNumber});
        }
    // A real drive holds a value for a rating-dependent default: take the middle of the
    // range, once every fixed default is known for the limits that refer to others.
    for (auto& slot : m_parameters)
        if (slot.p->defaultText == modelDependentText) {
            const bool isSigned = slot.p->nScale < 0;
            const int32_t low = LimitValue(slot.p->minimum, isSigned);
            const int32_t high = LimitValue(slot.p->maximum, isSigned);
            // For example, low -100 and high 300 give -100 + 200 = 100. When high is below low,
            // max keeps the value at low, and a negative result is stored as two's complement
            // (-100 becomes 0xFF9C).
            slot.value = static_cast<uint16_t>(low + (std::max(high, low) - low) / 2);
        }
}

void CDriveRegisters::AddFixedRegisters() {
    // The index is the offset from 0x1000, and later passes replace some of these words.
    for (uint16_t a = 0x1000; a <= 0x10FF; ++a)
        Map(a, enRegKind::UnitWord, a - 0x1000);
    for (uint16_t a : kIdentityRegisters)
        Map(a, enRegKind::Identity, 0);
    // 0x1002 and 0x1006 read as the model code and take commands when written.
    for (uint16_t a : kCommandRegisters)
        if (Find(a)->kind != enRegKind::Identity)
            Map(a, enRegKind::Command, a);
    // Oscilloscope command registers carry their own address as the index.
    for (uint16_t a = 0x3200; a <= 0x3220; ++a)
        Map(a, enRegKind::ScopeCommand, a);
    Map(0x2004, enRegKind::ScopeCommand, 0x2004);
    Map(0x4100, enRegKind::ScopeCommand, 0x4100);
    // This covers 0x3400 to 0x347F, indexing m_scopeBlock.
    for (int i = 0; i < kScopeBlockWords; ++i)
        Map(kScopeBlockBase + i, enRegKind::ScopeBlock, i);
}

void CDriveRegisters::AddTableRegisters() {
    const auto& status = Status();
    // Status entries are mapped at the link's address, and Map drops any address outside 0–0xFFFF.
    for (size_t k = 0; k < status.size(); ++k)
        Map(m_linkType == kLinkSerial ? status[k].nSerialAddr : status[k].nEthernetAddr,
            enRegKind::Status, static_cast<int>(k));
    const auto& signals = Signals();
    for (size_t k = 0; k < signals.size(); ++k)
        if (signals[k].nFlag == 0)
            Map(signals[k].nValueA, enRegKind::Signal, static_cast<int>(k));
}

// Out-of-range addresses are ignored without error.
void CDriveRegisters::Map(int32_t address, enRegKind kind, int index) {
    if (address >= 0 && address <= 0xFFFF)
        m_map[static_cast<uint16_t>(address)] = {kind, index};
}

const tagRegister* CDriveRegisters::Find(uint16_t address) const {
    const auto it = m_map.find(address);
    return it == m_map.end() ? nullptr : &it->second;
}

uint16_t CDriveRegisters::ModelCode() const {
    // The machine list record's third value is taken as the code, and 0 is returned when it does
    // not fit in 1–0xFFFF.
    const int32_t code = m_record.values[2];
    return code > 0 && code <= 0xFFFF ? static_cast<uint16_t>(code) : 0;
}

const std::vector<tagStatusEntry>& CDriveRegisters::Status() const {
    return m_data.status->entries;
}

const std::vector<tagSignalEntry>& CDriveRegisters::Signals() const {
    const auto& preferred =
        m_linkType == kLinkEthernet ? m_data.ethernetSignals : m_data.serialSignals;
    if (preferred)
        return preferred->entries;
    if (m_data.serialSignals)
        return m_data.serialSignals->entries;
    return kNoSignals;
}

// Returns either the fixed value or the stored value of the referred parameter. A reference to no
// known parameter yields -32768 when signed and 0xFFFF when not.
int32_t CDriveRegisters::LimitValue(const tagLimitValue& limit, bool isSigned) const {
    if (!limit.bReference)
        return limit.nValue;
    const auto it = m_byCode.find(limit.nValue);
    return it == m_byCode.end() ? (isSigned ? -32768 : 0xFFFF)
                                : AsStored(m_parameters[it->second].value, isSigned);
}

// The checks run in order: attribute 2 is refused, attribute 1 is refused while running, then the
// range, then the option list. For example, a signed parameter limited to -10..10 accepts 0xFFF6,
// which is read as -10.
uint8_t CDriveRegisters::CheckWrite(int index, uint16_t value, bool running) const {
    const tagParameter& p = Parameter(index);
    if (p.nAttribute == 2)
        return kExceptionAddress;
    if (p.nAttribute == 1 && running)
        return kExceptionBusy;
    const bool isSigned = p.nScale < 0;
    const int32_t v = AsStored(value, isSigned);
    if (v < LimitValue(p.minimum, isSigned) || v > LimitValue(p.maximum, isSigned))
        return kExceptionValue;
    // The option list is enforced only for options display with at least one option.
    if (p.nDisplayType == kDisplayOptions && !p.options.empty() &&
        std::none_of(p.options.begin(), p.options.end(),
                     [v](const tagOption& o) { return o.nValue == v; }))
        return kExceptionValue;
    return 0;
}

// Only Parameter registers count, so an address taken over by a fixed or table register returns
// -1.
int CDriveRegisters::ParameterAt(int32_t address) const {
    if (address < 0 || address > 0xFFFF)
        return -1;
    const tagRegister* r = Find(static_cast<uint16_t>(address));
    return r && r->kind == enRegKind::Parameter ? r->index : -1;
}

// The group's parameter is found by position and then looked up by code, so a parameter skipped
// for its address returns -1.
int CDriveRegisters::ParameterAt(int group, int position) const {
    const tagParameter* p = m_data.Parameter(group, position);
    if (p == nullptr)
        return -1;
    const auto it = m_byCode.find(group * 65536 + p->nNumber);
    return it == m_byCode.end() ? -1 : it->second;
}
