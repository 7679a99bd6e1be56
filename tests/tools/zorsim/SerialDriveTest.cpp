// The serial drives of zorsim as mbpoll, an independent Modbus master, sees them.
#include "DatabaseLoader.h"
#include "KSLanHandle.h"
#include "ModelData.h"
#include "ModelRegistry.h"
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

namespace {

struct tagPoll {
    int code = -1;
    std::vector<uint16_t> values;
    std::string output;
};

class SerialDriveTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_sim.IsRunning()) {
            EXPECT_EQ(m_sim.Stop(), 0) << m_sim.Output();
        }
        EXPECT_FALSE(std::filesystem::is_symlink(m_link)) << "the link is left behind";
    }

    void Start(std::vector<std::string> extra = {}) {
        m_link = "/tmp/" + CSimProcess::Unique("zorsim-test-");
        std::vector<std::string> args = {
            "--program", ZOR_PROGRAM_FOLDER, "--serial", m_link,     "--drive",         "1:VX410",
            "--drive",   "2:RTA180",         "--drive",  "3:VX7100", "--deterministic", "100"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(m_sim.Start(args)) << m_sim.Output();
    }

    // mbpoll reads with options "-c N", or writes the values given after the device.
    tagPoll Mbpoll(int slave, int address, const std::string& options,
                   const std::string& values = "") {
        tagPoll p;
        std::ostringstream command;
        command << "mbpoll -m rtu -P none -q -1 -0 -o " << m_timeout << " -a " << slave << " -r "
                << address << " " << options << " " << m_link << " " << values;
        p.code = CSimProcess::Run(command.str(), p.output);
        static const std::regex kValue(R"(\[\d+\]:\s+(-?\d+))");
        for (std::sregex_iterator it(p.output.begin(), p.output.end(), kValue), end; it != end;
             ++it)
            p.values.push_back(static_cast<uint16_t>(std::stoi((*it)[1])));
        return p;
    }

    uint16_t ReadOne(int slave, int address) {
        const tagPoll p = Mbpoll(slave, address, "-c 1");
        EXPECT_EQ(p.code, 0) << p.output;
        return p.values.empty() ? 0xDEAD : p.values[0];
    }

    tagPoll Write(int slave, int address, const std::string& values) {
        return Mbpoll(slave, address, "", values);
    }

    CSimProcess m_sim;
    std::string m_link;
    std::string m_timeout = "1";
};

// Raw frames written to the line by hand, as a master with a broken line would send them.
class RawLine {
public:
    explicit RawLine(const std::string& link) : m_fd(open(link.c_str(), O_RDWR | O_NOCTTY)) {
        termios tio{};
        tcgetattr(m_fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_fd, TCSANOW, &tio);
    }
    ~RawLine() { close(m_fd); }

    // Sends the frame with its CRC (spoiled on request) and returns what comes back
    // within the wait.
    std::vector<uint8_t> Exchange(std::vector<uint8_t> frame, bool badCrc, int waitMs = 300) {
        uint16_t crc = 0xFFFF;
        for (uint8_t b : frame) {
            crc ^= b;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        }
        if (badCrc)
            crc ^= 1;
        frame.push_back(static_cast<uint8_t>(crc));
        frame.push_back(static_cast<uint8_t>(crc >> 8));
        EXPECT_EQ(write(m_fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
        std::vector<uint8_t> answer;
        pollfd fd = {m_fd, POLLIN, 0};
        while (poll(&fd, 1, waitMs) > 0) {
            uint8_t buffer[256];
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            answer.insert(answer.end(), buffer, buffer + n);
            waitMs = 100; // the rest of the frame follows at once
        }
        return answer;
    }

private:
    int m_fd;
};

// Parameter defaults of a model as the tables give them, by serial address; values that
// depend on the drive's rating are left out.
std::map<int, uint16_t> TableDefaults(const std::string& model, int group) {
    static CKSLanHandle lan;
    static bool opened = false;
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    if (!opened) {
        const std::string settings = "/tmp/" + CSimProcess::Unique("zorsim-test-") + ".ini";
        lan.InitLanguage(std::string(ZOR_PROGRAM_FOLDER) + "/Language/language.ini");
        lan.SetSettingIniPathName(settings);
        lan.LoadLanguage(settings, ZOR_PROGRAM_FOLDER, "EN");
        std::filesystem::remove(settings);
        loader.SetLanguage(&lan);
        std::string state;
        EXPECT_TRUE(loader.LoadMachineList(ZOR_PROGRAM_FOLDER, state)) << state;
        loader.PrepareFileLists("EN", ZOR_PROGRAM_FOLDER);
        opened = true;
    }
    EXPECT_TRUE(loader.LoadModel(model, nullptr, nullptr));
    const auto data = CModelRegistry::Instance().Find(model, "");
    std::map<int, uint16_t> defaults;
    const std::string modelDependent = lan.LoadIniString("IDS_TYPE_MACHINE");
    for (const auto& p : data->groups.at(group).parameters)
        if (p.defaultText != modelDependent)
            defaults[p.nSerialAddr] = CModelData::DefaultValue(p, modelDependent);
    return defaults;
}

TEST_F(SerialDriveTest, EachSlaveAnswersWithTheTablesOfItsModel) {
    Start();
    const struct {
        int slave;
        const char* model;
        uint16_t code;
    } drives[] = {{1, "VX410", 266}, {2, "RTA180", 6}, {3, "VX7100", 200}};
    for (const auto& d : drives) {
        SCOPED_TRACE(d.model);
        for (int group : {0, 9}) {
            const auto defaults = TableDefaults(d.model, group);
            ASSERT_FALSE(defaults.empty());
            const int first = defaults.begin()->first;
            const int count = std::min(20, defaults.rbegin()->first - first + 1);
            const tagPoll p = Mbpoll(d.slave, first, "-c " + std::to_string(count));
            ASSERT_EQ(p.code, 0) << p.output;
            ASSERT_EQ(p.values.size(), static_cast<size_t>(count));
            for (const auto& [address, value] : defaults)
                if (address < first + count) {
                    EXPECT_EQ(p.values[address - first], value) << "register " << address;
                }
        }
        for (int id : {0x2103, 0x3016, 0x1006})
            EXPECT_EQ(ReadOne(d.slave, id), d.code) << "register " << id;
        // Unit presence: VX7100 has 12 power units per phase, the others none.
        EXPECT_EQ(ReadOne(d.slave, 0x10EA), d.slave == 3 ? 0x0FFF : 0);
    }
}

// Requests that hop between the slaves of the line, two of them of one model, are each
// answered by their own drive.
TEST_F(SerialDriveTest, RequestsHoppingBetweenSlavesAreEachAnswered) {
    Start({"--drive", "4:VX410"});
    const std::pair<int, uint16_t> sequence[] = {{4, 266}, {1, 266}, {4, 266}, {2, 6},
                                                 {1, 266}, {3, 200}, {3, 200}, {4, 266}};
    for (const auto& [slave, code] : sequence)
        EXPECT_EQ(ReadOne(slave, 0x2103), code) << "slave " << slave;
    const uint16_t before = ReadOne(1, 3);
    EXPECT_EQ(Write(4, 3, std::to_string(before - 500)).code, 0);
    EXPECT_EQ(ReadOne(4, 3), before - 500);
    EXPECT_EQ(ReadOne(1, 3), before);
}

TEST_F(SerialDriveTest, WritesWithinTheLimitsAndRefusesLikeADrive) {
    Start();
    const struct {
        int address;
        const char* values;
        const char* refusal; // null: accepted
    } cases[] = {
        {6, "3000", nullptr},                  // P00.06 within 0.00 .. P00.03
        {6, "6000", "Illegal data value"},     // above P00.03 = 50.00 Hz
        {4, "4000", nullptr},                  // P00.04 between P00.05 and P00.03
        {5, "4500", "Illegal data value"},     // P00.05 above P00.04 = 40.00 Hz
        {0, "3", "Illegal data value"},        // not an option of the control mode
        {5, "500 2500", nullptr},              // function 16 over P00.05 and P00.06
        {900, "1", "Illegal data address"},    // the fault register is read-only
        {0x5000, "1", "Illegal data address"}, // an oscilloscope signal word
        {0x7777, "1", "Illegal data address"}, // nothing there
        {0x1000, "2", "Illegal data value"},   // commands take 0 or 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.address) + " <- " + c.values);
        const tagPoll p = Write(1, c.address, c.values);
        if (c.refusal == nullptr) {
            EXPECT_EQ(p.code, 0) << p.output;
            std::istringstream values(c.values);
            int a = c.address;
            for (int v; values >> v; ++a)
                EXPECT_EQ(ReadOne(1, a), v);
        } else {
            EXPECT_NE(p.code, 0);
            EXPECT_NE(p.output.find(c.refusal), std::string::npos) << p.output;
        }
    }
    const tagPoll unknown = Mbpoll(1, 0x7777, "-c 1");
    EXPECT_NE(unknown.output.find("Illegal data address"), std::string::npos) << unknown.output;
}

TEST_F(SerialDriveTest, RunStopAndJogMoveTheMonitoredValues) {
    Start();
    constexpr int kFrequency = 0x3100, kCurrent = 0x3102, kStatusWord = 0x3108;
    EXPECT_EQ(ReadOne(1, kFrequency), 0);
    ASSERT_EQ(Write(1, 0x1000, "1").code, 0);
    std::vector<uint16_t> rising;
    for (int i = 0; i < 3; ++i)
        rising.push_back(ReadOne(1, kFrequency));
    EXPECT_GT(rising[0], 0);
    EXPECT_LT(rising[0], rising[1]);
    EXPECT_LT(rising[1], rising[2]);
    EXPECT_GT(ReadOne(1, kCurrent), 0);
    EXPECT_GT(ReadOne(1, 0x5000), 0) << "the oscilloscope word of the output frequency";
    // d0.00 .. d0.10 in one read: voltage, DC bus, speed and power follow the frequency.
    const tagPoll values = Mbpoll(1, kFrequency, "-c 11");
    ASSERT_EQ(values.values.size(), 11u) << values.output;
    const double hz = values.values[0] / 100.0;
    EXPECT_NEAR(values.values[3], 380.0 * hz / 50.0, 1.0) << "output voltage, V";
    EXPECT_LT(values.values[4], 5400) << "DC bus, 0.1 V: lower under load";
    EXPECT_GT(values.values[4], 5300);
    EXPECT_NEAR(values.values[5], 30.0 * hz, 1.0) << "motor speed, rpm";
    EXPECT_GT(values.values[7], 0) << "output power";
    EXPECT_TRUE(ReadOne(1, kStatusWord) & 1) << "running bit";
    const tagPoll busy = Write(1, 3, "6000"); // P00.03 changes only at stop
    EXPECT_NE(busy.output.find("busy"), std::string::npos) << busy.output;
    EXPECT_EQ(ReadOne(2, kFrequency), 0) << "the other drive stays stopped";

    ASSERT_EQ(Write(1, 0x1001, "1").code, 0);
    const uint16_t before = ReadOne(1, kFrequency);
    EXPECT_LT(ReadOne(1, kFrequency), before);
    ASSERT_EQ(Write(1, 0x1002, "1").code, 0); // coast
    EXPECT_EQ(ReadOne(1, kFrequency), 0);

    ASSERT_EQ(Write(1, 0x1003, "1").code, 0);
    for (int i = 0; i < 8; ++i)
        ReadOne(1, kFrequency);
    EXPECT_EQ(ReadOne(1, kFrequency), 500) << "jog runs at 5.00 Hz";
    EXPECT_TRUE(ReadOne(1, kStatusWord) & (1 << 5)) << "jog bit";
}

TEST_F(SerialDriveTest, FaultsStopTheDriveFillTheRecordsAndResetClearsThem) {
    Start({"--fault", "2:7@500"});
    ASSERT_EQ(Write(1, 0x1000, "1").code, 0);
    for (int i = 0; i < 5; ++i)
        ReadOne(1, 0x3100);
    const uint16_t running = ReadOne(1, 0x3100);
    m_sim.Send("fault 1 5");
    ASSERT_TRUE(m_sim.WaitFor("1 VX410: fault 5")) << m_sim.Output();
    EXPECT_EQ(ReadOne(1, 900), 5) << "P09.00";
    const uint16_t atFault = ReadOne(1, 903); // P09.03 frequency at the fault
    EXPECT_GE(atFault, running);
    EXPECT_GT(ReadOne(1, 904), 0) << "P09.04 current at the fault";
    EXPECT_EQ(ReadOne(1, 0x3100), 0) << "a fault stops the drive";
    EXPECT_EQ(ReadOne(1, 0x3109), 5) << "fault code value";
    EXPECT_TRUE(ReadOne(1, 0x3108) & (1 << 3)) << "fault bit";
    ASSERT_EQ(Write(1, 0x1000, "1").code, 0);
    EXPECT_EQ(ReadOne(1, 0x3100), 0) << "no run while the fault is pending";

    ASSERT_EQ(Write(1, 0x1006, "1").code, 0);
    EXPECT_EQ(ReadOne(1, 900), 0);
    EXPECT_FALSE(ReadOne(1, 0x3108) & (1 << 3));
    EXPECT_EQ(ReadOne(1, 903), atFault) << "the record stays after the reset";

    // The fault of the command line is due at 500 ms of the request-driven clock.
    EXPECT_EQ(ReadOne(2, 900), 7);

    // VX7100 reports faults bit by bit in its fault and alarm words.
    m_sim.Send("fault 3 19");
    ASSERT_TRUE(m_sim.WaitFor("3 VX7100: fault 19")) << m_sim.Output();
    EXPECT_EQ(ReadOne(3, 2601), 1 << 3) << "P26.01 bit 3 is fault 19";
    EXPECT_EQ(ReadOne(3, 2606), 1 << 3) << "alarm word 1";
    m_sim.Send("reset 3");
    ASSERT_TRUE(m_sim.WaitFor("3 VX7100: stopped")) << m_sim.Output();
    EXPECT_EQ(ReadOne(3, 2601), 0);
    EXPECT_EQ(ReadOne(3, 2606), 0);
}

// libmodbus checks the frames of one slave address, zorsim those of the others; a frame
// with a broken CRC gets no answer from either, and a broadcast write reaches every drive
// without an answer.
TEST_F(SerialDriveTest, BrokenFramesAreDroppedAndBroadcastsReachEveryDrive) {
    Start();
    RawLine line(m_link);
    for (uint8_t slave : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(slave));
        const std::vector<uint8_t> read = {slave, 3, 0x21, 0x03, 0, 1};
        EXPECT_TRUE(line.Exchange(read, true).empty());
        const auto answer = line.Exchange(read, false, 3000);
        ASSERT_EQ(answer.size(), 7u);
        EXPECT_EQ(answer[0], slave);
        EXPECT_EQ(answer[4], slave == 1 ? 266 % 256 : 6);
    }
    EXPECT_TRUE(line.Exchange({0, 6, 0x10, 0x00, 0, 1}, false).empty()) << "broadcast run";
    for (int slave : {1, 2, 3})
        EXPECT_GT(ReadOne(slave, 0x3100), 0) << "slave " << slave << " runs";
}

// Each case starts its own simulator: a late answer would otherwise reach the next poll.
TEST_F(SerialDriveTest, MisbehaviourSwitchesSpoilTheAnswersOfTheirDriveOnly) {
    const struct {
        const char* option;
        const char* value;
        int failures; // polls of drive 1 that fail before it answers again (-1: never)
    } cases[] = {
        {"--silent", "1:0-300", 2}, // clock 100 and 200 silent, 300 answers
        {"--bad-crc", "1:1", -1},
        {"--wrong-address", "1:1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        Start({c.option, c.value});
        for (int i = 0; i < (c.failures < 0 ? 2 : c.failures); ++i)
            EXPECT_NE(Mbpoll(1, 0x2103, "-c 1").code, 0) << "poll " << i;
        if (c.failures >= 0) {
            EXPECT_EQ(ReadOne(1, 0x2103), 266);
        }
        EXPECT_EQ(ReadOne(2, 0x2103), 6) << "the other drive answers";
        EXPECT_EQ(m_sim.Stop(), 0);
    }
}

// Firmware without identification registers refuses them (exception 2, illegal data
// address) and answers everything else.
TEST_F(SerialDriveTest, ADriveWithoutIdentityRefusesOnlyTheIdentificationRegisters) {
    Start({"--no-identity", "1"});
    RawLine line(m_link);
    for (uint16_t reg : {0x2103, 0x3016, 0x1006}) {
        SCOPED_TRACE(reg);
        const auto answer = line.Exchange(
            {1, 3, static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg), 0, 1}, false, 3000);
        ASSERT_EQ(answer.size(), 5u);
        EXPECT_EQ(answer[1], 0x83);
        EXPECT_EQ(answer[2], 2);
    }
    const std::vector<uint8_t> probe = {1, 6, 0x32, 0x00, 0, 1};
    const auto echo = line.Exchange(probe, false, 3000);
    ASSERT_EQ(echo.size(), 8u);
    EXPECT_TRUE(std::equal(probe.begin(), probe.end(), echo.begin())) << "the probe is taken";
    EXPECT_EQ(ReadOne(1, 3), TableDefaults("VX410", 0).at(3)) << "parameters answer";
    EXPECT_EQ(ReadOne(2, 0x2103), 6) << "the other drive identifies itself";
}

TEST_F(SerialDriveTest, ALateDriveAnswersAfterTheMastersTimeOut) {
    Start({"--late", "1:1500"});
    EXPECT_NE(Mbpoll(1, 0x2103, "-c 1").code, 0) << "one second is too short";
    m_timeout = "5";
    EXPECT_EQ(ReadOne(1, 0x2103), 266) << "the answer comes after 1.5 s";
}

} // namespace
