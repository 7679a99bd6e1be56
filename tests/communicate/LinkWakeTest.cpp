// The worker's wake-up: notifications kept for the next wait, and the answers of a link
// that lets its waiter read, read and delivered on the waiting thread.
#include "LinkWake.h"
#include "CommuBase.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace linktest;

namespace {

// What the waiter delivered, and the wake-up the delivery notifies, as a manager does.
struct tagDelivery {
    CLinkWake* wake = nullptr;
    Bytes bytes;
    std::thread::id thread;

    static void OnRecv(void* owner, enCommuType, const uint8_t* data, uint32_t, int length) {
        auto* self = static_cast<tagDelivery*>(owner);
        self->bytes.assign(data, data + length);
        self->thread = std::this_thread::get_id();
        self->wake->Notify();
    }
};

// A link whose answers arrive on a pipe that the test writes, read only by its waiter.
class CPipeLink : public CCommuBase {
public:
    explicit CPipeLink(tagDelivery* delivery)
        : CCommuBase(COMMU_TYPE_SERIAL, delivery, nullptr, &tagDelivery::OnRecv) {
        EXPECT_EQ(pipe2(m_fds, O_NONBLOCK | O_CLOEXEC), 0);
    }
    ~CPipeLink() override {
        for (int fd : m_fds)
            if (fd >= 0)
                close(fd);
    }
    bool Connect() override { return true; }
    void Disconnect() override {}
    int AnswerFd() const override { return m_fds[0]; }
    bool ReadAnswers() override {
        ++m_reads;
        uint8_t buffer[64];
        const ssize_t n = read(m_fds[0], buffer, sizeof buffer);
        if (n > 0)
            Deliver(buffer, kSenderSerial, static_cast<int>(n));
        return n > 0;
    }

    void Write(const Bytes& bytes) const {
        EXPECT_EQ(write(m_fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The other end goes away: the pipe reports a hang-up from now on.
    void CloseWriteEnd() {
        close(m_fds[1]);
        m_fds[1] = -1;
    }
    int Reads() const { return m_reads.load(); }

protected:
    bool CanWaiterRead() const override { return true; }
    void ThreadProc_SendNormal() override {}
    void ThreadProc_ReceiveNormal() override {}

private:
    int m_fds[2] = {-1, -1};
    std::atomic<int> m_reads{0};
};

} // namespace

TEST(LinkWakeTest, NotificationIsKeptForTheNextWaitOnlyAndWakesAWaiter) {
    CLinkWake wake;
    wake.Notify();
    wake.Notify();
    EXPECT_TRUE(wake.WaitFor(std::chrono::milliseconds(0)));
    EXPECT_FALSE(wake.WaitFor(std::chrono::milliseconds(20))); // both were one notification

    std::thread notifier([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wake.Notify();
    });
    EXPECT_TRUE(wake.WaitFor(kPatience));
    notifier.join();
}

TEST(LinkWakeTest, TheWaiterReadsTheLinkAndDeliversOnItsOwnThread) {
    tagDelivery delivery;
    CLinkWake wake;
    delivery.wake = &wake;
    CPipeLink link(&delivery);
    wake.Watch(&link);

    std::thread drive([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        link.Write({1, 3, 2, 0x12, 0x34});
    });
    // The delivery's own notification ends the wait, though it came while reading.
    EXPECT_TRUE(wake.WaitFor(kPatience));
    drive.join();
    EXPECT_EQ(delivery.bytes, (Bytes{1, 3, 2, 0x12, 0x34}));
    EXPECT_EQ(delivery.thread, std::this_thread::get_id());
}

TEST(LinkWakeTest, ALinkThatStaysReadableButGivesNothingIsNotSpunOn) {
    tagDelivery delivery;
    CLinkWake wake;
    delivery.wake = &wake;
    CPipeLink link(&delivery);
    wake.Watch(&link);
    link.CloseWriteEnd();

    EXPECT_FALSE(wake.WaitFor(std::chrono::milliseconds(200)));
    // Looked at again after pauses, not thousands of times.
    EXPECT_GE(link.Reads(), 1);
    EXPECT_LT(link.Reads(), 40);
    // A notification still ends the wait at once.
    wake.Notify();
    EXPECT_TRUE(wake.WaitFor(kPatience));
}
