// CMachine: what the parameter, selection, history and transfer views ask of it.
#include "Machine.h"

#include "ConverterFile.h"
#include "MachineDefine.h"
#include "ModelData.h"
#include "ParameterFile.h"
#include "ValueText.h"

#include <algorithm>

namespace {

// This flag is process-wide and shared by every machine object. It is atomic, so views on any
// thread can switch it or read it without a lock.
std::atomic<bool> g_extendedMode{false};

// A selection code packs a group and a number into one value, for example P07.05 gives 7 * 65536 +
// 5 = 458757. That code is stored as the first value of a mark in the file.
constexpr int32_t kSelectionGroupFactor = 65536;
constexpr int kPasswordGroupVx7100 = 29;
constexpr int kPasswordGroup = 7;
// The fallback password code is the group times 256: 29 * 256 = 7424 for the VX7100, and 7 * 256 =
// 1792 for other models.
constexpr int kPasswordCodeFactor = 256;
constexpr size_t kColPasswordCode = 5; // machine list column 6
// Parameters the transfer dialogs mark: set on the drive itself.
constexpr int32_t kSpecialModeOnDrive = 2;

// The record carries one value and no strings. LoadSelection and the unselect loop read the code
// back from nValue[0].
tagValueInfo MarkRecord(int32_t code) {
    tagValueInfo mark;
    mark.nStrNum = 0;
    mark.nValueNum = 1;
    mark.nValue[0] = code;
    return mark;
}

int32_t SelectionCode(int group, int number) {
    return group * kSelectionGroupFactor + number;
}

} // namespace

// ---- groups and codes -------------------------------------------------------------

bool CMachine::ReadGroup(int group) {
    if (!m_data || m_pManager.load() == nullptr)
        return false;
    const std::vector<uint32_t> blocks = CPollPlan::GroupBlocks(*m_data, m_linkKind, group);
    // Every block is queued even after one has failed. The result is true only when the group has
    // at least one block and each of them was queued.
    bool queued = !blocks.empty();
    for (uint32_t block : blocks)
        queued &= ReadRegisters(block >> 16, 0, block & 0xFFFF);
    return queued;
}

uint32_t CMachine::GroupsOfRange(uint32_t reg, uint32_t count) const {
    // Sets bit g for each group that owns a function code in the range, for example slot 705 gives
    // group 7 and bit 0x80. Registers that map to no code are skipped.
    uint32_t groups = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (const int slot = m_decoder.SlotOfRegister(reg + i); slot >= 0)
            groups |= 1u << (slot / CMachineDecoder::kSlotsPerGroup);
    return groups;
}

int32_t CMachine::CodeRegister(int group, int number) const {
    if (!m_data)
        return -1;
    const int position = CPollPlan::Position(*m_data, group, number);
    // Returns -1 when the code has no position in the model's table. Otherwise it returns the
    // address on the current link kind.
    return position < 0 ? -1 : m_data->ParameterAddress(group, position, m_linkKind);
}

bool CMachine::WriteCode(int group, int number, uint16_t value) {
    const int32_t reg = CodeRegister(group, number);
    // A code with no register queues nothing and returns false.
    return reg >= 0 && WriteParameter(static_cast<uint32_t>(reg), value);
}

void CMachine::SetExtendedMode(bool on) {
    g_extendedMode = on;
}

bool CMachine::ExtendedMode() {
    return g_extendedMode.load();
}

int CMachine::HiddenGroup() const {
    // In extended mode -1 is returned, which hides no group.
    return ExtendedMode() ? -1 : ModelHiddenGroup();
}

int CMachine::PasswordCode() const {
    // The machine list names it (column 6); P29.00 and P07.00 are what it holds.
    if (m_record && m_record->values[kColPasswordCode] > 0)
        return m_record->values[kColPasswordCode];
    return (m_model == "VX7100" ? kPasswordGroupVx7100 : kPasswordGroup) * kPasswordCodeFactor;
}

// ---- selection and history --------------------------------------------------------

void CMachine::LoadSelection() {
    // Marks are added to the set without clearing it first, and marks that hold no value are
    // skipped.
    if (m_pFile == nullptr)
        return;
    std::lock_guard lock(m_selectionMutex);
    for (int i = 0; i < m_pFile->GetMarkCount(); ++i)
        if (const tagValueInfo* mark = m_pFile->GetMark(i); mark && mark->nValueNum > 0)
            m_selection.insert(mark->nValue[0]);
}

bool CMachine::SetSelected(int group, int number, bool selected) {
    // The bounds keep every selection code within the decoder's 30 groups of 100 numbers.
    if (group < 0 || group >= CMachineDecoder::kGroups || number < 0 ||
        number >= CMachineDecoder::kSlotsPerGroup)
        return false;
    const int32_t code = SelectionCode(group, number);
    std::lock_guard lock(m_selectionMutex);
    // Asking for the state the code already has changes nothing, so a true result always means the
    // set changed.
    if (m_selection.contains(code) == selected)
        return false;
    if (m_pFile != nullptr) {
        // The record lock is taken while the selection mutex is held. Any other path that takes
        // both must use the same order.
        std::lock_guard records(m_recordLock);
        // If the file refuses the mark, the in-memory set is left as it was.
        if (selected && !m_pFile->AddMark(MarkRecord(code)))
            return false;
        if (!selected) {
            // The loop runs backwards so that deleting a mark does not shift marks not yet
            // visited. Every duplicate mark of the code is removed.
            for (int i = m_pFile->GetMarkCount() - 1; i >= 0; --i) {
                const tagValueInfo* mark = m_pFile->GetMark(i);
                if (mark && mark->nValueNum > 0 && mark->nValue[0] == code)
                    m_pFile->DelMark(i);
            }
        }
    }
    // Without a file, the selection lives only in memory.
    if (selected)
        m_selection.insert(code);
    else
        m_selection.erase(code);
    return true;
}

bool CMachine::IsSelected(int group, int number) const {
    std::lock_guard lock(m_selectionMutex);
    return m_selection.contains(SelectionCode(group, number));
}

std::vector<int32_t> CMachine::SelectedCodes() const {
    std::lock_guard lock(m_selectionMutex);
    return {m_selection.begin(), m_selection.end()};
}

bool CMachine::AddModifyRecord(const tagValueInfo& record) {
    if (m_pFile == nullptr)
        return false;
    std::lock_guard lock(m_recordLock);
    // The oldest modify records are deleted first until there is room for one more. If a delete
    // fails, the new record is not added.
    while (m_pFile->GetModifyCount() >= kMaxModifyRecords)
        if (!m_pFile->DelModify(0))
            return false;
    return m_pFile->AddModify(record);
}

std::vector<tagValueInfo> CMachine::ModifyRecords() const {
    std::vector<tagValueInfo> records;
    if (m_pFile == nullptr)
        return records;
    std::lock_guard lock(m_recordLock);
    for (int i = 0; i < m_pFile->GetModifyCount(); ++i)
        if (const tagValueInfo* record = m_pFile->GetModify(i))
            records.push_back(*record);
    return records;
}

bool CMachine::RecordsOfDay(int type, int month, int day, std::vector<tagValueInfo>& records,
                            int first) const {
    // The output is cleared even when there is no file to copy from.
    records.clear();
    return m_pFile != nullptr && m_pFile->CopyByTime(type, month, day, records, first);
}

int CMachine::RecordCountOfDay(int type, int month, int day) const {
    // A result of -1 separates a machine with no file from a day that has zero records.
    return m_pFile == nullptr ? -1 : m_pFile->GetCountByTime(type, month, day);
}

// ---- transfers --------------------------------------------------------------------

uint32_t CMachine::ParameterCount() const {
    uint32_t count = 0;
    // The low 16 bits of each read block are its register count. For example, blocks with counts
    // 16 and 5 give 21.
    for (uint32_t block : m_readBlocks)
        count += block & 0xFFFF;
    return count;
}

void CMachine::ClearTransfer() {
    Modify(4, 0, TASK_STATE_REMOVE, TransferKey(0, 0), 0xFFFFFFFF);
    // The end flag is set and the record thread is woken only while blocks are still pending.
    if (m_transfers.PendingBlocks() > 0) {
        m_transferEnded = true; // what was answered is saved at once
        m_recordWake.Notify();
    }
    m_transfers.Clear();
}

enErrorMessage CMachine::SaveParameterFile(const std::string& path) const {
    if (!m_data)
        return FILE_BAD_ARGUMENT;
    const std::vector<tagParameterRecord> records =
        CParameterFile::Records(*m_data, ModelHiddenGroup(), [this](int group, int number) {
            return m_decoder.ParameterValue(group, number);
        });
    return CParameterFile::Write(path, m_model, records);
}

void CMachine::SetResultValue(tagTransferResult& result, std::optional<uint16_t> value) const {
    // Without a value to send, the one held; none while the drive never gave it.
    if (!value && m_decoder.IsRead(result.nGroup, result.nNumber))
        value = m_decoder.ParameterValue(result.nGroup, result.nNumber);
    // With no value, the result holds kUnknown and bValueKnown is false. A write result always
    // carries the value that was sent.
    result.wValue = value.value_or(CMachineDecoder::kUnknown);
    result.bValueKnown = value.has_value();
}

std::vector<tagTransferResult> CMachine::TransferResults() const {
    std::vector<tagTransferResult> results = m_transfers.Results();
    for (tagTransferResult& result : results)
        result.strText =
            result.bValueKnown ? ParameterText(result.nGroup, result.nNumber, result.wValue) : "";
    return results;
}

std::vector<tagTransferResult> CMachine::BlockParameters(uint32_t reg, uint32_t count,
                                                         const uint16_t* values) const {
    std::vector<tagTransferResult> parameters;
    for (uint32_t i = 0; i < count; ++i) {
        const int slot = m_decoder.SlotOfRegister(reg + i);
        // Registers without a function code produce no entry, so the vector can be shorter than
        // count.
        if (slot < 0)
            continue;
        tagTransferResult parameter;
        parameter.nGroup = slot / CMachineDecoder::kSlotsPerGroup;
        parameter.nNumber = slot % CMachineDecoder::kSlotsPerGroup;
        // A null values pointer marks the block as a read.
        parameter.bWrite = values != nullptr;
        SetResultValue(parameter, values ? std::optional<uint16_t>(values[i]) : std::nullopt);
        const int position = ParameterPosition(parameter.nGroup, parameter.nNumber);
        const tagParameter* definition =
            position < 0 ? nullptr : m_data->Parameter(parameter.nGroup, position);
        // A parameter is special only when it has a definition whose special mode is 2.
        parameter.bSpecial = definition && definition->nSpecialMode == kSpecialModeOnDrive;
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

void CMachine::CompleteBlock(std::vector<tagTransferResult>& parameters, const uint16_t* data,
                             uint8_t result) const {
    for (tagTransferResult& parameter : parameters) {
        parameter.byResult = result;
        // nStatus is 1 only when the result is RESULT_ACCEPTED; any other result gives 0.
        parameter.nStatus = result == RESULT_ACCEPTED ? 1 : 0;
        // A read's value is the one it brought (stored by now); a write's, the one sent.
        if (!parameter.bWrite && data != nullptr && result == RESULT_ACCEPTED)
            SetResultValue(parameter, std::nullopt);
    }
}
