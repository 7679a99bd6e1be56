/*
 * Tracks an upload or download under one mutex. Add lists a block as pending and adds its register
 * count to the total; when an answer arrives Take removes the matching block, and its results are
 * handed back through Record. Forget lowers the total for a block that will not be answered, and
 * Abandon moves every pending parameter into the results as failed. Results, FailedCount,
 * PendingBlocks and Total read this state under the same lock.
 */
#include "TransferLog.h"

#include "CommuDefine.h"

#include <algorithm>

const char* tagTransferResult::ReasonKey() const {
    if (bSpecial)
        return "IDS_DlgUpDownResult_str8";
    // Codes at or above RESULT_NO_ANSWER give the no-answer text, lower codes the refusal text.
    return byResult >= RESULT_NO_ANSWER ? "IDS_DlgUpDownResult_str9" : "IDS_DlgUpDownResult_str10";
}

const char* tagTransferResult::DirectionKey() const {
    return bWrite ? "IDS_DlgUpDownResult_str12" : "IDS_DlgUpDownResult_str11";
}

void CTransferLog::Add(uint32_t reg, uint32_t count, std::vector<tagTransferResult> parameters) {
    std::lock_guard lock(m_mutex);
    m_pending.push_back({reg, count, std::move(parameters)});
    m_total += count;
}

std::optional<std::vector<tagTransferResult>> CTransferLog::Take(uint32_t reg, uint32_t count) {
    std::lock_guard lock(m_mutex);
    // A block matches on register and count together; of equal blocks the first listed is taken.
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const tagBlock& b) {
        return b.nRegister == reg && b.nCount == count;
    });
    if (it == m_pending.end())
        return std::nullopt;
    // The parameters are moved out before the block is erased.
    std::vector<tagTransferResult> parameters = std::move(it->parameters);
    m_pending.erase(it);
    return parameters;
}

void CTransferLog::Forget(uint32_t count) {
    std::lock_guard lock(m_mutex);
    // min keeps the total from wrapping: 10 minus 15 gives 0.
    m_total -= std::min(m_total, count);
}

void CTransferLog::Record(const std::vector<tagTransferResult>& results) {
    std::lock_guard lock(m_mutex);
    m_results.insert(m_results.end(), results.begin(), results.end());
}

uint32_t CTransferLog::Abandon(uint8_t result) {
    std::lock_guard lock(m_mutex);
    uint32_t registers = 0;
    for (tagBlock& block : m_pending) {
        registers += block.nCount;
        for (tagTransferResult& parameter : block.parameters) {
            // Status 0 is what FailedCount counts.
            parameter.nStatus = 0;
            parameter.byResult = result;
            m_results.push_back(std::move(parameter));
        }
    }
    m_pending.clear();
    // Returns the abandoned register count; the total is left as it was.
    return registers;
}

void CTransferLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_pending.clear();
    m_results.clear();
    m_total = 0;
}

size_t CTransferLog::PendingBlocks() const {
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

uint32_t CTransferLog::Total() const {
    std::lock_guard lock(m_mutex);
    return m_total;
}

std::vector<tagTransferResult> CTransferLog::Results() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, made while the lock is held.
    return m_results;
}

size_t CTransferLog::FailedCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(
        std::count_if(m_results.begin(), m_results.end(),
                      [](const tagTransferResult& r) { return r.nStatus == 0; }));
}
