/*
 * Keeps the last known words of one drive as decoded from its answers: parameter values in fixed
 * slots per group, the model's monitored status entries, fault words, unit words and presence
 * words. The constructor marks every slot kUnknown and builds one register-to-slot index per link,
 * so StoreParameters maps each answered register with a single lookup on the decoder's link. One
 * mutex guards all stored data; parameter values are also atomics, so ParameterWord can hand out a
 * pointer that is read atomically without the lock. Store methods report what they filled, as a
 * group bitmask or a flag.
 */
#include "MachineDecoder.h"

#include "ModelData.h"

#include <algorithm>

namespace {

// The result is an index into the model's status entries, read by StatusWord and CopyReadings: 9
// for VX7100, 4 for VX620DCDC, 8 for any other name.
int StatusWordEntry(const std::string& model) {
    if (model == "VX7100")
        return 9;
    return model == "VX620DCDC" ? 4 : 8;
}

} // namespace

CMachineDecoder::CMachineDecoder(std::shared_ptr<const CModelData> model, int linkKind,
                                 const std::string& modelName)
    : m_model(std::move(model)), m_statusWordEntry(StatusWordEntry(modelName)),
      m_linkKind(linkKind), m_unitWords(kUnitLast - kUnitFirst + 1, kUnknown) {
    for (std::atomic<uint16_t>& value : m_values)
        value.store(kUnknown, std::memory_order_relaxed);
    IndexSlots();
    // One monitored word per status entry, so index i in StoreRun and entry in MonitoredValue name
    // the same entry; with no model or no status table it stays empty and every MonitoredValue is
    // kUnknown.
    const size_t entries = m_model && m_model->status ? m_model->status->entries.size() : 0;
    m_monitored.assign(entries, kUnknown);
}

int32_t CMachineDecoder::StatusAddress(const tagStatusEntry& entry) const {
    return m_linkKind == kLinkEthernet ? entry.nEthernetAddr : entry.nSerialAddr;
}

bool CMachineDecoder::StoreRun(uint32_t firstRegister, uint32_t count, const uint16_t* words) {
    if (!m_model || !m_model->status || words == nullptr)
        return false;
    std::lock_guard lock(m_mutex);
    bool stored = false;
    const auto& entries = m_model->status->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Computed in 64 bits so an entry below the answer's first register gives a negative
        // offset instead of wrapping: entry at 100 in an answer from 98 with 4 words stores
        // words[2], an entry at 97 gives -1 and is skipped, as is any entry whose address on this
        // link is below 1.
        const int64_t offset = int64_t{StatusAddress(entries[i])} - firstRegister;
        if (StatusAddress(entries[i]) < 1 || offset < 0 || offset >= count)
            continue;
        m_monitored[i] = words[offset];
        stored = true;
    }
    // Counts only answers that filled at least one entry; the record logic waits until this
    // reaches a minimum.
    if (stored)
        ++m_runAnswers;
    return stored;
}

// Every answer word is looked up, so the slots are indexed once per link: the first
// function code of groups 0 to 29 with the address wins, as in the device database.
void CMachineDecoder::IndexSlots() {
    if (!m_model)
        return;
    for (int link : {kLinkSerial, kLinkEthernet}) {
        for (int group = 0; group < kGroups; ++group) {
            for (int position = 0; position < m_model->ParameterCount(group); ++position) {
                const tagParameter* p = m_model->Parameter(group, position);
                const int32_t reg = m_model->ParameterAddress(group, position, link);
                // A negative address on this link, or a parameter number outside the group's
                // slots, leaves the parameter without a slot, so its answers are ignored.
                if (reg >= 0 && p->nNumber >= 0 && p->nNumber < kSlotsPerGroup)
                    m_slotByRegister[link].emplace(static_cast<uint32_t>(reg),
                                                   group * kSlotsPerGroup + p->nNumber);
            }
        }
    }
}

int CMachineDecoder::SlotOfRegister(uint32_t reg) const {
    // Any link kind other than Ethernet uses the serial table.
    const auto& slots = m_slotByRegister[m_linkKind == kLinkEthernet ? kLinkEthernet : kLinkSerial];
    const auto it = slots.find(reg);
    return it == slots.end() ? -1 : it->second;
}

CMachineDecoder::tagStored CMachineDecoder::StoreParameters(uint32_t firstRegister, uint32_t count,
                                                            const uint16_t* words) {
    tagStored stored;
    if (words == nullptr)
        return stored;
    for (uint32_t i = 0; i < count; ++i) {
        const int slot = SlotOfRegister(firstRegister + i);
        if (slot < 0)
            continue;
        const auto index = static_cast<size_t>(slot);
        const uint32_t group = 1u << (slot / kSlotsPerGroup);
        std::lock_guard lock(m_mutex);
        // A never-read slot counts as changed even when the word equals what it holds. The group
        // bit is 1 << group: slot 2 * kSlotsPerGroup + 5 sets bit 2. nTouched gets every group
        // with a stored slot, changed or not. The lock is taken per word, so readers may see an
        // answer half stored.
        if (m_values[index].load(std::memory_order_relaxed) != words[i] || m_readFlags[index] == 0)
            stored.nChanged |= group;
        stored.nTouched |= group;
        m_values[index].store(words[i], std::memory_order_relaxed);
        m_readFlags[index] = 1;
    }
    return stored;
}

bool CMachineDecoder::StoreUnitWords(uint32_t firstRegister, uint32_t count,
                                     const uint16_t* words) {
    if (words == nullptr)
        return false;
    std::lock_guard lock(m_mutex);
    bool stored = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t reg = firstRegister + i;
        // Words outside both the unit range and the presence window are dropped; the result is
        // true only if some word landed.
        if (reg >= kUnitFirst && reg <= kUnitLast) {
            m_unitWords[reg - kUnitFirst] = words[i];
            stored = true;
        } else if (reg >= kPresenceFirst && reg < kPresenceFirst + kPresenceWords) {
            m_presence[reg - kPresenceFirst] = words[i];
            stored = true;
        }
    }
    return stored;
}

void CMachineDecoder::StoreFaultWords(uint32_t count, const uint16_t* words) {
    std::lock_guard lock(m_mutex);
    // Replaces the previous fault words, keeping at most kMaxFaultWords; a shorter answer shrinks
    // the list. Requires words to point at count words when count is non-zero.
    m_faultWords.assign(words, words + std::min<uint32_t>(count, kMaxFaultWords));
}

uint16_t CMachineDecoder::ParameterValue(int group, int number) const {
    if (group < 0 || group >= kGroups || number < 0 || number >= kSlotsPerGroup)
        return kUnknown;
    return SlotValue(group * kSlotsPerGroup + number);
}

void CMachineDecoder::SetParameterValue(int group, int number, uint16_t value) {
    if (group >= 0 && group < kGroups && number >= 0 && number < kSlotsPerGroup)
        SetSlotValue(group * kSlotsPerGroup + number, value);
}

// An out-of-range slot reads as kUnknown, the same as a slot never set; IsRead tells the two apart
// for valid slots.
uint16_t CMachineDecoder::SlotValue(int slot) const {
    if (slot < 0 || slot >= kSlots)
        return kUnknown;
    std::lock_guard lock(m_mutex);
    return m_values[static_cast<size_t>(slot)].load(std::memory_order_relaxed);
}

// Points into the fixed value array, so the pointer stays valid as long as the decoder does.
const std::atomic<uint16_t>* CMachineDecoder::ParameterWord(int group, int number) const {
    if (group < 0 || group >= kGroups || number < 0 || number >= kSlotsPerGroup)
        return nullptr;
    return &m_values[static_cast<size_t>(group * kSlotsPerGroup + number)];
}

// Leaves the read flag as it was, so a value put back here does not count as read.
void CMachineDecoder::SetSlotValue(int slot, uint16_t value) {
    if (slot < 0 || slot >= kSlots)
        return;
    std::lock_guard lock(m_mutex);
    m_values[static_cast<size_t>(slot)].store(value, std::memory_order_relaxed);
}

std::array<uint16_t, CMachineDecoder::kSlotsPerGroup>
CMachineDecoder::GroupValues(int group) const {
    std::array<uint16_t, kSlotsPerGroup> values;
    values.fill(kUnknown);
    if (group < 0 || group >= kGroups)
        return values;
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < kSlotsPerGroup; ++i)
        values[static_cast<size_t>(i)] =
            m_values[static_cast<size_t>(group * kSlotsPerGroup + i)].load(
                std::memory_order_relaxed);
    return values;
}

bool CMachineDecoder::IsRead(int group, int number) const {
    if (group < 0 || group >= kGroups || number < 0 || number >= kSlotsPerGroup)
        return false;
    std::lock_guard lock(m_mutex);
    return m_readFlags[static_cast<size_t>(group * kSlotsPerGroup + number)] != 0;
}

void CMachineDecoder::ClearReadFlags() {
    std::lock_guard lock(m_mutex);
    m_readFlags.fill(0);
}

uint16_t CMachineDecoder::MonitoredValue(int entry) const {
    std::lock_guard lock(m_mutex);
    return entry >= 0 && static_cast<size_t>(entry) < m_monitored.size()
               ? m_monitored[static_cast<size_t>(entry)]
               : kUnknown;
}

uint16_t CMachineDecoder::StatusWord() const {
    return MonitoredValue(m_statusWordEntry);
}

std::vector<uint16_t> CMachineDecoder::MonitoredValues() const {
    std::lock_guard lock(m_mutex);
    return m_monitored;
}

std::vector<uint16_t> CMachineDecoder::FaultWords() const {
    std::lock_guard lock(m_mutex);
    return m_faultWords;
}

std::vector<uint16_t> CMachineDecoder::UnitWords() const {
    std::lock_guard lock(m_mutex);
    return m_unitWords;
}

std::array<uint16_t, CMachineDecoder::kPresenceWords> CMachineDecoder::PresenceWords() const {
    std::lock_guard lock(m_mutex);
    return m_presence;
}

void CMachineDecoder::CopyReadings(tagMachineReadings& readings) const {
    std::lock_guard lock(m_mutex);
    readings.monitored = m_monitored;
    // A status entry beyond the monitored words gives kUnknown, as StatusWord does through
    // MonitoredValue.
    readings.wStatusWord = static_cast<size_t>(m_statusWordEntry) < m_monitored.size()
                               ? m_monitored[static_cast<size_t>(m_statusWordEntry)]
                               : kUnknown;
    readings.faultWords = m_faultWords;
    readings.unitWords = m_unitWords;
    readings.presence = m_presence;
    readings.nRunAnswers = m_runAnswers;
}

int CMachineDecoder::RunAnswers() const {
    std::lock_guard lock(m_mutex);
    return m_runAnswers;
}
