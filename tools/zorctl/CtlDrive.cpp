/*
 * Wraps one project drive around a CMachine that posts its events back into this object's
 * PostMessage. PostMessage counts upload blocks, stops and notices under a mutex and wakes waiters
 * through a condition variable. Reads and writes snapshot those counters with Counts before a
 * transfer starts. WaitTransfer then measures progress as the growth since that snapshot, so
 * transfers made one after another on a drive never need the counters reset. Simpler waits (on
 * line, version, current fault) poll the machine object's own state through WaitUntil. The rest
 * formats name, link, version and parameter values from the project record and the model data.
 */
#include "CtlDrive.h"

#include "KSLanHandle.h"
#include "MachineDefine.h"
#include "ModelData.h"
#include "ParameterFile.h"
#include "ValueText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Machine list columns (values[] holds columns 1 to 14).
constexpr size_t kColStartUpEthernet = 0;
// Indexes into values[], so column 1 is index 0 and column 2 is index 1.
constexpr size_t kColStartUpSerial = 1;
constexpr size_t kColHiddenGroup = 4;

// A transfer task takes at most 3 attempts of 1 s before the machine object gives up.
constexpr auto kTransferTaskBound = std::chrono::milliseconds(3500);
// A transfer's deadline is this margin plus one task bound per task. For example, 10 tasks give 5
// s + 10 × 3.5 s = 40 s.
constexpr auto kTransferMargin = std::chrono::seconds(5);
// The longest CurrentFault waits for the fault watch before taking whatever PendingFault reports.
constexpr int kFaultWatchWaitMs = 2500;
// WaitUntil re-reads its condition at least this often, because the machine state it reads may
// change without any post to this object.
constexpr auto kConditionPoll = std::chrono::milliseconds(20);

std::string IpText(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
           std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

} // namespace

// With a null lan, the model-dependent text stays empty.
CCtlDrive::CCtlDrive(const tagConverterInfo& info, std::shared_ptr<const CModelData> model,
                     const tagMachineListRecord* record, const CKSLanHandle* lan)
    : m_info(info), m_model(std::move(model)), m_record(record),
      m_modelDependentText(lan ? lan->LoadIniString("IDS_TYPE_MACHINE") : "") {
    // The machine object gets this object as its message target, so from here on its threads may
    // call PostMessage.
    m_machine = std::make_unique<CMachine>(info, nullptr, tagMachineSetup{this, lan, true});
}

CCtlDrive::~CCtlDrive() {
    // Members are destroyed in reverse declaration order. Without this reset, the mutex, condition
    // variable and counters would go before the machine object whose threads still call
    // PostMessage.
    m_machine.reset(); // its threads and callbacks end before the counters go
}

std::string CCtlDrive::Name() const {
    return m_info.strSecondName.empty() ? m_info.strKey : m_info.strSecondName;
}

std::string CCtlDrive::LinkText() const {
    // nLinkType 1 is the UDP link; any other value is shown as a serial port.
    if (m_info.nLinkType == 1)
        return IpText(static_cast<uint32_t>(m_info.nEthernetAddress)) + ":" +
               std::to_string(m_info.nEthernetPort1);
    return "COM" + std::to_string(m_info.nSerialPort);
}

std::string CCtlDrive::AddressText() const {
    return m_info.nLinkType == 1 ? IpText(static_cast<uint32_t>(m_info.nEthernetAddress))
                                 : std::to_string(m_info.nSerialAddress);
}

std::string CCtlDrive::LinkGroup() const {
    // A UDP drive is a peer of its own; drives on one serial port share the line.
    return m_info.nLinkType == 1 ? "udp " + LinkText() + " " + AddressText() : LinkText();
}

int CCtlDrive::HiddenGroup() const {
    // -1 when the drive has no machine-list record.
    return m_record ? m_record->values[kColHiddenGroup] : -1;
}

bool CCtlDrive::Connect() {
    return m_machine->Reconnect(m_info);
}

bool CCtlDrive::WaitUntil(const std::function<bool()>& condition, int timeOutMs) {
    // The condition reads the machine object, never under this object's lock, which
    // the machine object's callbacks take to post.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeOutMs);
    while (!condition()) {
        // The deadline is tested only after the condition, so a timeOutMs of 0 still checks the
        // condition once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock lock(m_mutex);
        // A post wakes this wait early. Either way the loop re-reads the condition, so a missed
        // notification delays it by at most one poll.
        m_changed.wait_for(lock, kConditionPoll);
    }
    return true;
}

bool CCtlDrive::WaitOnline(int timeOutMs) {
    return WaitUntil([&] { return m_machine->GetConnectState() == kMachineConnected; }, timeOutMs);
}

std::string CCtlDrive::Version(int timeOutMs) {
    if (m_record == nullptr)
        return "";
    // Picks the start-up register column by link type: the Ethernet one for UDP drives, the serial
    // one otherwise.
    const int32_t reg =
        m_record->values[m_info.nLinkType == 1 ? kColStartUpEthernet : kColStartUpSerial];
    // A negative register is clamped to 0 only so the cast to unsigned is defined; the check below
    // still rejects it.
    const int slot = m_machine->Data().SlotOfRegister(static_cast<uint32_t>(std::max(reg, 0)));
    if (reg < 0 || slot < 0)
        return "";
    uint16_t value = CMachineDecoder::kUnknown;
    // The wait's own result is ignored, because value itself tells whether the read arrived in
    // time.
    WaitUntil(
        [&] {
            value = m_machine->Data().SlotValue(slot);
            return value != CMachineDecoder::kUnknown;
        },
        timeOutMs);
    return value == CMachineDecoder::kUnknown ? "" : VersionText(value);
}

std::string CCtlDrive::VersionText(uint16_t w) {
    // The unit information view's form of a version word.
    char text[32];
    // Traced with w = 0x0285: (1, 1) gives 11, (0, 1) gives 01 and the low bits give 1, so the
    // text is "V11.01.1".
    std::snprintf(text, sizeof text, "V%d.%02d.%d", 10 * ((w >> 9) & 7) + ((w >> 7) & 3),
                  10 * ((w >> 5) & 3) + ((w >> 2) & 7), w & 3);
    return text;
}

CCtlDrive::tagCounts CCtlDrive::Counts() const {
    // The snapshot a transfer is measured from, taken under the same lock PostMessage uses.
    std::lock_guard lock(m_mutex);
    return {m_blocks, m_stopped, m_notices.size()};
}

bool CCtlDrive::WaitTransfer(const tagCounts& before, size_t tasks, const Progress& progress,
                             const std::vector<uint32_t>& registers,
                             std::vector<uint32_t>& refused) {
    const auto deadline =
        std::chrono::steady_clock::now() + kTransferMargin + kTransferTaskBound * tasks;
    std::unique_lock lock(m_mutex);
    // SIZE_MAX forces a first progress call with done = 0 before anything has arrived.
    size_t shown = SIZE_MAX;
    while (true) {
        const size_t done = m_blocks - before.blocks;
        if (progress && done != shown) {
            shown = done;
            // The callback runs unlocked so it cannot hold up PostMessage. The loop then restarts
            // to re-read counters that may have moved meanwhile.
            lock.unlock();
            progress(static_cast<int>(done), static_cast<int>(tasks));
            lock.lock();
            continue;
        }
        // A stop posted by the machine object ends the wait early and is returned as false below.
        if (m_stopped != before.stopped || done >= tasks)
            break;
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout)
            return false;
    }
    // Answers with a drive's refusal are posted as notices of their first register.
    for (size_t i = before.notices; i < m_notices.size(); ++i) {
        // A notice packs the register in the high 16 bits and a code in the low 16. For example,
        // 0x01230002 refuses register 0x123 when it is one of this transfer's registers.
        const auto reg = static_cast<uint32_t>(m_notices[i] >> 16);
        const auto low = static_cast<uint32_t>(m_notices[i] & 0xFFFF);
        if (low >= 1 && low < 100 && std::count(registers.begin(), registers.end(), reg))
            refused.push_back(reg);
    }
    return m_stopped == before.stopped;
}

bool CCtlDrive::ReadAll(const Progress& progress) {
    // Each block word carries its first register in its high 16 bits.
    const std::vector<uint32_t> blocks = m_machine->ReadBlocks();
    std::vector<uint32_t> registers;
    for (uint32_t block : blocks)
        registers.push_back(block >> 16);
    const tagCounts before = Counts();
    if (!m_machine->ReadAllParameters())
        return false;
    std::vector<uint32_t> refused;
    // False on a time-out, on a stop, or on any refused block.
    return WaitTransfer(before, blocks.size(), progress, registers, refused) && refused.empty();
}

bool CCtlDrive::Write(const std::vector<tagDownloadItem>& items, const Progress& progress,
                      std::vector<tagDownloadItem>& failed) {
    const int linkKind = m_info.nLinkType == 1 ? kLinkEthernet : kLinkSerial;
    const auto writes = CPollPlan::DownloadWrites(*m_model, linkKind, items);
    // Nothing to write counts as success and leaves the drive untouched.
    if (writes.empty())
        return true;
    std::vector<uint32_t> registers;
    for (const tagDownloadWrite& write : writes)
        registers.push_back(write.nRegister);
    const tagCounts before = Counts();
    // Only the counts and registers come from writes; the items themselves go to the machine
    // object.
    if (!m_machine->WriteParameterList(items))
        return false;
    std::vector<uint32_t> refused;
    const bool finished = WaitTransfer(before, writes.size(), progress, registers, refused);
    // A refused write of several registers refuses all of them.
    for (const tagDownloadWrite& write : writes) {
        if (std::count(refused.begin(), refused.end(), write.nRegister) == 0)
            continue;
        // Register nRegister + i holds values[i]. Registers with no parameter on this link are
        // skipped.
        for (uint32_t i = 0; i < write.values.size(); ++i) {
            const int32_t code =
                m_model->ParameterByAddress(static_cast<int32_t>(write.nRegister + i), linkKind);
            if (code < 0)
                continue;
            const tagParameter* p = m_model->Parameter(code >> 16, code & 0xFFFF);
            // Records the group, the parameter's number (0 when the model has no parameter at that
            // position) and the value sent.
            failed.push_back({code >> 16, p ? p->nNumber : 0, write.values[i]});
        }
    }
    // Refusals alone still return true; callers see them through failed.
    return finished;
}

int32_t CCtlDrive::CurrentFault() {
    // The machine object reads the fault register every second and reports only a
    // fault that begins; a drive without one is known after a read or two.
    WaitUntil([&] { return m_machine->PendingFault() >= 0; }, kFaultWatchWaitMs);
    // Still -1 after the wait when the drive reported no fault in time.
    return m_machine->PendingFault();
}

uint16_t CCtlDrive::Value(int group, int number) const {
    return m_machine->Data().ParameterValue(group, number);
}

std::string CCtlDrive::ValueText(int group, int position, uint16_t value) const {
    const tagParameter* p = m_model->Parameter(group, position);
    if (p == nullptr)
        return CValueText::Scaled(1, value, HexNumbering());
    if (p->nDisplayType == kDisplayOptions)
        for (const tagOption& option : p->options)
            if (option.nValue == value)
                return option.text;
    return CValueText::Parameter(*p, value, HexNumbering(), m_modelDependentText);
}

std::string CCtlDrive::CodeLabel(int group, int number) const {
    return CValueText::CodeLabel(group, number, HexNumbering());
}

std::vector<tagParameterRecord> CCtlDrive::CurrentRecords() const {
    return CParameterFile::Records(*m_model, HiddenGroup(),
                                   [this](int group, int number) { return Value(group, number); });
}

void CCtlDrive::PostMessage(uint32_t nMessage, uintptr_t, intptr_t lParam) {
    {
        std::lock_guard lock(m_mutex);
        // Other messages change no counter but still wake the waiters below.
        if (nMessage == WM_MACHINE_UPLOAD_BLOCK)
            ++m_blocks;
        else if (nMessage == WM_MACHINE_UPLOAD_STOPPED)
            ++m_stopped;
        else if (nMessage == WM_MACHINE_NOTICE)
            m_notices.push_back(lParam);
    }
    // Notifies after the lock is released, so woken waiters need not block on it again.
    m_changed.notify_all();
}
