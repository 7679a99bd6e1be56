/*
 * Exercises the threading helpers. A wake signal keeps one notification until a wait consumes it.
 * A body started through StartHighPriorityThread may throw without taking the process down, and
 * each started thread must still be joined. A recursive lock can be re-entered by its holder and
 * shuts out other threads. A message queue is filled from two threads and drained through Take.
 */
#include "MessageQueue.h"
#include "PlatformThread.h"
#include "WakeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

TEST(WakeSignalTest, NotificationIsKeptForTheNextWaitAndThenConsumed) {
    CWakeSignal signal;
    signal.Notify();
    EXPECT_TRUE(signal.WaitFor(0ms));
    // The first wait consumed the only notification, so this wait sees none and runs out its 1 ms.
    EXPECT_FALSE(signal.WaitFor(1ms));
}

TEST(WakeSignalTest, NotifyFromAnotherThreadEndsALongWait) {
    CWakeSignal signal;
    std::thread waker([&] { signal.Notify(); });
    // Only a notification can make this true; a time-out would give false.
    EXPECT_TRUE(signal.WaitFor(60s));
    waker.join();
}

TEST(PlatformThreadTest, RunsTheBodyAndSurvivesItsException) {
    std::atomic<int> runs{0};
    std::thread ok = StartHighPriorityThread([&] { ++runs; });
    std::thread throwing = StartHighPriorityThread([&] {
        ++runs;
        throw std::runtime_error("port vanished");
    });
    ok.join();
    throwing.join();
    EXPECT_EQ(runs.load(), 2);
}

TEST(PlatformThreadTest, RecursiveLockCanBeReenteredByItsOwner) {
    CRecursiveLock lock;
    std::lock_guard outer(lock);
    std::lock_guard inner(lock);
    std::atomic<bool> otherGotIt{true};
    // otherGotIt starts true, so the check passes only if the other thread really ran try_lock and
    // got false while this thread held the lock twice.
    std::thread other([&] { otherGotIt = lock.try_lock(); });
    other.join();
    EXPECT_FALSE(otherGotIt.load());
}

TEST(MessageQueueTest, MessagesFromSeveralThreadsArriveInPostingOrderPerThread) {
    CMessageQueue queue;
    IMessageTarget& target = queue;
    constexpr int kPerThread = 200;
    auto poster = [&](uint32_t id) {
        for (int i = 0; i < kPerThread; ++i)
            target.PostMessage(id, static_cast<uintptr_t>(i), -i);
    };
    std::thread a(poster, 0x501u);
    std::thread b(poster, 0x502u);
    int next[2] = {0, 0};
    for (int n = 0; n < 2 * kPerThread; ++n) {
        const auto m = queue.Take(10s);
        ASSERT_TRUE(m.has_value());
        // The ids 0x501 and 0x502 pick slots 0 and 1. Each poster sends wParam 0..199 and lParam
        // 0..-199, so this checks the order within each thread while letting the two threads
        // interleave freely.
        int& expected = next[m->nMessage - 0x501];
        EXPECT_EQ(m->wParam, static_cast<uintptr_t>(expected));
        EXPECT_EQ(m->lParam, -expected);
        ++expected;
    }
    a.join();
    b.join();
    // All 400 messages have been taken, so a zero time-out must return empty at once.
    EXPECT_FALSE(queue.Take(0ms).has_value());
    EXPECT_EQ(queue.Count(), 0u);
}

} // namespace
