/*
 * Exercises the three transport links directly: serial on a pseudo-terminal, UDP on loopback with
 * a separate oscilloscope port, and TCP against a local listener. A CLinkRecorder receives each
 * link's state changes, received chunks and oscilloscope packets through static callbacks. The
 * tests wait on the recorder because delivery happens on the links' own threads. Each group checks
 * connect and disconnect transitions, refusal of ports that are busy or cannot be opened,
 * byte-exact sending, and that nothing goes out while disconnected.
 */
#include "CommuEthernetTCP.h"
#include "CommuEthernetUDP.h"
#include "CommuSerial.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

// COM number that the serial fixture maps to the pty's slave path.
constexpr int kPort = 7;
const tagSerialInfo kSettings{kPort, 19200, 8, 1, 'n'};

// Hands the bytes over as char data with an int length and returns what SendData reports.
bool Send(CCommuBase& link, const Bytes& frame) {
    return link.SendData(reinterpret_cast<const char*>(frame.data()),
                         static_cast<int>(frame.size()));
}

class SerialTransportTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so pty exists before its path is mapped.
    SerialTransportTest() { settings.MapPort(kPort, pty.SlavePath()); }

    CPtyPair pty;
    CScratchSettings settings;
    CLinkRecorder recorder;
};

TEST_F(SerialTransportTest, FramesGoOutByteExactAndAnswersComeBackInOrder) {
    // The recorder is the user pointer handed back to its own static callbacks.
    CCommuSerial link(kSettings, &recorder, CLinkRecorder::OnState, CLinkRecorder::OnRecv);
    ASSERT_TRUE(link.Connect());
    EXPECT_EQ(recorder.States(), (std::vector{COMMU_STATE_CONNECTING, COMMU_STATE_CONNECTED}));

    // Frames handed over back to back leave in order, none lost or merged wrongly.
    const Bytes read{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    const Bytes write{0x01, 0x06, 0x00, 0x10, 0x12, 0x34, 0x85, 0x78};
    // All twenty frames, alternating read and write, are sent before any is read back, so order
    // and frame boundaries are checked against the pty's buffer.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Send(link, i % 2 ? write : read));
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(pty.Read(8), i % 2 ? write : read) << "frame " << i;

    // What has arrived is delivered in chunks as it is read, none empty.
    const Bytes answer{0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33};
    // Only the first 3 bytes are written and awaited before the rest, so at least two chunks must
    // arrive.
    pty.Write(Bytes(answer.begin(), answer.begin() + 3));
    ASSERT_TRUE(recorder.WaitBytes(3));
    pty.Write(Bytes(answer.begin() + 3, answer.end()));
    ASSERT_TRUE(recorder.WaitBytes(answer.size()));
    const auto chunks = recorder.Chunks();
    EXPECT_GE(chunks.size(), 2u);
    Bytes joined;
    for (const auto& chunk : chunks) {
        EXPECT_FALSE(chunk.bytes.empty());
        EXPECT_EQ(chunk.sender, kSenderSerial);
        joined.insert(joined.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    EXPECT_EQ(joined, answer);

    link.Disconnect();
    EXPECT_EQ(link.GetCommuState(), COMMU_STATE_DISCONNECTED);
    EXPECT_EQ(recorder.States().back(), COMMU_STATE_DISCONNECTED);
}

TEST_F(SerialTransportTest, PortOpenElsewhereFailsConnectAndLeavesStateDisconnected) {
    // The first link holds the port for the first half of the test.
    CCommuSerial first(kSettings, &recorder, CLinkRecorder::OnState, CLinkRecorder::OnRecv);
    ASSERT_TRUE(first.Connect());

    CLinkRecorder secondRecorder;
    CCommuSerial second(kSettings, &secondRecorder, CLinkRecorder::OnState, CLinkRecorder::OnRecv);
    // A second link on the same port fails and goes from CONNECTING back to DISCONNECTED.
    EXPECT_FALSE(second.Connect());
    EXPECT_EQ(second.GetCommuState(), COMMU_STATE_DISCONNECTED);
    EXPECT_EQ(secondRecorder.States(),
              (std::vector{COMMU_STATE_CONNECTING, COMMU_STATE_DISCONNECTED}));
    // Connect on an open link changes nothing.
    EXPECT_FALSE(first.Connect());
    EXPECT_TRUE(first.IsConnected());
    first.Disconnect();

    // Another program holding the device the way serial tools lock it.
    const int other = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    // While another descriptor holds an exclusive non-blocking flock, Connect fails. Once that
    // descriptor closes, Connect succeeds, which also shows that the first link's Disconnect
    // released the port.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(second.Connect());
    close(other);
    EXPECT_TRUE(second.Connect());
}

TEST_F(SerialTransportTest, PortsThatCannotBeOpenedFailConnect) {
    // The settings file serves as a path that exists but is no serial device.
    const std::string plainFile = settings.Path(); // exists, but is no serial device
    settings.MapPort(8, plainFile);
    settings.MapPort(9, "/dev/does-not-exist");
    for (const int port : {8, 9}) {
        CCommuSerial link({port, 9600, 8, 1, 'n'}, &recorder, CLinkRecorder::OnState,
                          CLinkRecorder::OnRecv);
        EXPECT_FALSE(link.Connect()) << "COM" << port;
        EXPECT_EQ(link.GetCommuState(), COMMU_STATE_DISCONNECTED);
    }
    // A mode the port cannot take is refused and the port is released again.
    CCommuSerial odd({kPort, 12345, 8, 1, 'n'}, &recorder, CLinkRecorder::OnState,
                     CLinkRecorder::OnRecv);
    // 12345 baud is refused; the good link then opening the same port shows that the failed
    // attempt let go of it.
    EXPECT_FALSE(odd.Connect());
    CCommuSerial good(kSettings, &recorder, CLinkRecorder::OnState, CLinkRecorder::OnRecv);
    EXPECT_TRUE(good.Connect());
}

TEST_F(SerialTransportTest, FrameHandedOverWhileDisconnectedIsDroppedWithoutBlocking) {
    CCommuSerial link(kSettings, &recorder, CLinkRecorder::OnState, CLinkRecorder::OnRecv);
    const Bytes frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    // SendData returns false both before Connect and after Disconnect, and 200 ms of pty silence
    // shows nothing went out later either.
    EXPECT_FALSE(Send(link, frame));
    ASSERT_TRUE(link.Connect());
    link.Disconnect();
    EXPECT_FALSE(Send(link, frame));
    EXPECT_TRUE(pty.Silent(200ms));
}

TEST(SerialTransportRules, IsExistComparesPortThenSettings) {
    CCommuSerial link(kSettings, nullptr, nullptr, nullptr);
    // 1 for the same port with the same settings, -1 for the same port with another baud rate,
    // parity, stop bits or data bits, 0 for another port.
    EXPECT_EQ(link.IsExist(kSettings), 1);
    EXPECT_EQ(link.IsExist({kPort, 9600, 8, 1, 'n'}), -1);
    EXPECT_EQ(link.IsExist({kPort, 19200, 8, 1, 'e'}), -1);
    EXPECT_EQ(link.IsExist({kPort, 19200, 8, 2, 'n'}), -1);
    EXPECT_EQ(link.IsExist({kPort, 19200, 7, 1, 'n'}), -1);
    EXPECT_EQ(link.IsExist({kPort + 1, 19200, 8, 1, 'n'}), 0);
    // Baud rate, parity, data bits and stop bits, in that order.
    EXPECT_EQ(CCommuSerial::ModeString(kSettings), "19200,n,8,1");
}

class UdpTransportTest : public ::testing::Test {
protected:
    // Two distinct free UDP ports, initialised in declaration order.
    UdpTransportTest() : port(FreeUdpPort()), oscPort(FreeUdpPort()) {
        drive = BoundUdpSocket(Loopback(2), port);
    }
    ~UdpTransportTest() override { close(drive); }

    std::unique_ptr<CCommuEthernetUDP> Link(uint16_t normal, uint16_t osc, CLinkRecorder& rec) {
        auto link =
            std::make_unique<CCommuEthernetUDP>(normal, osc, &rec, CLinkRecorder::OnState,
                                                CLinkRecorder::OnRecv, CLinkRecorder::OnOscillo);
        link->SetLocalAddr(Loopback(1));
        return link;
    }

    CScratchSettings settings;
    uint16_t port;
    uint16_t oscPort;
    int drive;
    CLinkRecorder recorder;
};

TEST_F(UdpTransportTest, RequestsReachTheDriveAndAnswersAndOscilloPacketsComeBack) {
    ASSERT_GE(drive, 0);
    auto link = Link(port, oscPort, recorder);
    ASSERT_TRUE(link->Connect());
    EXPECT_EQ(recorder.States(), (std::vector{COMMU_STATE_CONNECTING, COMMU_STATE_CONNECTED}));

    link->SetIPAddr(Loopback(2));
    const Bytes request{0xAA, 0xBB, 3, 0, 1, 2, 3, 4, 0, 0, 0, 0,
                        8,    0,    0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_TRUE(Send(*link, request));
    uint32_t from = 0;
    EXPECT_EQ(ReceiveDatagram(drive, &from), request);
    EXPECT_EQ(from, Loopback(1));

    const Bytes answer{1, 2, 3, 4, 5};
    // Sent to the link's normal port; it arrives as chunk 0 with sender 127.0.0.2.
    SendDatagram(drive, Loopback(1), port, answer);
    // Datagrams from any sender reach the owner; filtering is the manager's.
    const int stranger = BoundUdpSocket(Loopback(3), 0);
    SendDatagram(stranger, Loopback(1), port, {9, 9});
    ASSERT_TRUE(recorder.WaitChunks(2));
    const auto chunks = recorder.Chunks();
    EXPECT_EQ(chunks[0].bytes, answer);
    EXPECT_EQ(chunks[0].sender, Loopback(2));
    EXPECT_EQ(chunks[1].bytes, (Bytes{9, 9}));
    EXPECT_EQ(chunks[1].sender, Loopback(3));

    const Bytes big(20000, 0x5A); // larger than the normal buffer, fits the oscilloscope one
    SendDatagram(stranger, Loopback(1), oscPort, big);
    ASSERT_TRUE(recorder.WaitOscilloChunks(1));
    EXPECT_EQ(recorder.OscilloChunks()[0].bytes, big);
    EXPECT_EQ(recorder.OscilloChunks()[0].sender, Loopback(3));
    // The oscilloscope packet went only to the oscilloscope callback, so there are still two
    // normal chunks.
    EXPECT_EQ(recorder.Chunks().size(), 2u);
    close(stranger);

    link->Disconnect();
    EXPECT_EQ(recorder.States().back(), COMMU_STATE_DISCONNECTED);
    EXPECT_FALSE(Send(*link, request));
}

TEST_F(UdpTransportTest, PortsInUseFailConnectAndLeaveTheStateDisconnected) {
    auto first = Link(port, oscPort, recorder);
    ASSERT_TRUE(first->Connect());
    // Connect on a connected link returns false yet leaves it connected.
    EXPECT_FALSE(first->Connect());
    EXPECT_TRUE(first->IsConnected());

    CLinkRecorder other;
    const uint16_t otherOsc = FreeUdpPort();
    // Normal port taken, both ports taken, oscilloscope port taken: each pair must fail.
    for (const auto& [normal, osc] :
         {std::pair{port, otherOsc}, std::pair{port, oscPort}, std::pair{FreeUdpPort(), oscPort}}) {
        auto second = Link(normal, osc, other);
        EXPECT_FALSE(second->Connect()) << normal << "/" << osc;
        EXPECT_EQ(second->GetCommuState(), COMMU_STATE_DISCONNECTED);
    }
    // 1 for the same port pair, -1 for the same normal port with another oscilloscope port, 0 for
    // another normal port.
    EXPECT_EQ(first->IsExist(port, oscPort), 1);
    EXPECT_EQ(first->IsExist(port, otherOsc), -1);
    EXPECT_EQ(first->IsExist(static_cast<uint16_t>(port + 1), oscPort), 0);

    // After the first link is gone, the ports can be bound again.
    first.reset();
    auto again = Link(port, otherOsc, other);
    EXPECT_TRUE(again->Connect());
}

TEST_F(UdpTransportTest, DisconnectWakesThreadsBlockedInReceiveAtOnce) {
    // All five rounds reuse the same two ports, so each Disconnect must also release them for the
    // next Connect.
    for (int round = 0; round < 5; ++round) {
        auto link = Link(port, oscPort, recorder);
        ASSERT_TRUE(link->Connect());
        link->Disconnect(); // would hang if a thread stayed blocked in its receive
        EXPECT_EQ(link->GetCommuState(), COMMU_STATE_DISCONNECTED);
    }
}

// A TCP listener on 127.0.0.1 at a free port.
class CListener {
public:
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into m_port.
    CListener() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(Loopback(1));
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 4);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~CListener() { Close(); }
    // Setting m_fd to -1 means a second call, such as the one from the destructor, closes nothing.
    void Close() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    // Blocks until a client connection is pending.
    int Accept() const { return accept(m_fd, nullptr, nullptr); }
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

TEST(TcpTransportTest, ConnectsDiscardsWhatArrivesAndFallsBackWhenThePeerCloses) {
    CListener listener;
    CLinkRecorder recorder;
    CCommuEthernetTCP link(Loopback(1), listener.Port(), &recorder, CLinkRecorder::OnState,
                           CLinkRecorder::OnRecv);
    // Connect returns true before the connection completes; the CONNECTED state arrives later
    // through the callback.
    ASSERT_TRUE(link.Connect());
    ASSERT_TRUE(recorder.WaitState(COMMU_STATE_CONNECTED));
    EXPECT_EQ(recorder.States(), (std::vector{COMMU_STATE_CONNECTING, COMMU_STATE_CONNECTED}));
    EXPECT_EQ(link.GetLocalAddr(), Loopback(1));
    EXPECT_NE(link.GetLocalPort(), 0);
    EXPECT_FALSE(link.Connect());

    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    const Bytes junk(1000, 0x42);
    // These 1000 bytes from the peer must never show up as chunks, which is checked after the peer
    // closes.
    ASSERT_EQ(send(peer, junk.data(), junk.size(), 0), 1000);
    const char hello[] = "hi";
    // SlaveSend returns the count sent, 2 here, and the peer receives both bytes with MSG_WAITALL.
    EXPECT_EQ(link.SlaveSend(hello, 2), 2);
    char got[2] = {};
    EXPECT_EQ(recv(peer, got, 2, MSG_WAITALL), 2);
    // Closing the peer makes the link fall back to DISCONNECTED on its own.
    close(peer);

    ASSERT_TRUE(recorder.WaitState(COMMU_STATE_DISCONNECTED));
    EXPECT_TRUE(recorder.Chunks().empty());
    EXPECT_EQ(link.GetCommuState(), COMMU_STATE_DISCONNECTED);
}

TEST(TcpTransportTest, RefusedConnectEndsDisconnected) {
    CListener gone;
    const uint16_t port = gone.Port();
    // The port is known but nothing listens on it any more, so the connection is refused.
    gone.Close();
    CLinkRecorder recorder;
    CCommuEthernetTCP link(Loopback(1), port, &recorder, CLinkRecorder::OnState,
                           CLinkRecorder::OnRecv);
    // Connect still reports true; the refusal shows only as the change from CONNECTING to
    // DISCONNECTED.
    ASSERT_TRUE(link.Connect());
    ASSERT_TRUE(recorder.WaitState(COMMU_STATE_DISCONNECTED));
    EXPECT_EQ(recorder.States(), (std::vector{COMMU_STATE_CONNECTING, COMMU_STATE_DISCONNECTED}));
}

TEST(TcpTransportTest, DisconnectClosesALiveLinkWhichCanConnectAgain) {
    CListener listener;
    CLinkRecorder recorder;
    CCommuEthernetTCP link(Loopback(1), listener.Port(), &recorder, CLinkRecorder::OnState,
                           CLinkRecorder::OnRecv);
    ASSERT_TRUE(link.Connect());
    ASSERT_TRUE(recorder.WaitState(COMMU_STATE_CONNECTED));
    link.Disconnect();
    EXPECT_EQ(link.GetCommuState(), COMMU_STATE_DISCONNECTED);
    // Disconnect also resets the socket handle to -1, and after that Connect works again.
    EXPECT_EQ(link.GetSocketHandle(), -1);
    ASSERT_TRUE(link.Connect());
    EXPECT_TRUE(recorder.WaitState(COMMU_STATE_CONNECTED));
}

} // namespace
