// The read-back rule of a download: which accepted writes the drive does not hold.
#include "WriteCheck.h"

#include <gtest/gtest.h>

namespace {

// Builds one transfer result in group 0. Status 1 and a known value are the defaults, so each case
// only spells out what differs, and status 0 marks a transfer that failed or was refused.
tagTransferResult Entry(bool write, int number, uint16_t value, int status = 1, bool known = true) {
    tagTransferResult r;
    r.bWrite = write;
    r.nGroup = 0;
    r.nNumber = number;
    r.wValue = value;
    r.bValueKnown = known;
    r.nStatus = status;
    return r;
}

// Each case pairs one write with the reads that followed it. The write is reported only when it
// was accepted and the last read of the same code succeeded with a known value that differs from
// the one written.
TEST(WriteCheckTest, OnlyAcceptedWritesWhoseReadBackCameAndDiffersDidNotTake) {
    struct Case {
        const char* name;
        tagTransferResult write;
        std::vector<tagTransferResult> reads;
        bool notTaken;
    };
    const Case cases[] = {
        {"same value", Entry(true, 3, 5000), {Entry(false, 3, 5000)}, false},
        {"other value", Entry(true, 3, 5000), {Entry(false, 3, 4000)}, true},
        {"refused write is listed as refused, not here",
         Entry(true, 3, 5000, 0),
         {Entry(false, 3, 4000)},
         false},
        {"read-back failed", Entry(true, 3, 5000), {Entry(false, 3, 4000, 0)}, false},
        {"read-back without value", Entry(true, 3, 5000), {Entry(false, 3, 4000, 1, false)}, false},
        {"no read of that code", Entry(true, 3, 5000), {Entry(false, 4, 4000)}, false},
        {"a write is no read-back", Entry(true, 3, 5000), {Entry(true, 3, 4000)}, false},
        {"the last read counts",
         Entry(true, 3, 5000),
         {Entry(false, 3, 5000), Entry(false, 3, 4000)},
         true},
        {"the last read counts (agreeing)",
         Entry(true, 3, 5000),
         {Entry(false, 3, 4000), Entry(false, 3, 5000)},
         false},
    };
    // Every case that expects a result writes 5000 and reads back 4000, so the two value checks
    // below fit all of them.
    for (const Case& c : cases) {
        const auto result = CWriteCheck::NotTaken({c.write}, c.reads);
        ASSERT_EQ(result.size(), c.notTaken ? 1u : 0u) << c.name;
        if (c.notTaken) {
            EXPECT_EQ(result[0].written.wValue, 5000) << c.name;
            EXPECT_EQ(result[0].held.wValue, 4000) << c.name;
        }
    }
}

// The reads are given in another order than the writes, so matching by position would fail. The
// results follow write order: code 7 comes first (written 1, read 9), then group 1's code 3
// (written 100, read 99). Group 0's code 3 matches its read and is not reported.
TEST(WriteCheckTest, ReadsAreMatchedByGroupAndNumberAndOrderOfWritesIsKept) {
    tagTransferResult otherGroup = Entry(true, 3, 100);
    otherGroup.nGroup = 1;
    tagTransferResult otherGroupRead = Entry(false, 3, 100);
    otherGroupRead.nGroup = 1;
    const std::vector<tagTransferResult> writes = {Entry(true, 7, 1), otherGroup,
                                                   Entry(true, 3, 2)};
    // Group 0's P00.03 agrees; group 1's code 3 reads back something else.
    otherGroupRead.wValue = 99;
    const auto result =
        CWriteCheck::NotTaken(writes, {Entry(false, 3, 2), otherGroupRead, Entry(false, 7, 9)});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].written.nNumber, 7);
    EXPECT_EQ(result[1].written.nGroup, 1);
    EXPECT_EQ(result[1].held.wValue, 99);
}

} // namespace
