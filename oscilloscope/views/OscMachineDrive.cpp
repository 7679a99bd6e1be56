/*
 * Adapts a project's machine object to the exchange's drive interface. Writes, cyclic reads and
 * polling pass straight to the machine, and polling answers go to the shared serial feed tagged
 * with the drive number and the local time of day. OscDrive builds what a channel needs from the
 * drive, including a reader for its parameter words.
 */
#include "OscMachineDrive.h"

#include "LocalClock.h"
#include "Machine.h"
#include "MachineDefine.h"
#include "ModelRegistry.h"
#include "OscSerialFeed.h"

#include <atomic>

namespace {

std::shared_ptr<CModelData> ModelOf(const CMachine& machine) {
    return CModelRegistry::Instance().Find(machine.ModelName(), "");
}

} // namespace

COscMachineDrive::COscMachineDrive(CMachine& machine, int driveNumber, COscSerialFeed& feed)
    : m_machine(machine), m_number(driveNumber), m_feed(feed) {}

bool COscMachineDrive::IsEthernet() const {
    return m_machine.LinkKind() == kLinkEthernet;
}

bool COscMachineDrive::IsBusy() const {
    return m_machine.GetConnectState() != kMachineConnected;
}

std::string COscMachineDrive::Model() const {
    return m_machine.ModelName();
}

const tagSignalTable* COscMachineDrive::SignalsOf(const CMachine& machine) {
    const std::shared_ptr<CModelData> model = ModelOf(machine);
    if (!model)
        return nullptr;
    // An Ethernet drive uses the Ethernet table only when its model defines one; otherwise, and
    // for every serial drive, the serial table is returned, which may itself be null.
    if (machine.LinkKind() == kLinkEthernet && model->ethernetSignals)
        return model->ethernetSignals.get();
    return model->serialSignals.get();
}

const tagSignalTable* COscMachineDrive::Signals() const {
    return SignalsOf(m_machine);
}

bool COscMachineDrive::WriteWord(uint32_t reg, uint16_t value) {
    return m_machine.WriteRegisters(reg, 1, &value, FUNC_WRITE_REGISTER);
}

bool COscMachineDrive::WriteBlock(uint32_t reg, const std::vector<uint16_t>& words) {
    // Multi-word writes pick the function code by link, while WriteWord always uses the
    // single-register code.
    const uint8_t func = IsEthernet() ? FUNC_WRITE_SEVERAL_UDP : FUNC_WRITE_REGISTERS;
    return m_machine.WriteRegisters(reg, static_cast<uint32_t>(words.size()), words.data(), func);
}

bool COscMachineDrive::ReadCyclic(uint32_t reg, uint32_t periodMs, uint32_t count) {
    return m_machine.ReadRegisters(reg, periodMs, count);
}

bool COscMachineDrive::StartPolling(const std::vector<uint32_t>& registers) {
    m_feed.Reset(m_number);
    return m_machine.StartOscilloPolling(
        registers,
        [feed = &m_feed, n = m_number](uint32_t reg, uint32_t count, const uint16_t* words) {
            feed->OnAnswer(n, reg, count, words, CLocalClock::MillisecondOfDay());
        });
}

void COscMachineDrive::StopPolling() {
    m_machine.StopOscilloPolling();
}

tagOscDrive COscMachineDrive::OscDrive() const {
    tagOscDrive drive;
    // Positions are zero-based: drive number 3 gets position 2.
    drive.nPosition = m_number - 1;
    drive.model = m_machine.ModelName();
    drive.subType = m_machine.SecondName();
    drive.nLinkKind = IsEthernet() ? kOscLinkEthernet : kOscLinkSerial;
    drive.pData = ModelOf(m_machine).get();
    // The decoder keeps each value word at a fixed address as an atomic 16-bit word;
    // the channel reads it as the plain word it holds.
    static_assert(sizeof(std::atomic<uint16_t>) == sizeof(uint16_t));
    // A parameter index packs group and number as group * 100 + number, so index 1205 reads group
    // 12, number 5; the pointer returned is the decoder's word itself.
    drive.ratedWord = [machine = &m_machine](int index) {
        return reinterpret_cast<const uint16_t*>(
            machine->Data().ParameterWord(index / 100, index % 100));
    };
    return drive;
}
