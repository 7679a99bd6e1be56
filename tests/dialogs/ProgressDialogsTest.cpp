/*
 * Drives the progress and splash dialogs through their counting, sizing and closing rules.
 * reject(), close() and key presses leave these dialogs open. They close on a posted
 * WM_DIALOG_SETCLOSE message, on a timer or on reaching their total, and each of these runs
 * through the event loop, so PumpUntil spins the loop until the dialog hides or a bound passes.
 * The elapsed-time tests install a manual clock through CLocalClock, so time can cross midnight
 * without waiting.
 */
#include "DialogTestFixture.h"
#include "DlgInitLoad.h"
#include "DlgMyProgress.h"
#include "DlgProgress.h"
#include "DlgWelcome.h"
#include "IniProfile.h"
#include "ManualClock.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProgressBar>
#include <QTest>

namespace {

// Lets queued messages and timers run until done() or the bound passes.
template <typename Done> bool PumpUntil(Done done, int boundMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < boundMs)
        QTest::qWait(5);
    // done() is checked once more so that a condition met just as the bound expires still counts.
    return done();
}

// A negative range becomes 0. Each position adds at most the range to the total, and a negative
// one adds nothing: 25 adds 10, -3 adds 0, and 4 makes 14, while the bar shows 10. Setting a new
// range resets the total.
TEST(DlgMyProgressTest, CountsWithinItsRangeAndClosesOnlyOnTheCloseMessage) {
    CDlgMyProgress dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SetProgressRange(-5);
    EXPECT_EQ(dialog.ProgressRange(), 0);
    dialog.SetProgressRange(10);
    dialog.SetProgressPos(25); // more than the range adds only the range
    EXPECT_EQ(dialog.ProgressTotal(), 10);
    dialog.SetProgressPos(-3);
    EXPECT_EQ(dialog.ProgressTotal(), 10);
    dialog.SetProgressPos(4);
    EXPECT_EQ(dialog.ProgressTotal(), 14);
    EXPECT_EQ(dialog.ControlAs<QProgressBar>(CDlgMyProgress::kProgressBar)->value(), 10);
    dialog.SetProgressRange(8);
    EXPECT_EQ(dialog.ProgressTotal(), 0);

    dialog.reject();
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    // The close message is posted, not sent, so the dialog hides only once the event loop delivers
    // it.
    dialog.PostMessage(WM_DIALOG_SETCLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }));
}

TEST_F(DialogTestFixture, InitLoadPlacesItsBarFromTheSettings) {
    // The picture file does not exist, so the dialog falls back to a 580x395 size with its bar at
    // the checked place.
    CDlgInitLoad shown(m_temp.filePath("missing.bmp"));
    shown.SetLanHandlePoint(&m_lan);
    shown.show();
    EXPECT_EQ(shown.size(), QSize(580, 395));
    EXPECT_TRUE(shown.ProgressShown());
    EXPECT_EQ(shown.ControlAs<QProgressBar>(CDlgInitLoad::kProgressBar)->geometry(),
              QRect(90, 300, 400, 18));
    shown.SetProgress(3); // no total yet: nothing to show
    EXPECT_EQ(shown.ProgressPercent(), 0);
    shown.AddMax(8);
    // Progress given before any maximum still counts: the earlier 3 plus this 1 make 4 of 8, which
    // is 50%. A step of 0 leaves it there.
    shown.SetProgress(1);
    EXPECT_EQ(shown.ProgressPercent(), 50);
    shown.SetProgress(0);
    EXPECT_EQ(shown.ProgressPercent(), 50);
    shown.reject();
    EXPECT_TRUE(shown.isVisible());
    shown.PostMessage(WM_DIALOG_SETCLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !shown.isVisible(); }));

    // With this setting turned off in the fixture's settings, the bar is hidden and the dialog
    // takes the picture's 320x200 size.
    ASSERT_TRUE(ProfileWriteString("Setting", "SPLASH-PROGRESS-SHOW", "0", m_settings));
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    const QString path = m_temp.filePath("splash.bmp");
    ASSERT_TRUE(picture.save(path));
    CDlgInitLoad hidden(path);
    hidden.SetLanHandlePoint(&m_lan);
    hidden.show();
    EXPECT_EQ(hidden.size(), QSize(320, 200));
    EXPECT_FALSE(hidden.ProgressShown());
}

TEST_F(DialogTestFixture, WelcomeTakesThePictureSizeIgnoresKeysAndClosesOnTime) {
    QImage picture(300, 180, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString path = m_temp.filePath("splash.bmp");
    ASSERT_TRUE(picture.save(path));
    // The second argument is how long the splash stays before it closes itself as accepted; Escape
    // and Return do not close it early.
    CDlgWelcome splash(path, 50);
    splash.show();
    EXPECT_TRUE(splash.HasPicture());
    EXPECT_EQ(splash.size(), QSize(300, 180));
    QTest::keyClick(&splash, Qt::Key_Escape);
    QTest::keyClick(&splash, Qt::Key_Return);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(PumpUntil([&] { return !splash.isVisible(); }));
    EXPECT_EQ(splash.result(), QDialog::Accepted);
}

class DlgProgressTest : public ::testing::Test {
protected:
    void SetUp() override { CLocalClock::SetSource(&m_clock); }
    void TearDown() override { CLocalClock::SetSource(nullptr); }

    // The clock starts 200 ms before the year ends, so the steps of the inactivity test cross both
    // midnight and the year change.
    CManualClock m_clock{tagLocalTime{2026, 12, 31, 23, 59, 59, 800, 4}};
};

TEST_F(DlgProgressTest, InactivityCancelsOnlyWhenCancelIsAllowed) {
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        CDlgProgress dialog;
        dialog.SetCancelAllowed(allowed);
        dialog.SetTotal(10);
        // Inactivity is measured from the last step. 400 ms later the dialog is still open, and at
        // 600 ms it has passed the 500 ms limit.
        dialog.SetTimeOut(500);
        dialog.show();
        dialog.Step();
        m_clock.AdvanceMs(400); // crosses midnight
        QTest::qWait(50);
        EXPECT_TRUE(dialog.isVisible());
        m_clock.AdvanceMs(200);
        // When cancel is not allowed, the wait is cut to 200 ms, because the dialog is expected to
        // stay open.
        const bool closed = PumpUntil([&] { return !dialog.isVisible(); }, allowed ? 5000 : 200);
        EXPECT_EQ(closed, allowed);
        EXPECT_FALSE(dialog.IsCompleted());
    }
}

// Percent is count over total: 1 of 4 is 25% and SetPos(3) makes 75%. The step to 4 completes the
// dialog, which then closes itself as accepted.
TEST_F(DlgProgressTest, CompletesWhenTheCountReachesTheTotal) {
    CDlgProgress dialog;
    dialog.SetTotal(4);
    dialog.show();
    dialog.Step();
    EXPECT_EQ(dialog.Percent(), 25);
    dialog.SetPos(3);
    EXPECT_EQ(dialog.Percent(), 75);
    dialog.reject(); // cancel is not allowed
    EXPECT_TRUE(dialog.isVisible());
    dialog.Step();
    EXPECT_TRUE(PumpUntil([&] { return !dialog.isVisible(); }));
    EXPECT_TRUE(dialog.IsCompleted());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
