#pragma once

#include "AnswerOutcome.h"
#include "CommuDefine.h"

#include <array>
#include <cstddef>
#include <span>

// Gathers the answer to one Modbus RTU request from bytes that arrive one at a time
// and judges it: wrong slave or function bytes are dropped, a complete answer is
// checked for length, CRC and echo, an exception answer ends the task with its code.
// Not thread-safe: its owner feeds it under its own lock.
class CSerialAnswerAssembler {
public:
    static constexpr size_t kBufferSize = 1024;

    // Starts the transaction of request and empties the buffer.
    void Begin(const tagTaskItem& request);

    // Appends one byte. On Finished for function 3 the register values are stored in
    // words (host order). After Finished, further bytes are ignored until Begin; after
    // Failed the buffer is empty again.
    tagAnswerOutcome Feed(uint8_t byte, std::span<uint16_t> words);

    size_t BufferedBytes() const { return m_length; }

private:
    tagAnswerOutcome JudgeNormal(std::span<uint16_t> words);
    tagAnswerOutcome JudgeException();
    bool CrcMatches() const;
    tagAnswerOutcome Fail(uint8_t byResult);

    std::array<uint8_t, kBufferSize> m_buffer{};
    size_t m_length = 0;
    bool m_active = false;
    uint8_t m_slave = 0;
    uint8_t m_function = 0;
    uint16_t m_regAddr = 0;
    uint32_t m_count = 0;
    uint16_t m_firstWord = 0;
};
