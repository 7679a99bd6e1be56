#include "OscFixture.h"

#include "Trend.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 240 × 160 image with the plot at (20, 30) - (220, 130): 200 pixels wide, 100 high.
class TrendTest : public ::testing::Test {
protected:
    static constexpr int kLeft = 20, kTop = 30, kRight = 220, kBottom = 130;
    static constexpr QRgb kRed = 0xFFFF0000; // COLORREF 0x0000FF
    static constexpr QRgb kBlack = 0xFF000000;

    void SetUp() override {
        ASSERT_EQ(data.TakeSignal(table, 0, MakeDrive(0)), 0);
        channel().nShowMax = 100;
        channel().nShowMin = 0;
        channel().crColor = 0x0000FF;
        trend.SetPlotRect(kLeft, kTop, kRight, kBottom);
    }
    tagOscChannel& channel() { return data.Channel(0); }
    // Ring indexes newest - k for k = from … to - 1 (across the ring's end) get v.
    void FillBack(int32_t newest, int64_t from, int64_t to, int32_t v) {
        for (int64_t k = from; k < to; ++k)
            channel().pRing[(newest - k + kOscRingSamples) % kOscRingSamples] = v;
    }
    void Show(int32_t newest, int32_t total, int32_t span) {
        data.RingWritten(0);
        trend.State().SetNewest(newest, total);
        trend.SetSpan(span);
    }
    QImage Paint(bool withFrame = false) {
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        if (withFrame) {
            trend.DrawGrid(painter);
            trend.DrawFrameScale(painter);
        }
        trend.DrawCurves(painter);
        if (withFrame)
            trend.DrawCursors(painter);
        return image;
    }
    static int CountRed(const QImage& image, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += image.pixel(x, y) == kRed;
        return n;
    }

    COscData data;
    tagSignalTable table = MakeSignalTable();
    CTrend trend{data};
};

TEST_F(TrendTest, SamplesMapToPixelsFromTheRightEdge) {
    // 100 samples across 200 pixels: sample k back lies at x = 220 - 2k; value 50 at y 80.
    FillBack(99, 0, 100, 50);
    Show(99, 100, 100);
    QImage image = Paint();
    for (int x : {220, 160, 122})
        EXPECT_EQ(image.pixel(x, 80), kRed) << x;
    EXPECT_EQ(image.pixel(160, 79), kBlack);
    EXPECT_EQ(image.pixel(160, 81), kBlack);
    // Sample 99 is the oldest held: nothing left of x = 22.
    EXPECT_EQ(CountRed(image, 0, 0, 21, 159), 0);

    // The alternative mapping: y = bottom + (v + min) × height ÷ range.
    FillBack(99, 0, 100, -30);
    channel().nAltMap = 1;
    image = Paint();
    EXPECT_EQ(image.pixel(160, 100), kRed);
    EXPECT_EQ(CountRed(image, 0, 0, 239, 99), 0);
}

TEST_F(TrendTest, EmptySamplesBreakTheCurve) {
    FillBack(99, 0, 100, 50);
    FillBack(99, 40, 50, EMPTY_SAMPLE); // x 122 … 140
    Show(99, 100, 100);
    const QImage image = Paint();
    EXPECT_EQ(CountRed(image, 121, 0, 141, 159), 0);
    EXPECT_EQ(image.pixel(150, 80), kRed);
    EXPECT_EQ(image.pixel(110, 80), kRed);
}

TEST_F(TrendTest, ACurveBeyondTheRangeIsCutAtTheEdges) {
    for (int64_t k = 0; k < 100; ++k)
        FillBack(99, k, k + 1, k % 2 ? -100 : 200);
    Show(99, 100, 100);
    QImage image = Paint();
    EXPECT_EQ(CountRed(image, 0, 0, 239, kTop - 1), 0);
    EXPECT_EQ(CountRed(image, 0, kBottom + 1, 239, 159), 0);
    EXPECT_GT(CountRed(image, kLeft, kTop, kRight, kTop), 40);
    EXPECT_GT(CountRed(image, kLeft, kBottom, kRight, kBottom), 40);
    // Each jump crosses the whole plot: the middle row is reached between every pair.
    EXPECT_GE(CountRed(image, kLeft, 80, kRight, 80), 99);

    // More samples than pixels: the strokes are held at the edges as well.
    FillBack(1999, 0, 2000, 500);
    FillBack(1999, 1000, 2000, -500);
    Show(1999, 2000, 2000);
    image = Paint();
    EXPECT_EQ(CountRed(image, 0, 0, 239, kTop - 1) + CountRed(image, 0, kBottom + 1, 239, 159), 0);
    EXPECT_EQ(image.pixel(150, kTop), kRed);
    EXPECT_EQ(image.pixel(50, kBottom), kRed);
}

TEST_F(TrendTest, EachPixelColumnShowsTheMinimumAndMaximumOfItsSamples) {
    // 20,000 samples over 200 pixels: 100 per column. One sample of 90 in column 50.
    FillBack(19999, 0, 20000, 10);
    FillBack(19999, 5050, 5051, 90);
    Show(19999, 20000, 20000);
    const QImage image = Paint();
    EXPECT_EQ(image.pixel(170, 60), kRed);
    EXPECT_EQ(image.pixel(170, 40), kRed);
    EXPECT_EQ(image.pixel(169, 60), kBlack);
    EXPECT_EQ(image.pixel(171, 60), kBlack);
    EXPECT_EQ(image.pixel(100, 120), kRed);
    EXPECT_EQ(CountRed(image, kLeft, 41, kRight, 119), 79); // the spike's stroke only

    // A step between two columns is joined: from 10 (y 120) at x 121 to 80 (y 50) at 120.
    FillBack(19999, 10000, 20000, 80);
    Show(19999, 20000, 20000);
    QImage step = Paint();
    EXPECT_EQ(CountRed(step, 120, 85, 121, 85), 1);
    EXPECT_EQ(step.pixel(60, 50), kRed);
    // Pens other than solid draw the same strokes as lines; no pen draws nothing.
    channel().nPenStyle = 1;
    step = Paint();
    EXPECT_EQ(step.pixel(170, 60), kRed);
    channel().nPenStyle = 5;
    EXPECT_EQ(CountRed(Paint(), 0, 0, 239, 159), 0);
}

TEST_F(TrendTest, TheWalkContinuesFromTheRingsEndOnceItWrapped) {
    FillBack(99, 0, 100, 30);   // indexes 99 … 0
    FillBack(99, 100, 200, 70); // indexes 1,279,999 … 1,279,900
    Show(99, kOscRingSamples, 200);
    QImage image = Paint();
    EXPECT_EQ(image.pixel(170, 100), kRed);
    EXPECT_EQ(image.pixel(70, 60), kRed);
    // Not wrapped: the run holds 100 samples only.
    Show(99, 100, 200);
    image = Paint();
    EXPECT_EQ(image.pixel(170, 100), kRed);
    EXPECT_EQ(CountRed(image, 0, 0, 119, 159), 0);
}

TEST_F(TrendTest, WhatIsNotDrawn) {
    FillBack(99, 0, 100, 50);
    Show(99, 100, 100);
    channel().nShowMax = channel().nShowMin = 50; // range 0
    EXPECT_EQ(CountRed(Paint(), 0, 0, 239, 159), 0);
    trend.SetManualRange(true); // the manual range is used instead
    data.ManualRange(0) = {100, 0};
    EXPECT_EQ(Paint().pixel(160, 80), kRed);
    channel().nLinkKind = 3; // neither streamed nor polled
    EXPECT_EQ(CountRed(Paint(), 0, 0, 239, 159), 0);
    channel().nLinkKind = kOscLinkEthernet;
    channel().bVisible = 0;
    EXPECT_EQ(CountRed(Paint(), 0, 0, 239, 159), 0);
    channel().bVisible = 1;
    Show(-1, 0, 100);
    EXPECT_EQ(CountRed(Paint(), 0, 0, 239, 159), 0);
}

TEST_F(TrendTest, PolledChannelsJoinOneValuePerBlock) {
    channel().nLinkKind = kOscLinkSerial;
    for (int b = 0; b < 10; ++b)
        std::fill(channel().pRing + 64 * b, channel().pRing + 64 * (b + 1), 10 * b);
    channel().pRing[600] = 0; // between the block values: not shown
    Show(639, 640, 640);      // 0.3125 pixels per sample
    const QImage image = Paint();
    EXPECT_EQ(image.pixel(220, 40), kRed);           // newest: 90
    EXPECT_EQ(CountRed(image, 210, 44, 210, 46), 1); // half way to 80 at x = 200
    EXPECT_EQ(image.pixel(200, 50), kRed);
    EXPECT_EQ(CountRed(image, 200, 51, 220, 159), 0);
}

TEST_F(TrendTest, CursorsFindTheirSamplesAndReadThem) {
    channel().nShowMax = 1000;
    Show(1000, 1001, 20000); // 100 samples per pixel
    trend.SetCursors(150, 3, true);
    EXPECT_FLOAT_EQ(trend.CursorFraction(0), 0.75f);
    EXPECT_EQ(trend.CursorIndex(0), -1);
    EXPECT_EQ(trend.CursorIndex(1), 700);
    channel().pRing[700] = 150;
    tagCursorReadout readout = trend.CursorReadout(0, false);
    EXPECT_EQ(readout.a, "");
    EXPECT_EQ(readout.b, "1.50"); // scale 100
    EXPECT_EQ(readout.diff, "");

    // Once the ring has wrapped the cursor reads on from its end, in a run or a replay.
    for (bool live : {false, true}) {
        trend.SetLive(live);
        Show(1000, kOscRingSamples, 20000);
        trend.SetCursors(150, 3, true);
        EXPECT_EQ(trend.CursorIndex(0), 1000 - 5000 + kOscRingSamples);
    }
    channel().pRing[1000 - 5000 + kOscRingSamples] = 100;
    readout = trend.CursorReadout(0, false);
    EXPECT_EQ(readout.a, "1.00");
    EXPECT_EQ(readout.b, "1.50");
    EXPECT_EQ(readout.diff, "0.50");
    channel().pRing[700] = EMPTY_SAMPLE;
    EXPECT_EQ(trend.CursorReadout(0, false).diff, "");

    // A new width keeps the cursors at their fractions.
    trend.SetPlotRect(kLeft, kTop, kLeft + 400, kBottom);
    EXPECT_EQ(trend.CursorOffset(0), 300);
    EXPECT_EQ(trend.CursorOffset(1), 6);
    trend.SetCursors(250, 150, false);
    EXPECT_TRUE(trend.CursorsCoincide());
}

TEST_F(TrendTest, CursorLinesHandlesGridAndFrameAreDrawn) {
    trend.SetCursors(50, 30, true);
    trend.SelectCursor(1, true);
    const QImage image = Paint(true);
    const QRgb yellow = 0xFFFFFF00;
    for (int y : {kTop, 80, kBottom + 2}) {
        EXPECT_EQ(image.pixel(kLeft + 50, y), yellow) << y;
        EXPECT_EQ(image.pixel(kRight - 30, y), yellow) << y;
    }
    EXPECT_EQ(image.pixel(kLeft + 50, kTop - 6), 0xFF00FFFF);  // unselected handle
    EXPECT_EQ(image.pixel(kRight - 30, kTop - 6), 0xFFFFFFFF); // selected handle
    EXPECT_EQ(image.pixel(kLeft - 3, kTop - 13), kBlack);
    EXPECT_EQ(image.pixel(kLeft + 100, kTop - 1), 0xFFF0F0F0); // strip over the top line
    EXPECT_EQ(image.pixel(kLeft - 3, 80), kBlack);             // frame in black on black
    EXPECT_EQ(image.pixel(kLeft - 8, kTop - 1), kBlack);
    QImage framed(240, 160, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter painter(&framed);
    trend.DrawGrid(painter);
    trend.DrawFrameScale(painter);
    painter.end();
    EXPECT_EQ(framed.pixel(kLeft - 3, 80), kBlack);
    EXPECT_EQ(framed.pixel(kLeft - 10, kTop - 1), kBlack); // major tick
    EXPECT_EQ(framed.pixel(kRight, kBottom + 10), kBlack); // axis end tick
    EXPECT_EQ(framed.pixel(kLeft + 50, kBottom + 10), kBlack);
    EXPECT_EQ(framed.pixel(kLeft + 50, kBottom + 5), kBlack);
    EXPECT_EQ(framed.pixel(kLeft + 60, kBottom + 5), kBlack); // minor tick at a fifth
    EXPECT_EQ(framed.pixel(kLeft + 60, kBottom + 8), 0xFFFFFFFF);
    int grid = 0;
    for (int y = kTop; y < kBottom; ++y)
        grid += framed.pixel(kLeft + 100, y) == 0xFF808080;
    EXPECT_GT(grid, 20);
}

TEST_F(TrendTest, TimeLabelsCountFromTheStartTime) {
    tagLocalTime start{};
    start.nHour = 9;
    start.nMinute = 10;
    start.nSecond = 15;
    start.nMillisecond = 250;
    trend.SetStartTime(start);
    Show(1999, 2000, 20000);
    std::array<std::string, 5> labels = trend.TimeLabels();
    EXPECT_EQ(labels[0], "10:16:250"); // 2000 samples of 0.5 ms after the start
    EXPECT_EQ(labels[1], "10:13:750");
    EXPECT_EQ(labels[4], "10:06:250");
    EXPECT_EQ(trend.SpanTitle(), "00:10:000");

    start.nMinute = 0;
    start.nSecond = 0;
    start.nMillisecond = 500;
    trend.SetStartTime(start);
    Show(-1, 0, 20000);
    labels = trend.TimeLabels();
    EXPECT_EQ(labels[0], "00:00:500");
    EXPECT_EQ(labels[4], "59:50:500"); // before the hour's start: modulo the hour
}

} // namespace

namespace {

TEST_F(TrendTest, TheChannelListRowReadsTheTrend) {
    channel().nShowMax = 5000;
    Show(1999, 2000, 2000); // 10 samples per pixel, 1 s of 32 ms blocks
    channel().pRing[1999] = 2512;
    channel().pRing[1999 - 500] = 100;  // under A at 150 px from the left
    channel().pRing[1999 - 1500] = 300; // under B at 150 px from the right
    channel().nSeenMax = 2512;
    channel().nSeenMin = 100;
    channel().bHasData = 1;
    trend.SetCursors(150, 150, true); // crossed: B is the earlier one
    tagOscListRow row = trend.ListRow(0, false, "Connected", "7");
    EXPECT_EQ(row.signal, "Output frequency");
    EXPECT_EQ(row.state, "Connected");
    EXPECT_EQ(row.driveValue, "7");
    EXPECT_EQ(row.newest, "25.12");
    EXPECT_EQ(row.earlier, "3.00");
    EXPECT_EQ(row.later, "1.00");
    EXPECT_EQ(row.difference, "-2.00");
    EXPECT_EQ(row.between, "00:00:500"); // 1000 ms × |1 - 0.75 - 0.75|
    EXPECT_EQ(row.seenMax, "25.12");
    EXPECT_EQ(row.seenMin, "1.00");
    EXPECT_EQ(row.isSigned, "N");
    EXPECT_EQ(row.radix, "10");

    trend.SetCursors(50, 50, true);
    channel().nDecimal = 1;
    channel().nRadix = 16;
    row = trend.ListRow(0, true, "Connected", "7");
    EXPECT_EQ(row.driveValue, ""); // replay
    EXPECT_EQ(row.newest, "0x09D0");
    EXPECT_EQ(row.earlier, "0x12C"); // A at 50 px from the left: 1500 back
    EXPECT_EQ(row.later, "0x64");
    EXPECT_EQ(row.difference, "0xFFFFFF38");
    EXPECT_EQ(row.between, "00:00:500");
    channel().pRing[1999] = EMPTY_SAMPLE;
    EXPECT_EQ(trend.ListRow(0, true, "", "").newest, "");
}

} // namespace
