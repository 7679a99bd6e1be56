/*
 * Tests two parts of the scope's history handling. COscViewWindow holds a tagTrendView, written as
 * newest index, total held, span and a flag. Zoom, Pan, SetSpan and Reset then move a window over
 * that view, measured as an offset back from the held newest sample; nothing moves before Hold.
 * COscTrigger is armed with a setup and the view at arming. Scan then walks a ring for a level
 * crossing and returns a result only once enough later samples exist.
 */
#include "OscViewWindow.h"
#include "OscDefine.h"
#include "OscTrigger.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pans convert pixels to samples as dx × span ÷ kWidth, so 100 px at span 20000 is 2000 samples.
constexpr int kWidth = 1000;

struct tagWindowCase {
    const char* name;
    tagTrendView held;
    std::vector<std::pair<int, int>> zooms; // notches, anchor pixels from the right edge
    std::vector<int> pans;                  // pixels
    int64_t offset;
    int32_t span;
    int32_t newest;
    int32_t total;
};

// In the centre case, one notch halves the span to 10000. The sample 10000 back stays under the
// anchor, now 5000 back from a right edge that moved back 5000. Twelve notches are held at 64
// samples and eight outward at the ring size. A 10000 px drag asks for 200000 samples but stops at
// 80000, where the oldest of 100000 reaches the left edge.
TEST(OscViewWindowTest, ZoomAndPanStayWithinTheHeldSamples) {
    constexpr int32_t kRing = kOscRingSamples;
    const std::vector<tagWindowCase> cases = {
        {"zoom in at the right edge keeps the newest sample there",
         {99999, 100000, 20000, true},
         {{1, 0}},
         {},
         0,
         10000,
         99999,
         100000},
        {"zoom in at the centre keeps the centre sample",
         {99999, 100000, 20000, true},
         {{1, 500}},
         {},
         5000,
         10000,
         94999,
         95000},
        {"zoom in and out again comes back",
         {99999, 100000, 20000, true},
         {{2, 250}, {-2, 250}},
         {},
         0,
         20000,
         99999,
         100000},
        {"no fewer samples than one block across the plot",
         {99999, 100000, 20000, true},
         {{12, 0}},
         {},
         0,
         64,
         99999,
         100000},
        {"no more samples than the ring holds",
         {99999, 100000, 20000, true},
         {{-8, 0}},
         {},
         0,
         kRing,
         99999,
         100000},
        {"drag right shows older samples",
         {99999, 100000, 20000, true},
         {},
         {100},
         2000,
         20000,
         97999,
         98000},
        {"no further back than the oldest sample at the left edge",
         {99999, 100000, 20000, true},
         {},
         {10000},
         80000,
         20000,
         19999,
         20000},
        {"no further forward than the newest sample",
         {99999, 100000, 20000, true},
         {},
         {300, -500},
         0,
         20000,
         99999,
         100000},
        {"fewer samples than the span cannot be panned",
         {999, 1000, 20000, true},
         {},
         {200},
         0,
         20000,
         999,
         1000},
        {"a wrapped ring is walked back across its end",
         {99, kRing, 20000, true},
         {},
         {10},
         200,
         20000,
         kRing - 101,
         kRing},
    };
    for (const tagWindowCase& c : cases) {
        COscViewWindow window;
        window.Hold(c.held);
        for (const auto& [notches, anchor] : c.zooms)
            window.Zoom(notches, anchor, kWidth);
        for (int dx : c.pans)
            window.Pan(dx, kWidth);
        // View shifts the held view back by the offset: newest 99999 with offset 2000 gives newest
        // 97999 and total 98000. On a wrapped ring the newest wraps to kRing − 101 and the total
        // stays kRing.
        const tagTrendView view = window.View();
        EXPECT_EQ(window.Offset(), c.offset) << c.name;
        EXPECT_EQ(view.nSpan, c.span) << c.name;
        EXPECT_EQ(view.nNewest, c.newest) << c.name;
        EXPECT_EQ(view.nTotal, c.total) << c.name;
    }
}

// After Hold, the centre zoom gives offset 5000 at span 10000, and a 100 px pan adds 1000, giving
// 6000. SetSpan keeps that offset; Reset clears it but keeps the span.
TEST(OscViewWindowTest, NothingMovesWhileFollowingAndResetReturnsToTheHeldView) {
    COscViewWindow window;
    window.Zoom(1, 0, kWidth);
    window.Pan(100, kWidth);
    EXPECT_FALSE(window.Holding());
    EXPECT_EQ(window.Offset(), 0);

    window.Hold({99999, 100000, 20000, true});
    window.Zoom(1, 500, kWidth);
    window.Pan(100, kWidth);
    window.SetSpan(40000); // a new time axis keeps the right edge where it is
    EXPECT_EQ(window.Span(), 40000);
    EXPECT_EQ(window.Offset(), 6000);
    window.Reset();
    EXPECT_EQ(window.Offset(), 0);
    EXPECT_EQ(window.View().nNewest, 99999);
    EXPECT_EQ(window.Span(), 40000);
}

// A ring holding a ramp 0, 1, 2, … that wraps at 1000 (a saw tooth).
class OscTriggerTest : public ::testing::Test {
protected:
    // Only slots 0 to 4999 hold data; the rest stay EMPTY_SAMPLE, so scans past 4999 find no
    // crossing.
    void SetUp() override {
        ring.assign(kOscRingSamples, EMPTY_SAMPLE);
        for (int32_t i = 0; i < 5000; ++i)
            ring[size_t(i)] = i % 1000;
    }
    // The total is newest + 1, an unwrapped ring.
    static tagTrendView View(int32_t newest, int32_t span = 400) {
        return {newest, newest + 1, span, false};
    }
    std::vector<int32_t> ring;
};

// Scan at 900 returns 800, the crossing plus 300, not the newest index. The trigger then disarms
// and ignores the rise at 1500.
TEST_F(OscTriggerTest, FiresOnceTheSpanAfterTheCrossingHasArrived) {
    COscTrigger trigger;
    trigger.Arm({0, 500, true, 0.25f}, View(99));
    // The first rising crossing of 500 lies at index 500; 300 samples must follow it.
    EXPECT_FALSE(trigger.Scan(ring.data(), View(499)));
    EXPECT_FALSE(trigger.Crossing());
    EXPECT_FALSE(trigger.Scan(ring.data(), View(799)));
    EXPECT_EQ(trigger.Crossing(), 500);
    EXPECT_EQ(trigger.Scan(ring.data(), View(900)), 800);
    EXPECT_FALSE(trigger.Armed());
    EXPECT_FALSE(trigger.Scan(ring.data(), View(2000))); // single shot
}

// Falling through 500 is first met where 999 drops to 0 at index 1000. Armed at 600, the ramp is
// already above 500, so the rise at 1500 counts.
TEST_F(OscTriggerTest, EdgesAndGaps) {
    struct tagCase {
        const char* name;
        COscTrigger::tagSetup setup;
        int32_t armedAt;
        int32_t crossing;
    };
    const std::vector<tagCase> cases = {
        {"falling edge at the saw tooth's drop", {0, 500, false, 0.0f}, 99, 1000},
        {"rising edge armed above the level waits for the next rise",
         {0, 500, true, 0.0f},
         600,
         1500},
        {"the first sample is no crossing", {0, 0, false, 0.0f}, -1, 1000},
    };
    for (const tagCase& c : cases) {
        COscTrigger trigger;
        trigger.Arm(c.setup, View(c.armedAt));
        trigger.Scan(ring.data(), View(4999));
        EXPECT_EQ(trigger.Crossing(), c.crossing) << c.name;
    }
    // Empty slots break the edge: no crossing from or to them.
    ring[1500] = EMPTY_SAMPLE;
    COscTrigger trigger;
    trigger.Arm({0, 500, true, 0.0f}, View(1099));
    trigger.Scan(ring.data(), View(4999));
    EXPECT_EQ(trigger.Crossing(), 2500);
}

} // namespace
