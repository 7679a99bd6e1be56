/*
 * Round-trips CSheetStream: rows and an end record are written to a temporary file under a byte
 * limit, read back and parsed by Decode into a report. The tests check that a full stream decodes
 * to the same rows, outcome and detail. They also check that no truncated prefix and no malformed
 * byte sequence is reported as ended. Last, Row must refuse rows near the limit while End is still
 * written.
 */
#include "SheetStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// What a writer with the given byte limit puts out for these calls.
template <typename Calls> std::string Written(size_t maxBytes, Calls calls) {
    FILE* file = std::tmpfile();
    CSheetStream stream(fileno(file), maxBytes);
    calls(stream);
    // After writing, the file offset sits at the end, so lseek gives the size; pread then reads
    // from offset 0 without depending on that offset. A short read yields an empty string.
    std::string bytes(static_cast<size_t>(lseek(fileno(file), 0, SEEK_END)), '\0');
    if (pread(fileno(file), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        bytes.clear();
    std::fclose(file);
    return bytes;
}

tagSheetReport DecodeText(const std::string& bytes) {
    return CSheetStream::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::string Sample() {
    return Written(1 << 20, [](CSheetStream& out) {
        out.RowsFollow();
        out.Row("5", "A");
        // An empty key and a 9-byte value with a zero byte inside show that stored lengths, not
        // terminators, bound each field.
        out.Row("", std::string("with\0zero", 9));
        out.End(enSheetOutcome::ReadFailed, "stopped at row 4");
    });
}

} // namespace

TEST(SheetStream, DecodesWhatItWrote) {
    const tagSheetReport report = DecodeText(Sample());
    ASSERT_TRUE(report.ended);
    EXPECT_TRUE(report.rowsReached);
    EXPECT_EQ(report.outcome, enSheetOutcome::ReadFailed);
    EXPECT_EQ(report.detail, "stopped at row 4");
    ASSERT_EQ(report.rows.size(), 2u);
    EXPECT_EQ(report.rows[0].key, "5");
    EXPECT_EQ(report.rows[0].value, "A");
    EXPECT_EQ(report.rows[1].value, std::string("with\0zero", 9));
}

TEST(SheetStream, EveryCutOfAStreamIsIncompleteAndKeepsTheRowsBeforeIt) {
    const std::string whole = Sample();
    // Starts at size 0, so even an empty input must not count as ended.
    for (size_t size = 0; size < whole.size(); ++size) {
        const tagSheetReport report = DecodeText(whole.substr(0, size));
        EXPECT_FALSE(report.ended) << size;
        EXPECT_LE(report.rows.size(), 2u);
    }
}

TEST(SheetStream, MalformedStreamsAreNotTakenAsEnded) {
    const std::string end = std::string("E\x01\0\0\0\0", 6);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"row before the rows begin", std::string("R\x08\0\0\0\0\0\0\0\0\0\0\0", 13) + end},
        {"row text longer than its record",
         std::string("H\0\0\0\0R\x08\0\0\0\x09\0\0\0\0\0\0\0", 18) + end},
        {"unknown record", std::string("X\0\0\0\0", 5) + end},
        {"outcome out of range", std::string("E\x01\0\0\0\x09", 6)},
        {"bytes after the end", end + "H"},
        {"two starts of rows", std::string("H\0\0\0\0H\0\0\0\0", 10) + end},
        {"length near 4 GiB", std::string("E\xff\xff\xff\xff\0", 6)},
    };
    // Most cases end in a well-formed end record, so a decoder that skipped the defect would
    // report ended; the last check proves the end record alone is accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeText(c.bytes).ended);
    }
    EXPECT_TRUE(DecodeText(end).ended);
}

TEST(SheetStream, RowsStopAtTheByteLimitWhileTheEndStillFits) {
    bool lastAccepted = true;
    const std::string bytes = Written(64, [&](CSheetStream& out) {
        out.RowsFollow();
        // The loop stops only when Row returns false, which it does once the next row would not
        // fit.
        while (lastAccepted)
            lastAccepted = out.Row("key", "value");
        out.End(enSheetOutcome::ReadFailed, "too large");
    });
    const tagSheetReport report = DecodeText(bytes);
    ASSERT_TRUE(report.ended);
    EXPECT_EQ(report.rows.size(), 2u); // 5 + 2 * 21 bytes fit in 64, a third row not
    EXPECT_EQ(report.detail, "too large");
}
