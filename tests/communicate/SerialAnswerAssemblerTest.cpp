/*
 * Feeds CSerialAnswerAssembler byte by byte with Modbus RTU answers to a request. It checks the
 * verdict, the result code, how many bytes were needed and the decoded words. FeedAll stops at the
 * first verdict other than None, so bytesUsed shows exactly where the assembler decided. A table
 * covers accepted reads and writes, foreign bytes, exceptions, and checksum or echo mismatches.
 * Further tests cover word order, bytes that arrive with no request in flight, and a buffer that
 * must never overrun.
 */
#include "SerialAnswerAssembler.h"
#include "Crc16.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the Modbus CRC low byte first, the order RTU frames use.
Bytes WithCrc(Bytes frame) {
    const uint16_t crc = Crc16Modbus(frame);
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

tagTaskItem Request(uint8_t function, uint32_t regAddr, uint32_t count, uint16_t firstWord = 0) {
    tagTaskItem task{};
    // Slave address 0x11, matching the first byte of every answer below.
    task.nDevAddr = 0x11;
    task.byFunCode = function;
    task.nRegAddr = regAddr;
    task.nCount = count;
    task.wData[0] = firstWord;
    return task;
}

struct tagFeedResult {
    tagAnswerOutcome outcome;
    size_t bytesUsed; // bytes fed until the first verdict
    std::array<uint16_t, kTaskDataWords> words;
};

tagFeedResult FeedAll(CSerialAnswerAssembler& assembler, const Bytes& bytes) {
    tagFeedResult r{{enAnswerVerdict::None, 0}, 0, {}};
    for (const uint8_t b : bytes) {
        // Counted before Feed, so it includes the byte that produced the verdict.
        ++r.bytesUsed;
        r.outcome = assembler.Feed(b, r.words);
        if (r.outcome.enVerdict != enAnswerVerdict::None)
            break;
    }
    return r;
}

struct tagCase {
    const char* name;
    tagTaskItem request;
    Bytes answer;
    enAnswerVerdict verdict;
    uint8_t result;
    size_t bytesUsed;
};

TEST(SerialAnswerAssemblerTest, JudgesAnswers) {
    // Seven bytes plus the CRC give 9, the length at which the accepted read is judged.
    const Bytes read2 = WithCrc({0x11, 0x03, 0x04, 0x01, 0x02, 0xFF, 0xFE});
    Bytes badCrc = read2;
    badCrc.back() ^= 0x01;
    // Result 101 marks a checksum failure and 102 a content mismatch. The byte-count case is
    // judged at 9 bytes, the length two registers need, not at the 8 the announced count 3 would
    // give.
    const tagCase cases[] = {
        {"read accepted", Request(3, 0x100, 2), read2, enAnswerVerdict::Finished, 0, 9},
        {"other slave's bytes dropped until ours starts", Request(3, 0x100, 2),
         [&] {
             Bytes b = read2;
             // The bytes from slave 0x12 are dropped, so 3 + 9 = 12 bytes are used.
             b.insert(b.begin(), {0x12, 0x05, 0x99});
             return b;
         }(),
         enAnswerVerdict::Finished, 0, 12},
        {"unexpected function restarts", Request(3, 0x100, 2),
         [&] {
             Bytes b = read2;
             // 0x11 0x04 starts a frame that the unexpected function throws away, so 2 + 9 = 11
             // bytes are used.
             b.insert(b.begin(), {0x11, 0x04});
             return b;
         }(),
         enAnswerVerdict::Finished, 0, 11},
        {"checksum error", Request(3, 0x100, 2), badCrc, enAnswerVerdict::Failed, 101, 9},
        {"byte count differs", Request(3, 0x100, 2),
         WithCrc({0x11, 0x03, 0x03, 0x01, 0x02, 0xFF, 0xFE}), enAnswerVerdict::Failed, 102, 9},
        {"exception ends the task with its code", Request(3, 0x100, 2), WithCrc({0x11, 0x83, 0x02}),
         enAnswerVerdict::Finished, 2, 5},
        {"exception with bad checksum", Request(6, 0x100, 1), Bytes{0x11, 0x86, 0x03, 0x00, 0x00},
         enAnswerVerdict::Failed, 101, 5},
        {"exception code 0 is no success", Request(6, 0x100, 1), WithCrc({0x11, 0x86, 0x00}),
         enAnswerVerdict::Failed, 102, 5},
        {"write echo accepted, address not checked", Request(6, 0x100, 1, 0x1234),
         WithCrc({0x11, 0x06, 0x7F, 0x7F, 0x12, 0x34}), enAnswerVerdict::Finished, 0, 8},
        {"write echo of another value", Request(6, 0x100, 1, 0x1234),
         WithCrc({0x11, 0x06, 0x01, 0x00, 0x12, 0x35}), enAnswerVerdict::Failed, 102, 8},
        {"write several accepted", Request(16, 0x0203, 4),
         WithCrc({0x11, 0x10, 0x02, 0x03, 0x00, 0x04}), enAnswerVerdict::Finished, 0, 8},
        {"write several echo differs", Request(16, 0x0203, 4),
         WithCrc({0x11, 0x10, 0x02, 0x03, 0x00, 0x05}), enAnswerVerdict::Failed, 102, 8},
        {"incomplete answer waits", Request(3, 0x100, 2), Bytes(read2.begin(), read2.end() - 1),
         enAnswerVerdict::None, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSerialAnswerAssembler assembler;
        assembler.Begin(c.request);
        const auto r = FeedAll(assembler, c.answer);
        EXPECT_EQ(r.outcome.enVerdict, c.verdict);
        EXPECT_EQ(r.outcome.byResult, c.result);
        EXPECT_EQ(r.bytesUsed, c.bytesUsed);
        // A failed answer leaves nothing buffered, so the next answer starts clean.
        if (c.verdict == enAnswerVerdict::Failed) {
            EXPECT_EQ(assembler.BufferedBytes(), 0u);
        }
    }
}

TEST(SerialAnswerAssemblerTest, ReadValuesArriveInHostOrder) {
    CSerialAnswerAssembler assembler;
    assembler.Begin(Request(3, 0x100, 2));
    const auto r = FeedAll(assembler, WithCrc({0x11, 0x03, 0x04, 0x01, 0x02, 0xFF, 0xFE}));
    ASSERT_EQ(r.outcome.enVerdict, enAnswerVerdict::Finished);
    // 0x01 0x02 on the wire becomes the word 0x0102: big-endian bytes turned into native words.
    EXPECT_EQ(r.words[0], 0x0102);
    EXPECT_EQ(r.words[1], 0xFFFE);
}

TEST(SerialAnswerAssemblerTest, BytesAfterTheVerdictWaitForTheNextRequest) {
    CSerialAnswerAssembler assembler;
    std::array<uint16_t, kTaskDataWords> words{};
    // Before any Begin, bytes are not collected.
    EXPECT_EQ(assembler.Feed(0x11, words).enVerdict, enAnswerVerdict::None); // nothing in flight
    EXPECT_EQ(assembler.BufferedBytes(), 0u);

    assembler.Begin(Request(6, 0x100, 1, 7));
    const Bytes echo = WithCrc({0x11, 0x06, 0x01, 0x00, 0x00, 0x07});
    ASSERT_EQ(FeedAll(assembler, echo).outcome.enVerdict, enAnswerVerdict::Finished);
    // After Finished no request is in flight, so the replayed echo gets no verdict.
    for (const uint8_t b : echo)
        EXPECT_EQ(assembler.Feed(b, words).enVerdict, enAnswerVerdict::None);

    assembler.Begin(Request(6, 0x100, 1, 7));
    // Nothing from the replay is left over when the next request begins.
    EXPECT_EQ(assembler.BufferedBytes(), 0u);
    EXPECT_EQ(FeedAll(assembler, echo).outcome.enVerdict, enAnswerVerdict::Finished);
}

TEST(SerialAnswerAssemblerTest, EndlessAnswerNeverOverrunsTheBuffer) {
    CSerialAnswerAssembler assembler;
    assembler.Begin(Request(3, 0, 600)); // expects more than the buffer holds
    std::array<uint16_t, kTaskDataWords> words{};
    for (int i = 0; i < 5000; ++i) {
        // The slave address and function byte recur every 1024 bytes among 0xAA filler, so the
        // assembler keeps seeing what look like frame starts.
        const uint8_t b = i % 1024 == 0 ? 0x11 : i % 1024 == 1 ? 0x03 : 0xAA;
        EXPECT_EQ(assembler.Feed(b, words).enVerdict, enAnswerVerdict::None);
        // Checked after every byte: the buffer never grows past kBufferSize while the verdict
        // stays None.
        ASSERT_LE(assembler.BufferedBytes(), CSerialAnswerAssembler::kBufferSize);
    }
}

} // namespace
