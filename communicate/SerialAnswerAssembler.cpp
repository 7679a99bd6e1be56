/*
 * Reassembles a Modbus RTU answer byte by byte against the request Begin recorded. Feed keeps a
 * first byte only when it is the slave address, and a second only when it is the request's
 * function or that function with the exception bit; anything else empties the buffer, so noise
 * before the answer is skipped. Each further byte goes to JudgeNormal or JudgeException. These
 * wait for the exact expected length, then check the CRC and the echoed fields. A finished answer
 * deactivates the assembler until the next Begin; a failed one only empties the buffer.
 */
#include "SerialAnswerAssembler.h"

#include "Crc16.h"

namespace {

constexpr uint8_t kExceptionFlag = 0x80;
constexpr size_t kExceptionLength = 5;
constexpr size_t kWriteAnswerLength = 8;

constexpr tagAnswerOutcome kPending{enAnswerVerdict::None, 0};

} // namespace

void CSerialAnswerAssembler::Begin(const tagTaskItem& request) {
    m_length = 0;
    m_active = true;
    m_slave = static_cast<uint8_t>(request.nDevAddr);
    m_function = request.byFunCode;
    m_regAddr = static_cast<uint16_t>(request.nRegAddr);
    m_count = request.nCount;
    m_firstWord = request.wData[0];
}

tagAnswerOutcome CSerialAnswerAssembler::Feed(uint8_t byte, std::span<uint16_t> words) {
    if (!m_active)
        return kPending;
    // Only an answer longer than any request can ask for gets here: start over rather
    // than overrun the buffer.
    if (m_length == kBufferSize)
        m_length = 0;
    m_buffer[m_length++] = byte;

    if (m_length == 1) {
        if (byte != m_slave)
            m_length = 0;
        return kPending;
    }
    const uint8_t function = m_buffer[1];
    if (function == m_function)
        return JudgeNormal(words);
    if (function == static_cast<uint8_t>(m_function + kExceptionFlag))
        return JudgeException();
    m_length = 0;
    return kPending;
}

tagAnswerOutcome CSerialAnswerAssembler::JudgeNormal(std::span<uint16_t> words) {
    // Read answers hold slave, function, byte count, two bytes per register and the CRC; e.g. 10
    // registers give 25 bytes. Both write answers are 8 bytes.
    const size_t expected =
        m_function == FUNC_READ_REGISTERS ? 5 + 2 * static_cast<size_t>(m_count)
        : (m_function == FUNC_WRITE_REGISTER || m_function == FUNC_WRITE_REGISTERS)
            ? kWriteAnswerLength
            : 0;
    // Until the exact length is reached, the answer stays pending.
    if (expected == 0 || m_length != expected)
        return kPending;
    if (!CrcMatches())
        return Fail(RESULT_CHECKSUM_ERROR);

    const uint8_t* b = m_buffer.data();
    if (m_function == FUNC_READ_REGISTERS) {
        // The byte count must equal the data bytes received, two per register.
        if (b[2] != m_length - 5)
            return Fail(RESULT_MISMATCH);
        // Copies no more than the caller's span holds.
        for (size_t i = 0; i < m_count && i < words.size(); ++i)
            words[i] = static_cast<uint16_t>((b[3 + 2 * i] << 8) | b[4 + 2 * i]);
    } else if (m_function == FUNC_WRITE_REGISTER) {
        // A function 6 answer is checked by its echoed value only.
        if (b[4] != (m_firstWord >> 8) || b[5] != (m_firstWord & 0xFF))
            return Fail(RESULT_MISMATCH);
    } else if (b[2] != (m_regAddr >> 8) || b[3] != (m_regAddr & 0xFF) ||
               b[4] != ((m_count >> 8) & 0xFF) || b[5] != (m_count & 0xFF)) {
        return Fail(RESULT_MISMATCH);
    }
    m_active = false;
    return {enAnswerVerdict::Finished, RESULT_ACCEPTED};
}

tagAnswerOutcome CSerialAnswerAssembler::JudgeException() {
    if (m_length != kExceptionLength)
        return kPending;
    if (!CrcMatches())
        return Fail(RESULT_CHECKSUM_ERROR);
    const uint8_t code = m_buffer[2];
    // Code 0 would read as "accepted" although the drive refused: count it as a bad answer.
    if (code == RESULT_ACCEPTED)
        return Fail(RESULT_MISMATCH);
    m_active = false;
    return {enAnswerVerdict::Finished, code};
}

bool CSerialAnswerAssembler::CrcMatches() const {
    const uint16_t crc = Crc16Modbus(std::span<const uint8_t>(m_buffer.data(), m_length - 2));
    // The CRC sits low byte first in the last two bytes; both judgements call this only at a
    // length of at least 5.
    return m_buffer[m_length - 2] == (crc & 0xFF) && m_buffer[m_length - 1] == (crc >> 8);
}

tagAnswerOutcome CSerialAnswerAssembler::Fail(uint8_t byResult) {
    m_length = 0;
    return {enAnswerVerdict::Failed, byResult};
}
