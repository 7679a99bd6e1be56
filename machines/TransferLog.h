#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One parameter handled by the last upload or download.
struct tagTransferResult {
    int nStatus = 0; // 1 transferred, 0 failed
    int nGroup = 0;
    int nNumber = 0;
    std::string strText;      // the value read, or the value written; "" when none is known
    uint16_t wValue = 0xFFFF; // the same value raw (option parameters show their option)
    bool bValueKnown = false; // wValue holds a value (strText is made from it)
    uint8_t byResult = 0;     // the transaction's result code; 0 when transferred
    bool bWrite = false;      // a download's write, else an upload's read
    bool bSpecial = false;    // a parameter set on the drive itself (special mode 2)

    // The language keys of the result dialog's reason: the special-parameter text, or
    // no answer against a refusal; then while reading or while writing.
    const char* ReasonKey() const;
    const char* DirectionKey() const;
};

// The transfer state of a machine object: the blocks of an upload or download still
// waiting for their answer, and the results of those answered or given up. Blocks are
// listed before they are queued, as an answer may come before the queuing returns.
// Every operation takes the log's own lock, which is never held while calling out.
class CTransferLog {
public:
    // A block of registers and its parameters with status 0 and the texts known so far.
    void Add(uint32_t reg, uint32_t count, std::vector<tagTransferResult> parameters);
    // Takes a listed block off the pending list; nothing when none matches.
    std::optional<std::vector<tagTransferResult>> Take(uint32_t reg, uint32_t count);
    // A block taken off that will not be answered (its task was refused): forgotten.
    void Forget(uint32_t count);
    void Record(const std::vector<tagTransferResult>& results);
    // Every pending block failed with this result (the link went); their register count.
    uint32_t Abandon(uint8_t result);
    // Empties the pending list, the results and the total.
    void Clear();

    size_t PendingBlocks() const;
    // Parameters (registers) of the blocks listed since the last clear.
    uint32_t Total() const;
    std::vector<tagTransferResult> Results() const;
    size_t FailedCount() const;

private:
    struct tagBlock {
        uint32_t nRegister;
        uint32_t nCount;
        std::vector<tagTransferResult> parameters;
    };

    mutable std::mutex m_mutex;
    std::vector<tagBlock> m_pending;
    std::vector<tagTransferResult> m_results;
    uint32_t m_total = 0;
};
