/*
 * Checks the oscilloscope command registers that OscCommandsFor gives each model family and the
 * registers OscCyclicReads polls per model. It also checks how OscConfigBlock and OscPollRegisters
 * lay out the channels taken for one drive.
 */
#include "OscFixture.h"

#include "OscCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(OscCommandsTest, EachModelFamilyHasItsRegisters) {
    // VX7100 and eVARG share one register set, and VX410 gets a different one.
    for (const char* model : {"VX7100", "eVARG"}) {
        const tagOscCommandSet set = OscCommandsFor(model);
        EXPECT_EQ(set.wFirst, 0x3202);
        EXPECT_EQ(set.wSecond, 0x3203);
        EXPECT_EQ(set.wConfigure, 0x3200);
        EXPECT_EQ(set.wStop, 0x3201);
        EXPECT_EQ(set.wDeviceDriven, 0x2004);
        EXPECT_EQ(set.wStarted, 0x4100);
    }
    const tagOscCommandSet other = OscCommandsFor("VX410");
    EXPECT_EQ(other.wFirst, 0x3200);
    EXPECT_EQ(other.wSecond, 0x3201);
    EXPECT_EQ(other.wConfigure, 0x3212);
    EXPECT_EQ(other.wStop, 0x3213);
    EXPECT_EQ(other.wDeviceDriven, 0x3214);
    EXPECT_EQ(other.wStarted, 0x3220);
    // VX7100 polls one register, VX620DCDC polls two, and VX410 polls none.
    EXPECT_EQ(OscCyclicReads("VX7100"), std::vector<uint32_t>{2900});
    EXPECT_EQ(OscCyclicReads("VX620DCDC"), (std::vector<uint32_t>{0, 200}));
    EXPECT_TRUE(OscCyclicReads("VX410").empty());
}

TEST(OscCommandsTest, TheConfigurationBlockPlacesEachChannelOfTheDrive) {
    COscData data;
    tagSignalTable table = MakeSignalTable(); // configuration addresses 0x3400 … 0x3404
    // Channels 0 and 6 go to the same drive on rows 4 and 1. Channel 1 goes to a different drive,
    // so the block for drive 1 leaves it out.
    ASSERT_EQ(data.TakeSignal(table, 4, MakeDrive(0)), 0);
    ASSERT_EQ(data.TakeSignal(table, 1, MakeDrive(1)), 1); // another drive
    ASSERT_EQ(data.TakeSignal(table, 1, MakeDrive(0), 6), 6);
    // The block starts at the lowest configuration address, 0x3400. Each used row holds its
    // channel number plus one at offset row address minus start: channel 6 on row 1 puts 7 at
    // offset 1, and channel 0 on row 4 puts 1 at offset 4.
    tagOscConfigBlock block = OscConfigBlock(data, 1, table);
    EXPECT_EQ(block.nAddress, 0x3400u);
    EXPECT_EQ(block.words, (std::vector<uint16_t>{0, 7, 0, 0, 1}));
    // One poll register for each of the drive's channels, channel 0 before channel 6.
    EXPECT_EQ(OscPollRegisters(data, 1), (std::vector<uint32_t>{0x5002, 0x5001}));

    // A table running past 128 rows gives a block of 128 words; a channel beyond it is
    // not written anywhere.
    table.entries.back().nValueF = 0x3400 + 300;
    data.ReleaseAll();
    ASSERT_EQ(data.TakeSignal(table, 4, MakeDrive(0)), 0);
    block = OscConfigBlock(data, 1, table);
    EXPECT_EQ(block.words.size(), kOscConfigBlockWords);
    // All 128 words are zero because the only channel taken sits on the moved row.
    EXPECT_EQ(std::count(block.words.begin(), block.words.end(), 0), 128);
    // An empty signal table gives an empty block.
    EXPECT_TRUE(OscConfigBlock(data, 1, tagSignalTable{}).words.empty());
}

} // namespace
