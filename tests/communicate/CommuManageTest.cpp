/*
 * Tests CCommuManage through a fake link and a manual clock. Tasks are queued with UserAddTask or
 * changed with UserModifyTask; the test reads the frames the worker sends, answers them, and
 * checks the order of keys and the results handed to each owner's callback. The fixture installs
 * the manual clock as CLocalClock's source for its lifetime. Moving that clock wakes nothing, so
 * tests that depend on elapsed time call Nudge after each advance. CDoneLog collects finished
 * tasks, while AnswerFrames and NoFrameFor turn the frame sequence into plain key lists.
 */
#include "FakeLink.h"
#include "ManualClock.h"
#include "TaskLog.h"
#include "UdpPacket.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <tuple>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

constexpr uint8_t kSlave = 1;

// The parameters run mode, field, device, range, then queue, but the struct takes queue second;
// the braces reorder them.
tagUserAction Action(int mode, int field, uint32_t dev = kDrive, uint32_t from = 0, uint32_t to = 0,
                     int queue = 0) {
    return tagUserAction{mode, queue, field, dev, from, to};
}

// The manual clock does not wake the worker; a change that matches no task does.
void Nudge(CCommuManage& manager) {
    // Mode 3 selects a single key, here key 0xDEAD of device 0xDEAD. It matches nothing but still
    // wakes the worker to look at the clock.
    manager.UserModifyTask(Action(3, 2, 0xDEAD, 0xDEAD), 1);
}

class ManagerTest : public ::testing::Test {
protected:
    // Set before any manager is built, so every time stamp comes from the manual clock. The
    // destructor clears the source again.
    ManagerTest() { CLocalClock::SetSource(&clock); }
    ~ManagerTest() override { CLocalClock::SetSource(nullptr); }

    // Waits for the next frame and answers it with status 0; returns its key.
    uint32_t AnswerNext(CFakeManager& m, uint8_t status = 0) {
        uint32_t drive = 0;
        const Bytes frame = m.Link().NextFrame(kPatience, &drive);
        // No frame within kPatience gives key 0, which then shows up as a wrong entry in the
        // expected key lists.
        if (frame.empty())
            return 0;
        m.Link().Answer(UdpAnswer(frame, status, {0x0102}), drive);
        return UdpKey(frame);
    }
    std::vector<uint32_t> AnswerFrames(CFakeManager& m, size_t n) {
        std::vector<uint32_t> keys;
        for (size_t i = 0; i < n; ++i)
            keys.push_back(AnswerNext(m));
        return keys;
    }
    // True when no further frame arrives within a short while.
    static bool NoFrameFor(CFakeManager& m, size_t have) {
        // Waits 300 ms for frame number have + 1. A period or time-out that has not yet run out
        // leaves the count at have.
        return !m.Link().WaitFrames(have + 1, 300ms);
    }

    CManualClock clock{tagLocalTime{2026, 3, 2, 10, 0, 0, 0, 1}};
    CDoneLog log;
};

TEST_F(ManagerTest, AddTaskRejectsBadTasksPerLinkType) {
    struct tagCase {
        enCommuType link;
        tagTaskItem task;
        bool accepted;
    };
    // Each case starts from a valid one-shot task with key 7 and applies one change.
    auto with = [&](enCommuType link, auto change, bool accepted) {
        tagTaskItem t = Task(log, TASK_TYPE_ONCE, 7);
        change(t);
        return tagCase{link, t, accepted};
    };
    // On serial, a read or write-multiple takes at most 16 registers, function 6 only one, and
    // function 7 is refused. On UDP, up to 100 words are allowed and function 7 is accepted;
    // function 6 needs a non-zero count and 16 is refused. TCP accepts function 99 with 1000. An
    // unknown type, a state or last time already set, a zero time-out or zero attempts are refused
    // everywhere.
    const tagCase cases[] = {
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem&) {}, true),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.enType = enTaskType(4); }, false),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.enType = TASK_TYPE_CYCLE; }, false),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.enState = TASK_STATE_SENT; }, false),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.nLastTime = 5; }, false),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.wTimeOut = 0; }, false),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.byRetry = 0; }, false),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.nCount = 16; }, true),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.nCount = 17; }, false),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.byFunCode = 16, t.nCount = 16; }, true),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.byFunCode = 16, t.nCount = 17; }, false),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.byFunCode = 6, t.nCount = 2; }, false),
        with(
            COMMU_TYPE_SERIAL, [](tagTaskItem& t) { t.byFunCode = 7; }, false),
        with(
            COMMU_TYPE_UDP, [](tagTaskItem& t) { t.nCount = 100; }, true),
        with(
            COMMU_TYPE_UDP, [](tagTaskItem& t) { t.nCount = 101; }, false),
        with(
            COMMU_TYPE_UDP, [](tagTaskItem& t) { t.byFunCode = 7, t.nCount = 100; }, true),
        with(
            COMMU_TYPE_UDP, [](tagTaskItem& t) { t.byFunCode = 6; }, true),
        with(
            COMMU_TYPE_UDP, [](tagTaskItem& t) { t.byFunCode = 6, t.nCount = 0; }, false),
        with(
            COMMU_TYPE_UDP, [](tagTaskItem& t) { t.byFunCode = 16; }, false),
        with(
            COMMU_TYPE_TCP, [](tagTaskItem& t) { t.byFunCode = 99, t.nCount = 1000; }, true),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A fresh manager per case, so the count below is 1 exactly when the task was taken.
        CFakeManager m(cases[i].link);
        EXPECT_EQ(m->UserAddTask(cases[i].task), cases[i].accepted) << "case " << i;
        EXPECT_EQ(m->UserGetTaskNum(TASK_TYPE_ONCE, kDrive), cases[i].accepted ? 1 : 0);
    }
}

TEST_F(ManagerTest, DuplicatesAreNotAddedButReArmSuspendedAndRemovedTasks) {
    CFakeManager m(COMMU_TYPE_UDP);
    // Announcements carry key 0 whatever the caller gave, so they are duplicates.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 5, 0, 100, 1, 8)));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 6, 0, 100, 1, 8)));
    EXPECT_EQ(m->UserGetTaskNum(TASK_TYPE_ONCE, kDrive), 1);

    // 0x20 is then suspended and 0x21 marked for removal. Adding 0x20 again re-arms it rather than
    // adding a second copy.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x20, 1000)));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x21, 1000)));
    ASSERT_TRUE(m->UserModifyTask(Action(3, 0, kDrive, 0x20), TASK_STATE_SUSPENDED));
    ASSERT_TRUE(m->UserModifyTask(Action(3, 0, kDrive, 0x21), TASK_STATE_REMOVE));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x20, 1000)));
    // The removed task's owner gave it up: the one asking again gets its answers.
    CDoneLog newOwner;
    ASSERT_TRUE(m->UserAddTask(Task(newOwner, TASK_TYPE_ONCE_FIRST, 0x21)));
    // The once-first request for 0x21 joined the cyclic task marked for removal. So no once-first
    // task exists and the cyclic count stays 2.
    EXPECT_EQ(m->UserGetTaskNum(TASK_TYPE_CYCLE, kDrive), 2);
    EXPECT_EQ(m->UserGetTaskNum(TASK_TYPE_ONCE_FIRST, kDrive), 0);

    ASSERT_TRUE(m->UserConnect());
    // The announcement goes first with key 0, then the two cyclic tasks in the order added.
    EXPECT_EQ(AnswerFrames(m, 3), (std::vector<uint32_t>{0, 0x20, 0x21}));
    ASSERT_TRUE(newOwner.Wait(1));
    EXPECT_EQ(newOwner.Done()[0].key, 0x21u);
}

// An owner of another kind than CDoneLog, with a callback of its own.
struct tagOtherOwner {
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<std::tuple<uint32_t, uint32_t, uint16_t>> calls; // key, extra, first word
    static void OnDone(void* user, uint32_t key, uint32_t, uint8_t, uint32_t, uint32_t,
                       uint16_t* data, uint32_t extra, enCommuType, enCommuState, uint8_t) {
        auto* self = static_cast<tagOtherOwner*>(user);
        std::lock_guard lock(self->mutex);
        self->calls.emplace_back(key, extra, data[0]);
        self->cond.notify_all();
    }
    bool Wait(size_t n) {
        std::unique_lock lock(mutex);
        return cond.wait_for(lock, kPatience, [&] { return calls.size() >= n; });
    }
};

TEST_F(ManagerTest, ATaskReClaimedWhileMarkedForRemovalAnswersItsNewOwner) {
    // The old owner gave its tasks up; an owner of another kind asks for the same keys,
    // a read (the answer's words) and a write (its own value goes out and comes back).
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x40, 1000)));
    tagTaskItem oldWrite = Task(log, TASK_TYPE_ONCE, 0x41, 0, 100, 1, FUNC_WRITE_REGISTER);
    oldWrite.wData[0] = 0x1111;
    oldWrite.nExtra = 5;
    ASSERT_TRUE(m->UserAddTask(oldWrite));
    // Mode 2 marks every task of kDrive for removal before either has been sent.
    ASSERT_TRUE(m->UserModifyTask(Action(2, 0), TASK_STATE_REMOVE));

    tagOtherOwner other;
    tagTaskItem read = Task(log, TASK_TYPE_CYCLE, 0x40, 1000);
    tagTaskItem write = oldWrite;
    write.wData[0] = 0x2222;
    // The same keys come back with another callback, owner and extra value, and the write now
    // carries 0x2222 instead of 0x1111.
    for (tagTaskItem* t : {&read, &write}) {
        t->pfnCallBack = tagOtherOwner::OnDone;
        t->pUser = &other;
        t->nExtra = 77;
        ASSERT_TRUE(m->UserAddTask(*t));
    }
    ASSERT_TRUE(m->UserConnect());
    uint32_t drive = 0;
    for (int i = 0; i < 2; ++i) {
        const Bytes frame = m.Link().NextFrame(kPatience, &drive);
        ASSERT_FALSE(frame.empty());
        // Byte 2 of the frame is compared with the function code. The written word follows the
        // header little-endian at offsets 4 and 5.
        if (frame[2] == FUNC_WRITE_REGISTER) {
            EXPECT_EQ(frame.at(kUdpHeaderSize + 4) | frame.at(kUdpHeaderSize + 5) << 8, 0x2222);
        }
        m.Link().Answer(UdpAnswer(frame, 0, {0x0102}), drive);
    }
    ASSERT_TRUE(other.Wait(2));
    std::lock_guard lock(other.mutex);
    // The write, a one-shot task, finishes first and reports its own value; the read reports the
    // answer's word. Both calls go to the new owner with extra 77.
    EXPECT_EQ(other.calls, (std::vector<std::tuple<uint32_t, uint32_t, uint16_t>>{
                               {0x41, 77, 0x2222}, {0x40, 77, 0x0102}}));
    EXPECT_TRUE(log.Done().empty());
}

TEST_F(ManagerTest, ModifyTaskSelectsByModeAndRejectsBadRequests) {
    CFakeManager probe(COMMU_TYPE_UDP);
    // Field 0 refuses value 3 and field 1 refuses 0. Field 4 and mode 5 are refused outright, and
    // field 3 takes 257 but not 256.
    EXPECT_FALSE(probe->UserModifyTask(Action(0, 0), 3));
    EXPECT_FALSE(probe->UserModifyTask(Action(0, 1), 0));
    EXPECT_FALSE(probe->UserModifyTask(Action(0, 4), 1));
    EXPECT_FALSE(probe->UserModifyTask(Action(0, 3), 256)); // no attempts left at all
    EXPECT_TRUE(probe->UserModifyTask(Action(0, 3), 257));
    EXPECT_FALSE(probe->UserModifyTask(Action(5, 0), 0));
    EXPECT_TRUE(probe->UserModifyTask(Action(0, 3), 9)); // nothing matched is fine

    // A second device whose task must survive every removal limited to kDrive.
    constexpr uint32_t kOther = Loopback(9);
    struct tagCase {
        tagUserAction action;
        bool accepted;
        std::vector<uint32_t> sent; // the tasks left after removing the selected ones
    };
    // Each case removes a selection from keys 1 to 3 and 0x102 (once tasks) and 4 (once-first).
    // Mode 0 removes everything, mode 1 one queue of kDrive, mode 2 all of kDrive, mode 3 one key,
    // and mode 4 an inclusive key range. A reversed range is refused and removes nothing.
    // Survivors go out once-first first, then in the order added.
    const tagCase cases[] = {
        {Action(0, 0), true, {}},
        {Action(1, 0, kDrive, 0, 0, TASK_TYPE_ONCE), true, {4, 0x102}},
        {Action(2, 0), true, {0x102}},
        {Action(3, 0, kDrive, 2), true, {4, 1, 3, 0x102}},
        {Action(4, 0, kDrive, 2, 3), true, {4, 1, 0x102}},
        {Action(4, 0, kDrive, 3, 2), false, {4, 1, 2, 3, 0x102}},
    };
    for (const tagCase& c : cases) {
        CFakeManager m(COMMU_TYPE_UDP);
        for (const uint32_t key : {1u, 2u, 3u})
            ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, key)));
        ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x102, 0, 100, 1, 3, 1, kOther)));
        ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE_FIRST, 4)));
        EXPECT_EQ(m->UserModifyTask(c.action, TASK_STATE_REMOVE), c.accepted);
        ASSERT_TRUE(m->UserConnect());
        EXPECT_EQ(AnswerFrames(m, c.sent.size()), c.sent) << "mode " << c.action.nMode;
        EXPECT_TRUE(NoFrameFor(m, c.sent.size()));
        EXPECT_TRUE(m->UserGetTaskIsAllEmpty());
    }
}

TEST_F(ManagerTest, AWriteAskedForAgainSendsTheNewestValue) {
    CFakeManager m(COMMU_TYPE_UDP);
    const auto write = [&](uint32_t key, uint16_t value) {
        tagTaskItem t = Task(log, TASK_TYPE_ONCE_FIRST, key, 0, 100, 1, FUNC_WRITE_REGISTER);
        t.wData[0] = value;
        return m->UserAddTask(t);
    };
    const auto value = [](const Bytes& frame) { return frame.at(kUdpHeaderSize + 4); };
    // Still queued: the one task takes the new value.
    ASSERT_TRUE(write(0x30, 5));
    ASSERT_TRUE(write(0x30, 9));
    EXPECT_EQ(m->UserGetTaskNum(TASK_TYPE_ONCE_FIRST, kDrive), 1);
    ASSERT_TRUE(m->UserConnect());
    uint32_t drive = 0;
    Bytes frame = m.Link().NextFrame(kPatience, &drive);
    EXPECT_EQ(value(frame), 9);
    // In flight: the new value follows in a frame of its own; the same value again does not.
    ASSERT_TRUE(write(0x30, 3));
    ASSERT_TRUE(write(0x30, 3));
    m.Link().Answer(UdpAnswer(frame, 0), drive);
    frame = m.Link().NextFrame(kPatience, &drive);
    EXPECT_EQ(value(frame), 3);
    m.Link().Answer(UdpAnswer(frame, 0), drive);
    // Two callbacks, one per frame: the second request for 3 added neither a task nor a frame.
    ASSERT_TRUE(log.Wait(2));
    EXPECT_TRUE(NoFrameFor(m, 2));
}

TEST_F(ManagerTest, AWriteAskedForAgainAfterItsAnswerGoesOutInATaskOfItsOwn) {
    // Answered but its callback not yet run: the drive has the older value, so the
    // callback must report that one and the newer value must follow in a frame of its
    // own. The test asks again right after the answer, before the worker wakes; a few
    // rounds make sure that moment is hit.
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserConnect());
    constexpr int kRounds = 20;
    std::vector<uint16_t> sent;
    for (int round = 0; round < kRounds; ++round) {
        // A fresh key each round, so the rounds do not merge into one task.
        const uint32_t key = 0x100u + static_cast<uint32_t>(round);
        tagTaskItem write = Task(log, TASK_TYPE_ONCE_FIRST, key, 0, 100, 1, FUNC_WRITE_REGISTER);
        write.wData[0] = 1;
        ASSERT_TRUE(m->UserAddTask(write));
        uint32_t drive = 0;
        Bytes frame = m.Link().NextFrame(kPatience, &drive);
        ASSERT_FALSE(frame.empty());
        sent.push_back(frame.at(kUdpHeaderSize + 4));
        m.Link().Answer(UdpAnswer(frame, 0), drive);
        // The same task is asked for again with a new value right after the first answer, aiming
        // at the moment before the worker has run the callback.
        write.wData[0] = 2;
        ASSERT_TRUE(m->UserAddTask(write));
        frame = m.Link().NextFrame(5s, &drive);
        ASSERT_FALSE(frame.empty()) << "round " << round << ": the newer value never went out";
        sent.push_back(frame.at(kUdpHeaderSize + 4));
        m.Link().Answer(UdpAnswer(frame, 0), drive);
        ASSERT_TRUE(log.Wait(2 * (round + 1)));
    }
    std::vector<uint16_t> reported;
    for (const tagDone& done : log.Done())
        reported.push_back(done.words.at(0));
    // Each callback must report the value of its own frame, 1, 2, 1, 2 and so on, in frame order.
    EXPECT_EQ(reported, sent);
    EXPECT_TRUE(m->UserGetTaskIsAllEmpty());
}

TEST_F(ManagerTest, OneShotTasksOvertakeCyclicPolling) {
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x10, 1000)));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x11, 1000)));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x02)));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE_FIRST, 0x01)));
    ASSERT_TRUE(m->UserConnect());
    // Once-first goes before once, and both go before the cyclic tasks, which keep the order they
    // were added in.
    EXPECT_EQ(AnswerFrames(m, 4), (std::vector<uint32_t>{0x01, 0x02, 0x10, 0x11}));
    EXPECT_TRUE(NoFrameFor(m, 4)); // the cyclic tasks wait for their period

    // One period later 0x10 is due again, and Nudge makes the worker notice.
    clock.AdvanceMs(1000);
    Nudge(*m);
    const Bytes inFlight = m.Link().NextFrame();
    EXPECT_EQ(UdpKey(inFlight), 0x10u);
    // Queued while 0x10 is in flight: both go before the other cyclic task.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x03)));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE_FIRST, 0x04)));
    m.Link().Answer(UdpAnswer(inFlight, 0), kDrive);
    // The once-first 0x04 passes 0x03, which was added earlier, and both pass 0x11.
    EXPECT_EQ(AnswerFrames(m, 3), (std::vector<uint32_t>{0x04, 0x03, 0x11}));
    // Eight callbacks: four from the first round, 0x10 again, then 0x04, 0x03 and 0x11.
    ASSERT_TRUE(log.Wait(8));
    EXPECT_EQ(m->UserGetTaskNum(TASK_TYPE_CYCLE, kDrive), 2);
    EXPECT_EQ(m->UserGetTaskNum(TASK_TYPE_ONCE, kDrive), 0);
}

TEST_F(ManagerTest, QueueThreeIsReSortedByOverdueTimeAndQueueTwoRotates) {
    // Periods 1000, 1000, 500: after the first send the 500 ms task is the most overdue.
    for (const auto& [queue, order] :
         {std::pair{TASK_TYPE_CYCLE, std::vector<uint32_t>{0x1, 0x2, 0x3}},
          std::pair{TASK_TYPE_CYCLE_SORTED, std::vector<uint32_t>{0x1, 0x3, 0x2}}}) {
        CFakeManager m(COMMU_TYPE_UDP);
        ASSERT_TRUE(m->UserAddTask(Task(log, queue, 0x1, 1000)));
        ASSERT_TRUE(m->UserAddTask(Task(log, queue, 0x2, 1000)));
        ASSERT_TRUE(m->UserAddTask(Task(log, queue, 0x3, 500)));
        ASSERT_TRUE(m->UserConnect());
        // The clock never moves here, so the order comes only from each queue's rule.
        EXPECT_EQ(AnswerFrames(m, 3), order) << "queue " << queue;
    }
}

TEST_F(ManagerTest, SuspendedTasksAreSkippedUntilReArmed) {
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x20, 1000)));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x21, 1000)));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x22)));
    ASSERT_TRUE(m->UserModifyTask(Action(3, 0, kDrive, 0x20), TASK_STATE_SUSPENDED));
    // One-shot tasks cannot be suspended.
    ASSERT_TRUE(m->UserModifyTask(Action(3, 0, kDrive, 0x22), TASK_STATE_SUSPENDED));
    ASSERT_TRUE(m->UserConnect());
    // 0x22 still goes out, first, as a one-shot task; the suspended 0x20 is skipped.
    EXPECT_EQ(AnswerFrames(m, 2), (std::vector<uint32_t>{0x22, 0x21}));
    EXPECT_TRUE(NoFrameFor(m, 2));

    // Adding the suspended key again re-arms it, and it goes out at once.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x20, 1000)));
    EXPECT_EQ(AnswerFrames(m, 1), (std::vector<uint32_t>{0x20}));
    ASSERT_TRUE(log.Wait(3));

    // Mode 1 on the cyclic queue with value 1 stops every cyclic task, as the silence after 5000
    // ms shows. READY on 0x21 then re-arms only that task.
    ASSERT_TRUE(m->UserModifyTask(Action(1, 0, kDrive, 0, 0, TASK_TYPE_CYCLE), 1));
    clock.AdvanceMs(5000);
    Nudge(*m);
    EXPECT_TRUE(NoFrameFor(m, 3));
    ASSERT_TRUE(m->UserModifyTask(Action(3, 0, kDrive, 0x21), TASK_STATE_READY));
    EXPECT_EQ(AnswerFrames(m, 1), (std::vector<uint32_t>{0x21}));
}

TEST_F(ManagerTest, SilentDriveTimesOutAfterEachAttemptThenFinishesWithNoAnswer) {
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x40, 0, 100, 3)));
    ASSERT_TRUE(m->UserConnect());
    ASSERT_TRUE(m.Link().WaitFrames(1));
    EXPECT_EQ(m->UserGetTaskState(), TASK_STATE_SENT);
    // At 99 ms the first attempt has not yet timed out. Each further 100 ms brings the next
    // attempt, and the third attempt's time-out ends the task with RESULT_NO_ANSWER and no fourth
    // frame.
    clock.AdvanceMs(99);
    Nudge(*m);
    EXPECT_TRUE(NoFrameFor(m, 1));
    for (size_t attempt = 2; attempt <= 3; ++attempt) {
        clock.AdvanceMs(attempt == 2 ? 1 : 100);
        Nudge(*m);
        ASSERT_TRUE(m.Link().WaitFrames(attempt)) << attempt;
    }
    EXPECT_TRUE(log.Done().empty());
    clock.AdvanceMs(100);
    Nudge(*m);
    ASSERT_TRUE(log.Wait(1));
    EXPECT_EQ(log.Done()[0].result, RESULT_NO_ANSWER);
    EXPECT_EQ(m.Link().FrameCount(), 3u);
    EXPECT_TRUE(m->UserGetTaskIsAllEmpty());
}

TEST_F(ManagerTest, CyclicWaitFollowsTheLastResult) {
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x30, 1000, 300)));
    ASSERT_TRUE(m->UserConnect());
    EXPECT_EQ(AnswerNext(m), 0x30u);

    // A one-shot task times out: the cyclic task now rests its time-out, not its period.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x31, 0, 100)));
    EXPECT_EQ(UdpKey(m.Link().NextFrame()), 0x31u);
    clock.AdvanceMs(100);
    Nudge(*m);
    ASSERT_TRUE(log.Wait(2));
    EXPECT_EQ(log.Done()[1].result, RESULT_NO_ANSWER);
    // The next 0x30 frame waits until 300 ms on the clock, its time-out, not its 1000 ms period.
    clock.AdvanceMs(199);
    Nudge(*m);
    EXPECT_TRUE(NoFrameFor(m, 2));
    clock.AdvanceMs(1);
    Nudge(*m);
    EXPECT_EQ(AnswerNext(m), 0x30u);

    // Any other result lets it go again at once.
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x32)));
    // Status 7 is passed through as the result, and the cyclic task follows at once with no wait.
    EXPECT_EQ(AnswerNext(m, 7), 0x32u);
    EXPECT_EQ(AnswerNext(m), 0x30u);
    ASSERT_TRUE(log.Wait(5));
    // Index 3 is 0x32, after 0x30, 0x31 and 0x30.
    EXPECT_EQ(log.Done()[3].result, 7);

    // After an accepted answer it waits its period.
    clock.AdvanceMs(999);
    Nudge(*m);
    EXPECT_TRUE(NoFrameFor(m, 5));
    clock.AdvanceMs(1);
    Nudge(*m);
    EXPECT_EQ(AnswerNext(m), 0x30u);
}

TEST_F(ManagerTest, TaskSentJustBeforeMidnightTimesOutJustAfterIt) {
    // 50 ms before midnight on the manual clock.
    clock.Set(tagLocalTime{2026, 3, 2, 23, 59, 59, 950, 1});
    CFakeManager m(COMMU_TYPE_UDP);
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x50, 0, 100)));
    ASSERT_TRUE(m->UserConnect());
    ASSERT_TRUE(m.Link().WaitFrames(1));
    clock.AdvanceMs(60); // 00:00:00.010, 60 ms after the send
    Nudge(*m);
    // 60 ms after the send is below the 100 ms time-out, even though the time of day wrapped to 10
    // ms. The task times out only once 100 ms have passed.
    EXPECT_FALSE(log.Wait(1, 300ms));
    clock.AdvanceMs(40);
    Nudge(*m);
    ASSERT_TRUE(log.Wait(1));
    EXPECT_EQ(log.Done()[0].result, RESULT_NO_ANSWER);
}

TEST_F(ManagerTest, SerialAnswersFinishRetryOrPurge) {
    struct tagCase {
        const char* what;
        uint8_t retry;
        std::vector<Bytes> answers; // one per attempt
        uint8_t result;
        int purges;
    };
    // Flipping the last byte breaks the CRC of an otherwise valid answer.
    Bytes badCrc = ModbusReadAnswer(kSlave, {0x1234});
    badCrc.back() ^= 0xFF;
    // An exception answer ends the task at once with its exception code as the result. A bad CRC
    // purges the link and retries while attempts remain; on the last attempt it ends with
    // RESULT_CHECKSUM_ERROR.
    const tagCase cases[] = {
        {"accepted", 3, {ModbusReadAnswer(kSlave, {0x1234})}, RESULT_ACCEPTED, 0},
        {"exception ends at once", 3, {ModbusException(kSlave, 3, 2)}, 2, 0},
        {"bad CRC is retried", 3, {badCrc, ModbusReadAnswer(kSlave, {0x1234})}, RESULT_ACCEPTED, 1},
        {"bad CRC on the last try", 1, {badCrc}, RESULT_CHECKSUM_ERROR, 1},
    };
    for (const tagCase& c : cases) {
        CDoneLog done;
        CFakeManager m(COMMU_TYPE_SERIAL);
        ASSERT_TRUE(m->UserAddTask(Task(done, TASK_TYPE_ONCE, 1, 0, 100, c.retry, 3, 1, kSlave)));
        ASSERT_TRUE(m->UserConnect());
        for (const Bytes& answer : c.answers) {
            // The same read request for slave 1, register 0, count 1, with its CRC, goes out on
            // every attempt.
            EXPECT_EQ(m.Link().NextFrame(), (Bytes{1, 3, 0, 0, 0, 1, 0x84, 0x0A})) << c.what;
            m.Link().Answer(answer);
        }
        ASSERT_TRUE(done.Wait(1)) << c.what;
        EXPECT_EQ(done.Done()[0].result, c.result) << c.what;
        if (c.result == RESULT_ACCEPTED) {
            EXPECT_EQ(done.Done()[0].words, (std::vector<uint16_t>{0x1234})) << c.what;
        }
        EXPECT_EQ(m.Link().Purges(), c.purges) << c.what;
        // One frame per attempt used.
        EXPECT_EQ(m.Link().FrameCount(), c.answers.size()) << c.what;
    }
}

TEST_F(ManagerTest, CallbacksMayQueueTasksAndStopTheirOwnPolling) {
    CFakeManager m(COMMU_TYPE_UDP);
    // The hook runs inside the callback. Finishing 0x60 queues 0x61, and the first answer to the
    // cyclic 0x62 removes 0x62 itself.
    log.hook = [&](uint32_t key) {
        if (key == 0x60)
            m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x61));
        if (key == 0x62)
            m->UserModifyTask(Action(3, 0, kDrive, 0x62), TASK_STATE_REMOVE);
    };
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_CYCLE, 0x62, 1000)));
    ASSERT_TRUE(m->UserAddTask(Task(log, TASK_TYPE_ONCE, 0x60)));
    ASSERT_TRUE(m->UserConnect());
    // 0x61, queued from a callback, still goes before the cyclic 0x62.
    EXPECT_EQ(AnswerFrames(m, 3), (std::vector<uint32_t>{0x60, 0x61, 0x62}));
    ASSERT_TRUE(log.Wait(3));
    clock.AdvanceMs(5000);
    Nudge(*m);
    // Five periods later nothing is polled, so the removal made inside the callback held.
    EXPECT_TRUE(NoFrameFor(m, 3));
    EXPECT_TRUE(m->UserGetTaskIsAllEmpty());
}

// Records the sender, block count, mode and key, then the channel and last sample of the second
// block.
void OnOscillo(void* user, uint32_t sender, uint16_t blocks, uint16_t mode, uint32_t key,
               const tagEthernetOscilloBody* first) {
    auto* seen = static_cast<std::vector<uint32_t>*>(user);
    seen->insert(seen->end(), {sender, blocks, mode, key, first[1].wChannel, first[1].wSample[63]});
}

TEST_F(ManagerTest, OscilloscopePacketsReachTheRegisteredConsumer) {
    CFakeManager m(COMMU_TYPE_UDP);
    // Block count 2 and mode 0x1234 as little-endian 16-bit words, followed by two sample blocks.
    Bytes body{2, 0, 0x34, 0x12};
    for (uint16_t channel = 1; channel <= 2; ++channel) {
        tagEthernetOscilloBody block{channel, 0, {}};
        block.wSample[63] = static_cast<uint16_t>(channel * 100);
        const auto* raw = reinterpret_cast<const uint8_t*>(&block);
        body.insert(body.end(), raw, raw + sizeof block);
    }
    // A 12-byte header, then the body length as four little-endian bytes.
    Bytes packet{0, 0, 0x0A, 2, 9, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        packet.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
    packet.insert(packet.end(), body.begin(), body.end());

    std::vector<uint32_t> seen;
    // The packet is sent before registration and again after it; the last packet is one byte short
    // of its declared length and is dropped. So seen holds exactly one record.
    m.Link().Oscillo(packet, kDrive); // nobody registered yet
    m->UserSetOscilloCallBack(OnOscillo, &seen);
    m.Link().Oscillo(packet, kDrive);
    Bytes cut = packet;
    cut.pop_back();
    m.Link().Oscillo(cut, kDrive);
    EXPECT_EQ(seen, (std::vector<uint32_t>{kDrive, 2, 0x1234, 9, 2, 200}));
}

TEST_F(ManagerTest, ReportsTimeOfDayAndIdleStateThroughTheClockSeam) {
    clock.Set(tagLocalTime{2026, 3, 2, 12, 34, 56, 789, 1});
    // 12:34:56.789 is 12 × 3,600,000 + 34 × 60,000 + 56,789 = 45,296,789 ms since midnight.
    EXPECT_EQ(CCommuManage::UserGetMillisecond(), 45'296'789ul);
    CFakeManager m(COMMU_TYPE_SERIAL);
    // A new manager reports its task state as finished, is disconnected and holds no tasks.
    EXPECT_EQ(m->UserGetTaskState(), TASK_STATE_FINISHED);
    EXPECT_EQ(m->UserGetCommuState(), COMMU_STATE_DISCONNECTED);
    EXPECT_EQ(m->UserGetIsExist({1, 9600, 8, 1, 'n'}), 0);
    EXPECT_EQ(m->UserGetTaskNum(4, kSlave), 0);
    ASSERT_TRUE(m->UserConnect());
    // Connecting a manager that is already connected fails.
    EXPECT_FALSE(m->UserConnect());
    EXPECT_EQ(m->UserGetCommuState(), COMMU_STATE_CONNECTED);
    m->UserDisconnect();
    EXPECT_EQ(m->UserGetCommuState(), COMMU_STATE_DISCONNECTED);
}

} // namespace
