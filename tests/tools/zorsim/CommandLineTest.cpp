// zorsim's command line: every bad argument gets a message, --help names every option.
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Every case run through kZorsim already carries --program, so only the arguments after it are
// under test. The help test uses the bare path instead.
const std::string kZorsim = std::string(ZORSIM_PATH) + " --program " + ZOR_PROGRAM_FOLDER;

// Argument errors must exit with 2. The unknown model exits with 1, since its arguments parse and
// only the machine list refuses it.
TEST(ZorsimCommandLine, RefusesBadArgumentsWithAMessage) {
    const struct {
        const char* args;
        int code;
        const char* message;
    } cases[] = {
        {"", 2, "no drive given"},
        {"--frobnicate 1", 2, "unknown option \"--frobnicate\""},
        {"--udp", 2, "--udp needs a value"},
        {"--serial /tmp/x --drive 0:VX410", 2, "slave address must be 1 to 247"},
        {"--serial /tmp/x --drive 248:VX410", 2, "slave address must be 1 to 247"},
        {"--serial /tmp/x --drive VX410", 2, "expected ADDRESS:MODEL"},
        {"--drive 1:VX410", 2, "--drive needs --serial LINK"},
        {"--udp 127.0.0.1:VX410", 2, "loopback address"},
        {"--udp 10.0.0.2:VX410", 2, "loopback address"},
        {"--udp 127.0.0.2:VX410 --udp 127.0.0.2:RTA180", 2, "given twice"},
        {"--udp 127.0.0.2:VX410 --port 0", 2, "port number 1 to 65535"},
        {"--udp 127.0.0.2:VX410 --bad-crc 127.0.0.2:1.5", 2, "rate from 0 to 1"},
        {"--udp 127.0.0.2:VX410 --silent 127.0.0.2:500-100", 2, "FROM < TO"},
        {"--udp 127.0.0.2:VX410 --late 127.0.0.9:10", 2, "not simulated"},
        {"--udp 127.0.0.2:VX410 --no-identity 127.0.0.9", 2, "not simulated"},
        {"--udp 127.0.0.2:VX410 --version 127.0.0.9:6", 2, "not simulated"},
        {"--udp 127.0.0.2:VX410 --version 127.0.0.2:70000", 2, "a word 0 to 65535"},
        {"--udp 127.0.0.2:VX410 --fault 127.0.0.2:0@10", 2, "code 1 to 65535"},
        {"--udp 127.0.0.2:VX410 --period 0", 2, "at least 1"},
        {"--udp 127.0.0.2:NOSUCH", 1, "is not in the machine list"},
    };
    // SCOPED_TRACE names the arguments in any failure. The exit code and the message are checked
    // independently, so one failing does not hide the other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string output;
        EXPECT_EQ(CSimProcess::Run(kZorsim + " " + c.args, output), c.code) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

TEST(ZorsimCommandLine, RefusesLinksItCannotCreate) {
    // The port is derived from the process id and falls between 20000 and 31999. Test processes
    // running side by side then rarely pick the same port.
    const std::string port = std::to_string(20000 + getpid() % 12000);
    CSimProcess first;
    ASSERT_TRUE(
        first.Start({"--program", ZOR_PROGRAM_FOLDER, "--udp", "127.0.0.2:VX410", "--port", port}))
        << first.Output();
    std::string output;
    // The first simulator still holds the port, so a second one on the same address and port must
    // fail to bind and exit with 1. The first still stops cleanly afterwards.
    EXPECT_EQ(CSimProcess::Run(kZorsim + " --udp 127.0.0.2:RTA180 --port " + port, output), 1);
    EXPECT_NE(output.find("cannot bind UDP 127.0.0.2:" + port), std::string::npos) << output;
    EXPECT_EQ(first.Stop(), 0);

    // A regular file given as the serial link path must be refused, not replaced; the file must
    // still exist afterwards.
    const std::string file = "/tmp/" + CSimProcess::Unique("zorsim-test-file-");
    std::ofstream(file) << "not a link";
    EXPECT_EQ(CSimProcess::Run(kZorsim + " --serial " + file + " --drive 1:VX410", output), 1);
    EXPECT_NE(output.find("is not a symbolic link"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "the file is left alone";
    std::filesystem::remove(file);
}

TEST(ZorsimCommandLine, HelpNamesEveryOption) {
    std::string output;
    ASSERT_EQ(CSimProcess::Run(std::string(ZORSIM_PATH) + " --help", output), 0);
    // Checks the standard input commands as well as the options.
    for (const char* option :
         {"--serial", "--drive", "--udp", "--port", "--scope-port", "--period", "--program",
          "--fault", "--silent", "--bad-crc", "--wrong-key", "--wrong-address", "--late", "--seed",
          "--deterministic", "--no-identity", "fault DRIVE CODE", "reset DRIVE", "silent DRIVE"})
        EXPECT_NE(output.find(option), std::string::npos) << option;
}

TEST(ZorsimCommandLine, StandardInputCommandsAnswerEveryLine) {
    CSimProcess sim;
    ASSERT_TRUE(sim.Start({"--program", ZOR_PROGRAM_FOLDER, "--udp", "127.0.0.2:VX410", "--port",
                           std::to_string(20000 + getpid() % 12000)}))
        << sim.Output();
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"dance", "cannot read \"dance\""},
        {"fault 127.0.0.9 3", "no drive \"127.0.0.9\""},
        {"fault 127.0.0.2 x", "a fault code is a number"},
        {"silent 127.0.0.2 maybe", "silent takes on or off"},
        {"fault 127.0.0.2 3", "127.0.0.2 VX410: fault 3"},
        {"reset 127.0.0.2", "127.0.0.2 VX410: stopped"},
    };
    // Each answer is awaited before the next line is sent, so every reply belongs to its own
    // command. The fault then reset pair shows the drive's state both changing and returning.
    for (const auto& c : cases) {
        sim.Send(c.line);
        EXPECT_TRUE(sim.WaitFor(c.answer)) << c.line << "\n" << sim.Output();
    }
    // quit must end the simulator with its stopped message and exit code 0.
    sim.Send("quit");
    EXPECT_TRUE(sim.WaitFor("zorsim: stopped")) << sim.Output();
    EXPECT_EQ(sim.Stop(), 0);
}

} // namespace
