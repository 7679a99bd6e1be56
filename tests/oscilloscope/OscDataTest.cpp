/*
 * Checks the channel and sample store of COscData. A fresh store has rings 0 to 20, each holding
 * only empty samples, and channels with default colours and start values. TakeSignal fills a
 * channel from a signal-table row and a drive, records the signal key and refuses rows or slots
 * that do not fit. The min/max pyramid of COscMinMax must agree with a plain walk over the
 * samples, both after a full ring write and after one 64-sample block is rewritten.
 */
#include "OscFixture.h"

#include "OscData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(OscDataTest, FreshStoreHoldsEmptyRingsAndStartValues) {
    COscData data;
    EXPECT_EQ(data.UsedCount(), 0);
    // Rings 0 to 20 exist, while 21 and -1 give null. The first and last samples show the whole
    // ring starts empty.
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
    // The callback records which index the store asks for, so the test can check that row 1
    // requests 203.
    drive.ratedWord = [&](int index) {
        askedIndex = index;
        return &rated;
    };

    // Without a given slot, TakeSignal takes the lowest free one, here 0 and then 1.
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
    // MakeDrive(2) produces drive number 3.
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
    // The rated divisor defaults to 1 because the fixture defines no parameters.
    EXPECT_EQ(current.nRatedDivisor[0], 1); // no parameter definitions: divisor 1
    EXPECT_EQ(data.UsedCount(), 2);
    EXPECT_EQ(data.DriveChannelCount(3), 2);
    EXPECT_TRUE(data.HasSignalKey(COscData::SignalKey(3, 0, 1)));
    // The three parts pack into bits 24 and up, bits 16 to 23 and the low 16 bits, so (3, 2, 7)
    // gives 0x03020007.
    EXPECT_EQ(COscData::SignalKey(3, 2, 7), (3u << 24) + (2u << 16) + 7u);

    // Releasing gives the slot and the key back.
    data.ReleaseChannel(0);
    EXPECT_FALSE(data.HasSignalKey(COscData::SignalKey(3, 0, 0)));
    EXPECT_EQ(data.UsedCount(), 1);
    EXPECT_EQ(data.Channel(0).crColor, COscData::kDefaultColors[0]);
    // Slot 0 is the lowest free slot again. Row 4 sets factor 1000 and unit divisor 4096.
    EXPECT_EQ(data.TakeSignal(table, 4, drive), 0);
    EXPECT_EQ(data.Channel(0).fFactor, 1000.0f);
    EXPECT_EQ(data.Channel(0).nUnitDivisor, 4096);
}

TEST(OscDataTest, TakingASignalRefusesWhatDoesNotFit) {
    COscData data;
    const tagSignalTable table = MakeSignalTable();
    const tagOscDrive drive = MakeDrive(0);
    // The table has rows 0 to 4, so rows -1 and 5 are refused, and slot 20 is refused as well.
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

namespace {

// The reference result: inclusive bounds that skip empty samples.
tagMinMax Brute(const int32_t* ring, int64_t lo, int64_t hi) {
    tagMinMax range;
    for (int64_t i = lo; i <= hi; ++i)
        if (ring[i] != EMPTY_SAMPLE)
            range.Add(ring[i]);
    return range;
}

TEST(OscMinMaxTest, RangesAgreeWithAWalkOverTheSamples) {
    COscData data;
    int32_t* ring = data.Ring(3);
    uint32_t seed = 12345;
    // A fixed linear congruential seed makes every run see the same samples. About one sample in
    // seven is empty, and the rest lie in -32768 to 32767.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int64_t i = 0; i < kOscRingSamples; ++i)
        ring[i] = (next() >> 8) % 7 == 0 ? EMPTY_SAMPLE : int32_t(next() >> 16) - 32768;
    // Tells the store the whole ring changed, so its pyramid is rebuilt before MinMax is read.
    data.RingWritten(3);
    const COscMinMax& minMax = data.MinMax(3);
    // The ranges sit at 64-sample block edges: inside one block, across the 63/64 boundary,
    // aligned runs such as 64 to 1343 (20 blocks), an unaligned run, the whole ring and its tail.
    const int64_t edges[][2] = {{0, 0},
                                {0, 63},
                                {1, 62},
                                {63, 64},
                                {0, kOscRingSamples - 1},
                                {64, 1343},
                                {100, 1379},
                                {kOscRingSamples - 70, kOscRingSamples - 1}};
    for (const auto& e : edges) {
        const tagMinMax got = minMax.Range(ring, e[0], e[1]);
        const tagMinMax want = Brute(ring, e[0], e[1]);
        EXPECT_EQ(got.min, want.min) << e[0] << " … " << e[1];
        EXPECT_EQ(got.max, want.max) << e[0] << " … " << e[1];
    }
    // 300 random ranges up to 40,000 samples long, clipped at the ring's end.
    for (int n = 0; n < 300; ++n) {
        const int64_t lo = next() % kOscRingSamples;
        const int64_t hi = std::min<int64_t>(lo + next() % 40000, kOscRingSamples - 1);
        const tagMinMax got = minMax.Range(ring, lo, hi);
        const tagMinMax want = Brute(ring, lo, hi);
        ASSERT_EQ(got.min, want.min) << lo << " … " << hi;
        ASSERT_EQ(got.max, want.max) << lo << " … " << hi;
    }
    // One block rewritten: the pyramid follows it at every level.
    std::fill(ring + 64 * 777, ring + 64 * 778, 40000);
    // Only the rewritten block is reported, by its first sample 64 * 777 = 49,728.
    data.BlockWritten(3, 64 * 777);
    EXPECT_EQ(minMax.Range(ring, 0, kOscRingSamples - 1).max, 40000);
    EXPECT_EQ(minMax.Range(ring, 64 * 700, 64 * 900 + 5).max, 40000);
    // Starting at block 778 leaves out the rewritten block. Every other sample is at most 32,767,
    // so the maximum stays below 40,000.
    EXPECT_LT(minMax.Range(ring, 64 * 778, 64 * 900 + 5).max, 40000);
    // An emptied ring has no range.
    data.ReleaseChannel(3);
    // Releasing the channel empties the ring, so even the whole-ring range holds no values.
    EXPECT_TRUE(data.MinMax(3).Range(ring, 0, kOscRingSamples - 1).Empty());
}

} // namespace
