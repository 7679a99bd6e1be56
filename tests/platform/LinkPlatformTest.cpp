/*
 * Covers the Linux link layer: how port numbers map to serial device paths by a fixed rule or by
 * the settings file, the UDP bind address read from that file, and a serial device driven over a
 * pseudo-terminal. SetLinkSettingsFile points the settings lookups at a test file, and an empty
 * path restores the default. The last test checks that CThreadHandle's wait calls an installed
 * pump hook until its thread ends.
 */
#include "IniProfile.h"
#include "LinkSettings.h"
#include "SerialDevice.h"
#include "SerialPortRule.h"
#include "ThreadHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Ports come in blocks of 32 per device family: 1..32 are ttyS0..ttyS31, 33 starts ttyUSB, 65
// starts ttyACM, and 97..128 are ttyAMA0..ttyAMA31. Every pair is checked both ways, and numbers
// outside the blocks give an empty path.
TEST(SerialPortRuleTest, NumbersDeviceFamiliesInFixedBlocksBothWays) {
    const std::pair<int, const char*> cases[] = {
        {1, "/dev/ttyS0"},    {32, "/dev/ttyS31"},  {33, "/dev/ttyUSB0"},   {40, "/dev/ttyUSB7"},
        {65, "/dev/ttyACM0"}, {97, "/dev/ttyAMA0"}, {128, "/dev/ttyAMA31"},
    };
    for (const auto& [port, device] : cases) {
        EXPECT_EQ(SerialDeviceByRule(port), device);
        EXPECT_EQ(SerialPortByRule(device), port) << device;
    }
    for (const int port : {0, -1, 129})
        EXPECT_EQ(SerialDeviceByRule(port), "") << port;
    // Each of these gives port 0: an index past its block, no index, a leading zero, a sign,
    // trailing text, a path without /dev, or another device family.
    for (const char* device : {"/dev/ttyS32", "/dev/ttyUSB", "/dev/ttyUSB01", "/dev/ttyUSB-1",
                               "/dev/ttyUSB1x", "/dev/pts/3", "ttyS0", "/dev/ttyXRUSB0"})
        EXPECT_EQ(SerialPortByRule(device), 0) << device;
}

// A valid key is "COM" in any case followed only by decimal digits. Port 0 stands for no port, so
// "COM0", signs, trailing letters and other prefixes all give 0.
TEST(SerialPortOfKeyTest, ReadsOnlyTheCharactersOfTheKey) {
    const std::pair<const char*, int> cases[] = {
        {"C", 0},        {"CO", 0},   {"c7", 0},    {"COM", 0},   {"COM1", 1},  {"com12", 12},
        {"CoM128", 128}, {"COM0", 0}, {"COM-3", 0}, {"COM+3", 0}, {"COM4x", 0}, {"CON5", 0},
    };
    for (const auto& [text, port] : cases) {
        // Each key fills a buffer of exactly its length, so AddressSanitizer sees any read
        // past its end.
        const size_t size = std::strlen(text);
        const auto buffer = std::make_unique<char[]>(size);
        std::memcpy(buffer.get(), text, size);
        // The string_view carries the length, because the buffer has no terminator.
        EXPECT_EQ(SerialPortOfKey(std::string_view(buffer.get(), size)), port) << text;
    }
}

class LinkSettingsTest : public ::testing::Test {
protected:
    // mkdtemp makes a fresh folder for each test. The settings file itself exists only after the
    // first write.
    LinkSettingsTest() {
        char pattern[] = "/tmp/zorsetXXXXXX";
        dir = mkdtemp(pattern);
        path = (dir / "setting.ini").string();
        SetLinkSettingsFile(path);
    }
    ~LinkSettingsTest() override {
        // An empty path restores the default location, so later tests do not read this removed
        // file.
        SetLinkSettingsFile("");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string path;
};

// A [SerialPorts] entry replaces the rule's device for its port. Port 4 has no entry and follows
// the rule to ttyS3, and port 500 lies beyond every block.
TEST_F(LinkSettingsTest, MappedPortsOverrideTheRuleAndOthersFollowIt) {
    ASSERT_TRUE(ProfileWriteString("SerialPorts", "COM3", "/dev/pts/9", path));
    ASSERT_TRUE(ProfileWriteString("SerialPorts", "COM40", "/dev/ttyUSB0", path));
    EXPECT_EQ(SerialDeviceOfPort(3), "/dev/pts/9");
    EXPECT_EQ(SerialDeviceOfPort(40), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDeviceOfPort(4), "/dev/ttyS3");
    EXPECT_EQ(SerialDeviceOfPort(500), "");
}

// Only keys in [SerialPorts] that SerialPortOfKey accepts and that have a value are listed, with
// blanks trimmed. The second COM12 is dropped, so a port's first entry wins. Once the file is
// gone, the list is empty.
TEST_F(LinkSettingsTest, MappedPortsAreListedFromTheSectionInFileOrder) {
    std::ofstream(path) << "[Setting]\nCOM9=/dev/ignored\n[SerialPorts]\n; comment\n"
                        << "COM12 = /dev/pts/4\ncom3=/dev/ttyUSB1\nCOM0=/dev/x\nCOMx=/dev/y\n"
                        << "Modem=/dev/z\nCOM5=\nC=/dev/v\nCO=/dev/u\nCOM12=/dev/duplicate\n"
                        << "[Other]\nCOM7=/dev/w\n";
    const std::vector<std::pair<int, std::string>> expected{{12, "/dev/pts/4"},
                                                            {3, "/dev/ttyUSB1"}};
    EXPECT_EQ(MappedSerialPorts(), expected);
    std::filesystem::remove(path);
    EXPECT_TRUE(MappedSerialPorts().empty());
}

TEST_F(LinkSettingsTest, UdpBindAddressIsAnyUnlessADottedAddressIsSet) {
    EXPECT_EQ(UdpBindAddress(), 0u);
    ASSERT_TRUE(ProfileWriteString("Setting", "ETH-LOCAL-IP", "127.0.0.1", path));
    EXPECT_EQ(UdpBindAddress(), 0x7F000001u);
    ASSERT_TRUE(ProfileWriteString("Setting", "ETH-LOCAL-IP", "localhost", path));
    EXPECT_EQ(UdpBindAddress(), 0u);
}

// /proc/self/exe names the running binary, so the expected path is setting.ini in that binary's
// folder.
TEST(LinkSettingsDefault, IsSettingIniBesideTheExecutable) {
    SetLinkSettingsFile("");
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(LinkSettingsFile(), (exe.parent_path() / "setting.ini").string());
}

// A pseudo-terminal whose slave a CSerialDevice opens by path.
class SerialDeviceTest : public ::testing::Test {
protected:
    // The test keeps both ends of the pseudo-terminal. Bytes written on the master arrive as the
    // device's input, and the slave descriptor lets the test read the line settings the device
    // applied.
    SerialDeviceTest() {
        char name[256] = {};
        openpty(&master, &slave, name, nullptr, nullptr);
        slavePath = name;
    }
    ~SerialDeviceTest() override {
        close(slave);
        close(master);
    }
    int master = -1;
    int slave = -1;
    std::string slavePath;
};

// A mode is baud rate, parity, data bits and stop bits, separated by commas, and the parity letter
// may be in either case. Only the last mode's speed is checked, through the test's own slave
// descriptor.
TEST_F(SerialDeviceTest, AppliesModeStringsAndRefusesBadOnes) {
    CSerialDevice device;
    ASSERT_TRUE(device.Open(slavePath));
    for (const char* mode :
         {"19200,n,8,1", "9600,E,7,2", "115200,o,8,1", "4800,m,8,1", "2400,s,5,1"})
        EXPECT_TRUE(device.ApplyMode(mode)) << mode;
    termios tio{};
    ASSERT_EQ(tcgetattr(slave, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B2400);
    // Refused: a nonstandard baud rate, an unknown parity letter, 9 data bits, 3 stop bits, a
    // missing or extra field, and text that is no mode at all.
    for (const char* mode : {"12345,n,8,1", "9600,x,8,1", "9600,n,9,1", "9600,n,8,3", "9600,n,8",
                             "9600,n,8,1,", "", "abc"})
        EXPECT_FALSE(device.ApplyMode(mode)) << mode;
}

// Opening is exclusive. The second device is refused while the first holds the terminal, and
// succeeds once the first closes.
TEST_F(SerialDeviceTest, SecondOpenOfTheSameDeviceFails) {
    CSerialDevice first;
    CSerialDevice second;
    ASSERT_TRUE(first.Open(slavePath));
    EXPECT_FALSE(second.Open(slavePath));
    first.Close();
    EXPECT_TRUE(second.Open(slavePath));
}

// The late byte comes from the master side, and the loop waits up to about two seconds for it to
// be queued. This way the purge acts on a byte that really arrived.
TEST_F(SerialDeviceTest, InputPurgeDiscardsALateByteBeforeTheNextWrite) {
    CSerialDevice device;
    ASSERT_TRUE(device.Open(slavePath));
    ASSERT_TRUE(device.ApplyMode("19200,n,8,1"));
    const uint8_t late = 0xEE;
    ASSERT_EQ(write(master, &late, 1), 1);
    for (int i = 0; i < 2000 && device.QueuedBytes() < 1; ++i)
        usleep(1000);
    ASSERT_EQ(device.QueuedBytes(), 1);

    ASSERT_TRUE(device.PurgeInput());
    const uint8_t frame[] = {1, 3, 0, 0, 0, 1, 0x84, 0x0A};
    ASSERT_TRUE(device.Write(frame, sizeof frame, 1000ms, -1));
    // After the purge and the write, nothing is queued and ReadByte finds nothing. The master
    // meanwhile receives the eight frame bytes unchanged.
    EXPECT_EQ(device.QueuedBytes(), 0);
    uint8_t byte = 0;
    EXPECT_FALSE(device.ReadByte(byte));
    uint8_t out[8] = {};
    pollfd p{master, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 20000), 1);
    EXPECT_EQ(read(master, out, sizeof out), 8);
    EXPECT_EQ(0, std::memcmp(out, frame, sizeof frame));
}

std::atomic<int> g_pumps{0};
void CountPump() {
    ++g_pumps;
}

// The releaser frees the thread only after three pump calls. So WaitForThreadFinish can return
// only if it called the hook while it was waiting.
TEST(ThreadHandleTest, WaitingPumpsUntilTheThreadEnds) {
    SetWaitPumpHook(CountPump);
    std::atomic<bool> release{false};
    CThreadHandle thread;
    ASSERT_TRUE(thread.Start([&] {
        while (!release)
            std::this_thread::sleep_for(1ms);
    }));
    EXPECT_FALSE(thread.Start([] {})); // one thread per handle
    std::thread releaser([&] {
        while (g_pumps < 3)
            std::this_thread::sleep_for(1ms);
        release = true;
    });
    thread.WaitForThreadFinish();
    releaser.join();
    // The hook is removed so that later waits no longer call CountPump.
    SetWaitPumpHook(nullptr);
    EXPECT_GE(g_pumps.load(), 3);
    EXPECT_FALSE(thread.IsStarted());
    // A second wait after the thread has ended returns at once.
    thread.WaitForThreadFinish(); // nothing left to wait for
}

} // namespace
