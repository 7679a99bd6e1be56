// Managers over real links against independent peers: a libmodbus RTU slave on a
// pseudo-terminal, a small drive on loopback UDP, a TCP listener.

#include "CommuManage.h"
#include "FakeLink.h"
#include "IniProfile.h"
#include "ModbusSlave.h"
#include "TaskLog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

// COM number given to the manager; the fixture maps it to the socat end that the slave does not
// use.
constexpr int kComPort = 11;
// The address the libmodbus slave answers to; the read for device 9 below relies on other
// addresses going unanswered.
constexpr uint8_t kSlave = 1;

// Queues one task and waits for its completion.
tagDone RunTask(CCommuManage& manager, const tagTaskItem& task) {
    // pUser must point to a CDoneLog, and Task always sets it so. Taking the count before queueing
    // makes the entry at that index this task's completion, as long as tasks run one at a time.
    auto* log = static_cast<CDoneLog*>(task.pUser);
    const size_t before = log->Done().size();
    // If the add is refused, or no completion arrives within the log's default patience, a
    // sentinel with key 0xFFFFFFFF and result 0xFF is returned; no expectation below matches it.
    if (!manager.UserAddTask(task) || !log->Wait(before + 1))
        return {0xFFFFFFFF, 0xFF, {}};
    return log->Done()[before];
}

// Members are built in declaration order, so socat exists before the slave opens end A, and the
// manager later opens end B through the COM mapping.
class SerialManagerTest : public ::testing::Test {
protected:
    SerialManagerTest() : slave(socat.EndA(), kSlave) {
        settings.MapPort(kComPort, socat.EndB());
        // Register i starts as 0x1000 + i, so register 5 must read 0x1005, and registers 10 to 25
        // must read 0x100A to 0x1019.
        for (int i = 0; i < CModbusSlave::kRegisters; ++i)
            slave.SetRegister(i, static_cast<uint16_t>(0x1000 + i));
    }

    tagTaskItem Read(uint32_t key, uint32_t reg, uint32_t count, uint8_t dev = kSlave,
                     uint16_t timeout = 1000, uint8_t retry = 3) {
        // Function 3 with a 1000 ms timeout and three attempts by default.
        tagTaskItem t = Task(log, TASK_TYPE_ONCE, key, 0, timeout, retry, 3, count, dev);
        t.nRegAddr = reg;
        return t;
    }

    CSocatPair socat;
    CScratchSettings settings;
    CModbusSlave slave;
    CDoneLog log;
};

TEST_F(SerialManagerTest, ReadsAndWritesRegistersOfAModbusSlave) {
    ASSERT_TRUE(socat.Ready());
    ASSERT_TRUE(slave.Ready());
    // 19200 baud, 8 data bits, 1 stop bit, no parity: the same settings the slave opens its side
    // with.
    CCommuManage manager(tagSerialInfo{kComPort, 19200, 8, 1, 'n'});
    ASSERT_TRUE(manager.UserConnect());

    tagDone one = RunTask(manager, Read(1, 5, 1));
    EXPECT_EQ(one.result, RESULT_ACCEPTED);
    EXPECT_EQ(one.words, (std::vector<uint16_t>{0x1005}));

    tagDone sixteen = RunTask(manager, Read(2, 10, 16));
    EXPECT_EQ(sixteen.result, RESULT_ACCEPTED);
    std::vector<uint16_t> expected;
    for (uint16_t i = 10; i < 26; ++i)
        expected.push_back(static_cast<uint16_t>(0x1000 + i));
    EXPECT_EQ(sixteen.words, expected);

    // Function 6 writes the single word wData[0] to register 30, and the check reads it back from
    // the slave's own map.
    tagTaskItem write6 = Task(log, TASK_TYPE_ONCE, 3, 0, 1000, 3, 6, 1, kSlave);
    write6.nRegAddr = 30;
    write6.wData[0] = 0xBEEF;
    EXPECT_EQ(RunTask(manager, write6).result, RESULT_ACCEPTED);
    EXPECT_EQ(slave.Register(30), 0xBEEF);

    // Function 16 writes nCount = 4 words from wData to registers 40 to 43.
    tagTaskItem write16 = Task(log, TASK_TYPE_ONCE, 4, 0, 1000, 3, 16, 4, kSlave);
    write16.nRegAddr = 40;
    for (uint16_t i = 0; i < 4; ++i)
        write16.wData[i] = static_cast<uint16_t>(0xA000 + i);
    EXPECT_EQ(RunTask(manager, write16).result, RESULT_ACCEPTED);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(slave.Register(40 + i), 0xA000 + i);
}

TEST_F(SerialManagerTest, ExceptionsSilenceAndBadChecksumsFromTheSlave) {
    ASSERT_TRUE(socat.Ready());
    ASSERT_TRUE(slave.Ready());
    CCommuManage manager(tagSerialInfo{kComPort, 19200, 8, 1, 'n'});
    ASSERT_TRUE(manager.UserConnect());

    // An illegal address ends the task at once with the exception code.
    int before = slave.Requests();
    // Register 200 lies past the slave's 100 registers, so libmodbus answers with exception 2,
    // which becomes the task result.
    EXPECT_EQ(RunTask(manager, Read(1, 200, 1)).result, 2);
    // Exactly one request shows that an exception answer is not retried.
    EXPECT_EQ(slave.Requests() - before, 1);

    // A slave that is not there: every attempt times out.
    EXPECT_EQ(RunTask(manager, Read(2, 5, 1, 9, 300, 3)).result, RESULT_NO_ANSWER);
    // The slave counts requests for device 9 as ignored, not answered, so each timed-out attempt
    // raises Ignored.
    EXPECT_GE(slave.Ignored(), 1);

    // A spoilt checksum costs one attempt; the next one is accepted.
    before = slave.Requests();
    // Only the next answer is spoilt, so the manager's retry succeeds and two requests reach the
    // slave for one task.
    slave.CorruptNextAnswer();
    const tagDone retried = RunTask(manager, Read(3, 7, 1));
    EXPECT_EQ(retried.result, RESULT_ACCEPTED);
    EXPECT_EQ(retried.words, (std::vector<uint16_t>{0x1007}));
    EXPECT_EQ(slave.Requests() - before, 2);
}

// Nobody answers on this pseudo-terminal, so it shows exactly what the manager puts on the wire.
TEST(SerialManagerAttempts, ASilentLineSeesEveryAttemptThenTheTaskTimesOut) {
    CPtyPair line;
    CScratchSettings settings;
    settings.MapPort(kComPort, line.SlavePath());
    CDoneLog log;
    CCommuManage manager(tagSerialInfo{kComPort, 9600, 8, 1, 'n'});
    ASSERT_TRUE(manager.UserConnect());
    // Device 5, function 3, two registers, a 200 ms timeout and three attempts.
    tagTaskItem task = Task(log, TASK_TYPE_ONCE, 1, 0, 200, 3, 3, 2, 5);
    task.nRegAddr = 0x0102;
    EXPECT_EQ(RunTask(manager, task).result, RESULT_NO_ANSWER);
    // The RTU request for that task: address 5, function 3, register 0x0102 big-endian, count 2,
    // then the two CRC bytes.
    const Bytes frame{5, 3, 1, 2, 0, 2, 0x65, 0xB3};
    // The frames stay buffered in the pty and can be read after the task has ended. Three
    // identical frames match retry 3, and the silence that follows shows there was no fourth
    // attempt.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(line.Read(frame.size(), 1s), frame) << attempt;
    EXPECT_TRUE(line.Silent(100ms));
}

// A drive on 127.0.0.2 that answers by the request's key.
class CUdpDrive {
public:
    CUdpDrive(uint16_t port) : m_port(port) {
        m_fd = BoundUdpSocket(kDrive, port);
        // A second socket on another loopback address with an ephemeral port, used to answer from
        // a sender the manager did not address.
        m_stranger = BoundUdpSocket(Loopback(3), 0);
        // The thread starts last, after both descriptors are set.
        m_thread = std::thread([this] { Serve(); });
    }
    // Stopping and joining before closing lets Serve leave within its 50 ms receive wait before
    // its sockets go away.
    ~CUdpDrive() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
        close(m_stranger);
    }
    bool Ready() const { return m_fd >= 0 && m_stranger >= 0; }
    void Send(const Bytes& packet, uint16_t port) const {
        SendDatagram(m_fd, Loopback(1), port, packet);
    }

private:
    void Serve() {
        while (!m_stop) {
            uint32_t from = 0;
            // The 50 ms wait keeps m_stop checked. Anything shorter than 16 bytes, including an
            // empty timed-out receive, is skipped.
            const Bytes request = ReceiveDatagram(m_fd, &from, 50ms);
            if (request.size() < 16)
                continue;
            // The request's key picks the behaviour; keys not listed get no answer.
            switch (UdpKey(request)) {
            case 1:
                Send(UdpAnswer(request, 0, {7, 8, 9}), m_port);
                break;
            case 2: // several words written, answered as one
                Send(UdpAnswer(request, 0, {}, FUNC_WRITE_REGISTER), m_port);
                break;
            case 3: // the right answer from the wrong address
                SendDatagram(m_stranger, Loopback(1), m_port, UdpAnswer(request, 0, {1}));
                break;
            case 4: { // an answer with another key
                Bytes other = request;
                other[4] ^= 0x40;
                Send(UdpAnswer(other, 0, {1}), m_port);
                break;
            }
            case 5:
                // Key 5: answered with 9 as the second UdpAnswer argument, which the test expects
                // back as the task result.
                Send(UdpAnswer(request, 9), m_port);
                break;
            default:
                break;
            }
        }
    }

    uint16_t m_port;
    int m_fd = -1;
    int m_stranger = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Filled by OnOscillo on the manager's thread and waited on by the test thread.
struct tagOscilloSeen {
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<uint32_t> values;
};

void OnOscillo(void* user, uint32_t sender, uint16_t blocks, uint16_t mode, uint32_t key,
               const tagEthernetOscilloBody* first) {
    auto* seen = static_cast<tagOscilloSeen*>(user);
    std::lock_guard lock(seen->mutex);
    // Keeps only the tenth block, index 9, so the callback needs at least ten blocks; the test
    // expects channel 10 and sample 110 there.
    seen->values = {sender, blocks, mode, key, first[9].wChannel, first[9].wSample[0]};
    seen->cond.notify_all();
}

TEST(UdpManagerTest, AnswersFromTheAddressedDriveWithTheRightKeyCompleteTasks) {
    CScratchSettings settings;
    ASSERT_TRUE(ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", settings.Path()));
    // Two free ports: one for requests and answers, one for oscilloscope packets.
    const uint16_t port = FreeUdpPort();
    const uint16_t oscPort = FreeUdpPort();
    CUdpDrive drive(port);
    ASSERT_TRUE(drive.Ready());
    CDoneLog log;
    CCommuManage manager(port, oscPort);
    ASSERT_TRUE(manager.UserConnect());

    tagTaskItem read = Task(log, TASK_TYPE_ONCE, 1, 0, 1000, 3, 3, 3);
    const tagDone answered = RunTask(manager, read);
    EXPECT_EQ(answered.result, RESULT_ACCEPTED);
    EXPECT_EQ(answered.words, (std::vector<uint16_t>{7, 8, 9}));

    // Key 2 writes two words with function 7 and is answered as a single-register write; result 0
    // shows the manager accepts that answer.
    EXPECT_EQ(RunTask(manager, Task(log, TASK_TYPE_ONCE, 2, 0, 1000, 3, 7, 2)).result, 0);
    EXPECT_EQ(RunTask(manager, Task(log, TASK_TYPE_ONCE, 5, 0, 1000, 3, 6, 1)).result, 9);
    // Keys 3 and 4 get answers from the wrong sender or with the wrong key. With 300 ms and one
    // attempt, each of these tasks ends with no answer.
    for (const uint32_t ignoredKey : {3u, 4u})
        EXPECT_EQ(RunTask(manager, Task(log, TASK_TYPE_ONCE, ignoredKey, 0, 300, 1)).result,
                  RESULT_NO_ANSWER)
            << ignoredKey;

    // Oscilloscope packets need no request: ten blocks, key masked with 7.
    tagOscilloSeen seen;
    manager.UserSetOscilloCallBack(OnOscillo, &seen);
    Bytes body;
    for (uint16_t channel = 1; channel <= 10; ++channel) {
        // Channel c carries sample c * 11, so the tenth block holds channel 10 and sample 110.
        tagEthernetOscilloBody block{channel, 0, {static_cast<uint16_t>(channel * 11)}};
        const auto* raw = reinterpret_cast<const uint8_t*>(&block);
        body.insert(body.end(), raw, raw + sizeof block);
    }
    Bytes packet = body;
    // A 16-byte header goes in front of the ten blocks. The callback must report sender kDrive, 10
    // blocks, mode 0 and key 7.
    packet.insert(packet.begin(), {0, 0, 0x25, 2, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0x28, 0x05, 0, 0});
    drive.Send(packet, oscPort);
    std::unique_lock lock(seen.mutex);
    // Gives up after kPatience if no packet reaches the callback.
    ASSERT_TRUE(seen.cond.wait_for(lock, kPatience, [&] { return !seen.values.empty(); }));
    EXPECT_EQ(seen.values, (std::vector<uint32_t>{kDrive, 10, 0, 7, 10, 110}));
}

// An oscilloscope consumer that stays inside its call until released (or a while passed).
struct tagSlowConsumer {
    std::mutex mutex;
    std::condition_variable cond;
    bool inside = false;
    bool released = false;
    // Marks itself inside, then blocks for up to 10 s until Release. wait_for drops the mutex
    // while it waits, so Release can take it.
    static void OnOscillo(void* user, uint32_t, uint16_t, uint16_t, uint32_t,
                          const tagEthernetOscilloBody*) {
        auto* self = static_cast<tagSlowConsumer*>(user);
        std::unique_lock lock(self->mutex);
        self->inside = true;
        self->cond.notify_all();
        self->cond.wait_for(lock, 10s, [&] { return self->released; });
        self->inside = false;
    }
    bool WaitInside() {
        std::unique_lock lock(mutex);
        // True once the callback is running; false after kPatience.
        return cond.wait_for(lock, kPatience, [&] { return inside; });
    }
    // Releases it; whether it was still inside.
    bool Release() {
        std::lock_guard lock(mutex);
        released = true;
        cond.notify_all();
        // True only if the callback had not yet returned, that is, it was still blocking when the
        // task completed.
        return inside;
    }
};

TEST(UdpManagerTest, ASlowOscilloscopeConsumerDoesNotHoldUpAnswers) {
    CScratchSettings settings;
    ASSERT_TRUE(ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", settings.Path()));
    const uint16_t port = FreeUdpPort();
    const uint16_t oscPort = FreeUdpPort();
    CUdpDrive drive(port);
    ASSERT_TRUE(drive.Ready());
    CDoneLog log;
    CCommuManage manager(port, oscPort);
    ASSERT_TRUE(manager.UserConnect());
    tagSlowConsumer consumer;
    manager.UserSetOscilloCallBack(tagSlowConsumer::OnOscillo, &consumer);
    // The same header as in the previous test with a zeroed body of ten blocks; only the packet's
    // arrival matters.
    Bytes packet{0, 0, 0x25, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x28, 0x05, 0, 0};
    packet.resize(packet.size() + 10 * sizeof(tagEthernetOscilloBody));
    drive.Send(packet, oscPort);
    // From here on, the manager's oscilloscope callback is blocked.
    ASSERT_TRUE(consumer.WaitInside());

    // The task is queued, sent, answered and called back while the consumer still works.
    const tagDone answered = RunTask(manager, Task(log, TASK_TYPE_ONCE, 1, 0, 2000, 1, 3, 3));
    // Release reports the consumer still inside, so the task finished while the callback was
    // blocking.
    EXPECT_TRUE(consumer.Release());
    EXPECT_EQ(answered.result, RESULT_ACCEPTED);
    EXPECT_EQ(answered.words, (std::vector<uint16_t>{7, 8, 9}));
}

TEST(TcpManagerTest, TasksOnATcpLinkAreMarkedSentAndTimeOut) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(Loopback(1));
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The listener never accepts, but the kernel completes the connection into the backlog anyway.
    listen(listener, 1);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);

    CDoneLog log;
    // An address and a port with oscilloscope port 0 select a TCP link, as the type check shows.
    CCommuManage manager(Loopback(1), ntohs(a.sin_port), 0);
    EXPECT_EQ(manager.UserGetCommuType(), COMMU_TYPE_TCP);
    ASSERT_TRUE(manager.UserConnect());
    // Function 42, a 50 ms timeout and two attempts; the listener never answers, so the task ends
    // with no answer.
    EXPECT_EQ(RunTask(manager, Task(log, TASK_TYPE_ONCE, 1, 0, 50, 2, 42)).result,
              RESULT_NO_ANSWER);
    manager.UserDisconnect();
    close(listener);
}

} // namespace
