/*
 * Simulates one drive behind a register map. Read, Write and the control calls take the mutex and
 * call Sync, which advances the physics to the shared clock and trips any scheduled faults that
 * are due. Each address is then dispatched by the kind CDriveRegisters gives it. Parameters are
 * stored in CDriveRegisters, while status, signal and unit words are computed from CDrivePhysics
 * on every read and scaled into 16-bit words. A trip fills the fault-record parameters, trips the
 * physics and copies the fault state into its parameters, and a reset clears the physics and
 * repeats that copy.
 */
#include "SimDrive.h"

#include "ModelData.h"
#include "SimClock.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr int kOwnChannels = 4;
constexpr double kPi = 3.14159265358979323846;

// These quantities are bit patterns or codes, so their raw word is passed through without scaling.
bool IsWordQuantity(enQuantity q) {
    return q == enQuantity::StatusWord || q == enQuantity::FaultWord ||
           q == enQuantity::AlarmWord || q == enQuantity::FaultCode;
}

// A physical value as the 16-bit word of a value with this scale.
uint16_t ToWord(double value, double scale, bool isSigned) {
    // The value is rounded and then clamped to the word's range, so it saturates instead of
    // wrapping. For example, -1.5 at scale 10 gives -15, stored as 0xFFF1, and 70000 unsigned
    // gives 65535.
    const double raw = std::round(value * scale);
    if (isSigned)
        return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(raw, -32768.0, 32767.0)));
    return static_cast<uint16_t>(std::clamp(raw, 0.0, 65535.0));
}

// Full-scale words of the scaling types: 4096, 16384, 32767, 2896 (peak of the rated).
double FullScale(int type) {
    switch (type) {
    case 1:
    case 2:
        return 4096.0;
    case 3:
    case 4:
        return 16384.0;
    case 5:
        return 32767.0;
    default:
        return 2896.0;
    }
}

} // namespace

// m_registers is built from *m_data, which already holds the moved pointer because m_data is
// declared before m_registers. bSerial picks which link's addresses the register map uses.
CSimDrive::CSimDrive(const tagDriveSetup& setup, std::shared_ptr<const CModelData> data,
                     const tagMachineListRecord& record, const std::string& modelDependentText,
                     CSimClock& clock, const tagMisbehaviourSetup& misbehaviour, uint32_t seed)
    : m_setup(setup), m_data(std::move(data)), m_clock(clock), m_misbehaviour(misbehaviour, seed),
      m_registers(*m_data, record, setup.bSerial ? kLinkSerial : kLinkEthernet,
                  modelDependentText) {}

void CSimDrive::Schedule(const tagFaultSetup& fault) {
    std::lock_guard lock(m_mutex);
    m_scheduled.push_back(fault);
}

void CSimDrive::SetVersion(uint16_t version) {
    std::lock_guard lock(m_mutex);
    // Machine list columns 1 (Ethernet) and 2 (serial): the register read after connecting.
    const int32_t address = m_registers.Record().values[m_setup.bSerial ? 1 : 0];
    const int index = m_registers.ParameterAt(address);
    if (index >= 0)
        m_registers.SetParameter(index, version);
}

// Called with m_mutex held. Each due fault first advances the physics to its own time and trips
// there, and only then does the physics move on to now. With now 5000 and a fault at 3000 the
// sequence is Advance(3000), Trip, Advance(5000). Faults not yet due stay queued.
void CSimDrive::Sync() {
    const uint64_t now = m_clock.Now();
    for (auto it = m_scheduled.begin(); it != m_scheduled.end();) {
        if (it->nAtMs > now) {
            ++it;
            continue;
        }
        m_physics.Advance(it->nAtMs);
        Trip(it->wCode);
        it = m_scheduled.erase(it);
    }
    m_physics.Advance(now);
}

// Stops at the first failing word: earlier words are already filled, but the exception is
// returned. The sum address + i is computed as int, so a range past 0xFFFF, such as 0xFFFE with
// count 3, is refused instead of wrapping. Count 0 returns 0 and touches nothing.
uint8_t CSimDrive::Read(uint16_t address, uint16_t count, uint16_t* words) {
    std::lock_guard lock(m_mutex);
    Sync();
    for (uint16_t i = 0; i < count; ++i) {
        if (address + i > 0xFFFF)
            return kExceptionAddress;
        if (const uint8_t e = ReadOne(static_cast<uint16_t>(address + i), words[i]))
            return e;
    }
    return 0;
}

uint8_t CSimDrive::ReadOne(uint16_t address, uint16_t& word) {
    const tagRegister* r = m_registers.Find(address);
    if (r == nullptr)
        return kExceptionAddress;
    switch (r->kind) {
    case enRegKind::Parameter:
        word = m_registers.ParameterValue(r->index);
        break;
    case enRegKind::Status:
        word = StatusValue(m_registers.Status().at(r->index));
        break;
    case enRegKind::Identity:
        if (m_misbehaviour.NoIdentity())
            return kExceptionAddress;
        word = m_registers.ModelCode();
        break;
    case enRegKind::UnitWord:
        word = UnitWord(r->index);
        break;
    case enRegKind::ScopeBlock:
        word = m_registers.ScopeBlock(r->index);
        break;
    case enRegKind::Signal:
        word = SignalWord(r->index, static_cast<double>(m_clock.Now()));
        break;
    default:
        word = 0; // command registers read as 0
    }
    return 0;
}

// Works in two passes: every word is checked before any is written, so an exception leaves the
// registers and the physics unchanged.
uint8_t CSimDrive::Write(uint16_t address, const uint16_t* words, uint16_t count) {
    std::lock_guard lock(m_mutex);
    Sync();
    for (uint16_t i = 0; i < count; ++i) {
        if (address + i > 0xFFFF)
            return kExceptionAddress;
        if (const uint8_t e = CheckOne(static_cast<uint16_t>(address + i), words[i]))
            return e;
    }
    for (uint16_t i = 0; i < count; ++i)
        WriteOne(static_cast<uint16_t>(address + i), words[i]);
    return 0;
}

uint8_t CSimDrive::CheckOne(uint16_t address, uint16_t value) const {
    // Command addresses are tested before the register lookup and accept only 0 or 1.
    if (CDriveRegisters::IsCommand(address))
        return value <= 1 ? 0 : kExceptionValue;
    const tagRegister* r = m_registers.Find(address);
    if (r == nullptr)
        return kExceptionAddress;
    switch (r->kind) {
    case enRegKind::Parameter:
        return m_registers.CheckWrite(r->index, value, m_physics.IsRunning());
    case enRegKind::ScopeCommand:
        return 0;
    case enRegKind::ScopeBlock:
        return value <= 20 ? 0 : kExceptionValue;
    default:
        return kExceptionAddress;
    }
}

void CSimDrive::WriteOne(uint16_t address, uint16_t value) {
    if (CDriveRegisters::IsCommand(address)) {
        Command(address, value);
        return;
    }
    // CheckOne has already accepted this address, so Find returns a register here. ScopeCommand
    // writes are accepted but change nothing.
    const tagRegister* r = m_registers.Find(address);
    if (r->kind == enRegKind::Parameter)
        m_registers.SetParameter(r->index, value);
    else if (r->kind == enRegKind::ScopeBlock)
        m_registers.SetScopeBlock(r->index, value);
}

void CSimDrive::Command(uint16_t address, uint16_t value) {
    // Jog follows the value, 1 starting it and 0 ending it. The other commands act only on 1, and
    // any command address other than 0x1000 to 0x1003 resets the fault and rewrites the fault and
    // alarm words.
    if (address == 0x1003) {
        m_physics.Jog(value == 1);
        return;
    }
    if (value != 1)
        return;
    switch (address) {
    case 0x1000:
        m_physics.Run();
        break;
    case 0x1001:
        m_physics.Stop(false);
        break;
    case 0x1002:
        m_physics.Stop(true);
        break;
    default:
        m_physics.Reset();
        SetFaultWords();
    }
}

void CSimDrive::InjectFault(uint16_t code) {
    std::lock_guard lock(m_mutex);
    Sync();
    Trip(code);
}

void CSimDrive::ResetFault() {
    std::lock_guard lock(m_mutex);
    Sync();
    m_physics.Reset();
    SetFaultWords();
}

bool CSimDrive::IsBitMapped() const {
    // values[11] counts the fault words: more than one means the fault state is a set of bit
    // words, otherwise it is a single fault-code register.
    return m_registers.Record().values[11] > 1; // several fault words
}

void CSimDrive::Trip(uint16_t code) {
    // The record is filled before m_physics.Trip is called, so its values and its running flag
    // come from the physics as it stood before the trip. The fault words are written last.
    FillFaultRecord(code);
    m_physics.Trip(code, IsBitMapped());
    SetFaultWords();
}

// The first fault-record parameter: group and position packed by 256 (by 100 for
// VX7100), or directly its address for eVARG.
int CSimDrive::FaultRecordStart() const {
    const int32_t start = m_registers.Record().values[9];
    const std::string& model = m_registers.Record().name;
    // A start of 1808 (0x0710) gives group 7, position 16; for VX7100 a start of 710 gives group
    // 7, position 10. A negative result means there is no such parameter.
    if (model == "eVARG")
        return m_registers.ParameterAt(start);
    return model == "VX7100" ? m_registers.ParameterAt(start / 100, start % 100)
                             : m_registers.ParameterAt(start / 256, start % 256);
}

void CSimDrive::FillFaultRecord(uint16_t code) {
    const int first = FaultRecordStart();
    if (first < 0)
        return;
    // The record covers values[10] consecutive addresses of the link in use, beginning at the
    // first record parameter; addresses with no parameter are skipped.
    const int32_t firstAddress = m_setup.bSerial ? m_registers.Parameter(first).nSerialAddr
                                                 : m_registers.Parameter(first).nEthernetAddr;
    const uint64_t now = m_clock.Now();
    for (int32_t i = 0; i < m_registers.Record().values[10]; ++i) {
        const int index = m_registers.ParameterAt(firstAddress + i);
        if (index < 0)
            continue;
        const tagParameter& p = m_registers.Parameter(index);
        const std::string& name = p.name;
        double value = m_physics.Value(CDrivePhysics::Classify(name), static_cast<double>(now));
        // Name matches replace the physics value, and the first match wins. A now of 90,000,000 ms
        // gives hour 1 (25 mod 24), and code 40 gives position 5 (40 mod 36 + 1), so positions run
        // from 1 to 36.
        if (name.find("hour") != std::string::npos)
            value = static_cast<double>(now / 3'600'000 % 24);
        else if (name.find("minute") != std::string::npos)
            value = static_cast<double>(now / 60'000 % 60);
        else if (name.find("position") != std::string::npos)
            value = code % 36 + 1;
        else if (name.find("terminal") != std::string::npos)
            value = m_physics.IsRunning() ? 1 : 0;
        // Replaced values are scaled as well: a negative nScale marks the parameter as signed, and
        // hour 1 at scale 10 is stored as 10.
        m_registers.SetParameter(index, ToWord(value, std::abs(p.nScale), p.nScale < 0));
    }
}

// Copies the fault state into the fault register, the fault words and the alarm words.
void CSimDrive::SetFaultWords() {
    const auto& record = m_registers.Record().values;
    // record[8] holds the fault register: in single-code mode it is a group and position packed by
    // 256, and when bit-mapped it is the address of the first fault word.
    const int32_t faultRegister = record[8];
    if (!IsBitMapped()) {
        const int index = m_registers.ParameterAt(faultRegister / 256, faultRegister % 256);
        if (index >= 0) {
            const uint16_t code = m_physics.FaultCode();
            m_registers.SetParameter(index, code != 0 ? code : static_cast<uint16_t>(record[7]));
        }
    } else {
        for (int k = 0; k < record[11] && k < CDrivePhysics::kFaultWords; ++k) {
            const int index = m_registers.ParameterAt(faultRegister + k);
            if (index >= 0)
                m_registers.SetParameter(index, m_physics.FaultWord(k));
        }
    }
    // The alarm words are the "Alarm word" parameters beside the fault words.
    const int faultIndex = IsBitMapped() ? m_registers.ParameterAt(faultRegister)
                                         : m_registers.ParameterAt(faultRegister / 256, 0);
    if (faultIndex < 0)
        return;
    // Alarm words are assigned in parameter-index order within the fault register's group, and
    // rfind at position 0 acts as a prefix test. Alarm parameters beyond kAlarmWords are set to 0.
    const int group = m_registers.ParameterGroup(faultIndex);
    int alarm = 0;
    for (int i = 0; i < m_registers.ParameterCount(); ++i)
        if (m_registers.ParameterGroup(i) == group &&
            m_registers.Parameter(i).name.rfind("Alarm word", 0) == 0) {
            m_registers.SetParameter(
                i, alarm < CDrivePhysics::kAlarmWords ? m_physics.AlarmWord(alarm) : 0);
            ++alarm;
        }
}

uint16_t CSimDrive::StatusValue(const tagStatusEntry& entry) const {
    const enQuantity q = CDrivePhysics::Classify(entry.name);
    const double value = m_physics.Value(q, static_cast<double>(m_clock.Now()));
    if (IsWordQuantity(q))
        return static_cast<uint16_t>(value);
    return ToWord(value, std::abs(entry.nScale), entry.nScale < 0);
}

uint16_t CSimDrive::UnitWord(int index) const {
    // The unit count is clamped to 0 to 16 so the shift stays in range and the mask fits a word: 3
    // units give 0x0007 and 16 give 0xFFFF.
    const int32_t units = std::clamp(m_registers.Record().values[13], 0, 16);
    if (index >= 0xEA && index <= 0xEC)
        return static_cast<uint16_t>((1u << units) - 1);
    if (index < 9 || index > 0xD2)
        return 0;
    switch (index % 3) {
    case 0: // unit state word: bit 0 running, bit 1 fault
        return static_cast<uint16_t>((m_physics.IsRunning() ? 1 : 0) |
                                     (m_physics.HasFault() ? 2 : 0));
    case 1: // unit DC voltage, 0.1 V
        return static_cast<uint16_t>(6500 + index % 7);
    default: // software version V11.01.1
        return 0x0285;
    }
}

uint16_t CSimDrive::SignalWord(int signal, double tMs) const {
    const auto& signals = m_registers.Signals();
    // When no word row has the bit row's nValueA, the bit row itself is used.
    const tagSignalEntry* row = &signals.at(signal);
    // A bit row carries the word of its register.
    if (row->nFlag != 0)
        for (const auto& s : signals)
            if (s.nValueA == row->nValueA && s.nFlag == 0) {
                row = &s;
                break;
            }
    const enQuantity q = CDrivePhysics::Classify(row->name);
    const double value = m_physics.Value(q, tMs);
    if (IsWordQuantity(q))
        return static_cast<uint16_t>(value);
    const int16_t scale = static_cast<int16_t>(row->wValueB);
    const bool isSigned = scale < 0 || row->nValueE < 0;
    // The term 1 + sin runs from 0 to 2 over a 2000 ms period. With nValueD 500 the wave peaks at
    // 100 at 500 ms.
    if (q == enQuantity::None) // a slow wave over a fifth of the display range
        return ToWord(row->nValueD * 0.1 * (1.0 + std::sin(2.0 * kPi * tMs / 2000.0)), 1.0,
                      isSigned);
    // Type 0 scales by the row's scale, with 0 treated as 1. Types 1 and 3 take the value as a
    // share of fFactor, other types as a share of the quantity's nominal, and either share is
    // multiplied by the type's full-scale word. For example, 25 with fFactor 50 in type 1 gives
    // 2048.
    switch (row->nType) {
    case 0:
        return ToWord(value, std::abs(scale == 0 ? 1 : scale), isSigned);
    case 1:
    case 3:
        return ToWord(value / (row->fFactor != 0 ? row->fFactor : 1.0f), FullScale(row->nType),
                      isSigned);
    default:
        return ToWord(value / CDrivePhysics::Nominal(q), FullScale(row->nType), isSigned);
    }
}

// A single Sync brings the physics to now; each sample then asks the physics for its own time,
// startMs + j * stepMs.
void CSimDrive::SignalWords(int signal, double startMs, double stepMs, uint16_t* words, int count) {
    std::lock_guard lock(m_mutex);
    Sync();
    for (int j = 0; j < count; ++j)
        words[j] = SignalWord(signal, startMs + stepMs * j);
}

// Called with m_mutex held. Each nonzero block word is paired with the first signal whose nValueF
// is that word's address, and words with no such signal are dropped. The sort orders by channel
// number, then by signal index.
std::vector<std::pair<uint16_t, int>> CSimDrive::ChannelsLocked() const {
    std::vector<std::pair<uint16_t, int>> channels;
    const auto& signals = m_registers.Signals();
    for (int i = 0; i < CDriveRegisters::kScopeBlockWords; ++i) {
        const uint16_t channel = m_registers.ScopeBlock(i);
        if (channel == 0)
            continue;
        for (size_t s = 0; s < signals.size(); ++s)
            if (signals[s].nValueF == CDriveRegisters::kScopeBlockBase + i) {
                channels.emplace_back(channel, static_cast<int>(s));
                break;
            }
    }
    std::sort(channels.begin(), channels.end());
    return channels;
}

std::vector<std::pair<uint16_t, int>> CSimDrive::ScopeChannels() {
    std::lock_guard lock(m_mutex);
    return ChannelsLocked();
}

std::vector<std::pair<uint16_t, int>> CSimDrive::OwnScopeChannels() {
    std::lock_guard lock(m_mutex);
    auto channels = ChannelsLocked();
    if (!channels.empty())
        return channels;
    const auto& signals = m_registers.Signals();
    // When the block is empty, the first four word signals (nFlag 0) become channels 1 to 4 in
    // signal order.
    for (size_t s = 0; s < signals.size() && channels.size() < kOwnChannels; ++s)
        if (signals[s].nFlag == 0)
            channels.emplace_back(static_cast<uint16_t>(channels.size() + 1), static_cast<int>(s));
    return channels;
}

std::string CSimDrive::Describe() {
    std::lock_guard lock(m_mutex);
    Sync();
    std::ostringstream out;
    out << m_setup.id << " " << m_registers.Record().name << ": "
        << (m_physics.HasFault()    ? "fault " + std::to_string(m_physics.FaultCode())
            : m_physics.IsRunning() ? "running"
                                    : "stopped")
        << ", " << m_physics.Value(enQuantity::Frequency, 0) << " Hz"
        << (m_misbehaviour.IsSilent(m_clock.Now()) ? ", not answering" : "");
    return out.str();
}
