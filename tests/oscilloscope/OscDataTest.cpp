#include "OscFixture.h"

#include "OscData.h"

#include <gtest/gtest.h>

namespace {

TEST(OscDataTest, FreshStoreHoldsEmptyRingsAndStartValues) {
    COscData data;
    EXPECT_EQ(data.UsedCount(), 0);
    for (int ring : {0, 19, 20}) {
        ASSERT_NE(data.Ring(ring), nullptr);
        EXPECT_EQ(data.Ring(ring)[0], EMPTY_SAMPLE);
        EXPECT_EQ(data.Ring(ring)[kOscRingSamples - 1], EMPTY_SAMPLE);
    }
    EXPECT_EQ(data.Ring(21), nullptr);
    EXPECT_EQ(data.Ring(-1), nullptr);
    for (int i : {0, 5, 19}) {
        const tagOscChannel& c = data.Channel(i);
        EXPECT_EQ(c.crColor, COscData::kDefaultColors[i]);
        EXPECT_EQ(c.pRing, data.Ring(i));
        EXPECT_EQ(c.nSignal, 1280000);
        EXPECT_EQ(c.nLinkKind, 3);
        EXPECT_EQ(c.nAttrB, 1);
        EXPECT_EQ(c.nPenWidth, 1);
        EXPECT_EQ(c.bUsed, 0);
        EXPECT_EQ(c.bHasData, 0);
    }
    EXPECT_EQ(COscData::kDefaultColors[0], 0x0000FFu);
    EXPECT_EQ(COscData::kDefaultColors[19], 0x238E6Bu);
}

TEST(OscDataTest, TakingASignalFillsTheChannelFromItsRow) {
    COscData data;
    const tagSignalTable table = MakeSignalTable();
    const uint16_t rated = 150;
    tagOscDrive drive = MakeDrive(2);
    drive.subType = "B";
    int askedIndex = -1;
    drive.ratedWord = [&](int index) {
        askedIndex = index;
        return &rated;
    };

    ASSERT_EQ(data.TakeSignal(table, 0, drive), 0);
    ASSERT_EQ(data.TakeSignal(table, 1, drive), 1);
    const tagOscChannel& word = data.Channel(0);
    EXPECT_EQ(word.bUsed, 1);
    EXPECT_EQ(word.bVisible, 1);
    EXPECT_EQ(word.nShowMax, 5000);
    EXPECT_EQ(word.nShowMin, 0);
    EXPECT_EQ(word.nDecimal, 100);
    EXPECT_EQ(word.nRadix, 10);
    EXPECT_EQ(word.nAddr, 0x5000);
    EXPECT_EQ(word.nCfgAddr, 0x3400);
    EXPECT_EQ(word.nDrive, 3);
    EXPECT_EQ(word.nSignal, 0);
    EXPECT_EQ(word.szSource, "Output frequency");
    EXPECT_EQ(word.szModel, "VX410");
    EXPECT_EQ(word.szSubType, "B");
    EXPECT_EQ(word.nLinkKind, kOscLinkEthernet);
    EXPECT_EQ(word.pRow, &table.entries[0]);

    const tagOscChannel& current = data.Channel(1);
    EXPECT_EQ(current.nScaleType, 6);
    EXPECT_EQ(current.nUnitDivisor, 2896);
    EXPECT_EQ(current.nDecimal, -1);
    EXPECT_EQ(askedIndex, 203); // P02.03
    EXPECT_EQ(current.pRated[0], &rated);
    EXPECT_EQ(current.nRatedDivisor[0], 1); // no parameter definitions: divisor 1
    EXPECT_EQ(data.UsedCount(), 2);
    EXPECT_EQ(data.DriveChannelCount(3), 2);
    EXPECT_TRUE(data.HasSignalKey(COscData::SignalKey(3, 0, 1)));
    EXPECT_EQ(COscData::SignalKey(3, 2, 7), (3u << 24) + (2u << 16) + 7u);

    // Releasing gives the slot and the key back.
    data.ReleaseChannel(0);
    EXPECT_FALSE(data.HasSignalKey(COscData::SignalKey(3, 0, 0)));
    EXPECT_EQ(data.UsedCount(), 1);
    EXPECT_EQ(data.Channel(0).crColor, COscData::kDefaultColors[0]);
    EXPECT_EQ(data.TakeSignal(table, 4, drive), 0);
    EXPECT_EQ(data.Channel(0).fFactor, 1000.0f);
    EXPECT_EQ(data.Channel(0).nUnitDivisor, 4096);
}

TEST(OscDataTest, TakingASignalRefusesWhatDoesNotFit) {
    COscData data;
    const tagSignalTable table = MakeSignalTable();
    const tagOscDrive drive = MakeDrive(0);
    EXPECT_EQ(data.TakeSignal(table, -1, drive), -1);
    EXPECT_EQ(data.TakeSignal(table, 5, drive), -1);
    EXPECT_EQ(data.TakeSignal(table, 0, drive, 20), -1);
    for (int i = 0; i < kOscChannels; ++i)
        ASSERT_EQ(data.TakeSignal(table, i % 5, MakeDrive(i), -1), i);
    EXPECT_EQ(data.TakeSignal(table, 0, drive), -1);
    EXPECT_EQ(data.UsedCount(), kOscChannels);
    // A given slot is released and taken again.
    EXPECT_EQ(data.TakeSignal(table, 2, MakeDrive(7), 4), 4);
    EXPECT_EQ(data.Channel(4).nBitKind, 1);
    EXPECT_EQ(data.UsedCount(), kOscChannels);
    data.ReleaseAll();
    EXPECT_EQ(data.UsedCount(), 0);
}

} // namespace
