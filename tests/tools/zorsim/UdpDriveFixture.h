/*
 * Runs the simulator and a CUdpClient for each test. A test calls Start first, optionally with
 * extra switches. After that, Ask sends one request with a fresh key and waits for its answer.
 * ReadOne and WriteOne reduce that answer to one register word or one status byte. TearDown
 * expects exit code 0, but only if the simulator is still running, so tests that stop it
 * themselves are not stopped twice.
 */
#pragma once

#include "SimProcess.h"
#include "UdpClient.h"

#include <gtest/gtest.h>

#include <unistd.h>

// zorsim with two UDP drives (VX410 on 127.0.0.2, RTA180 on 127.0.0.3) on a port of this
// test process, its clock moved 32 ms by every request (one oscilloscope block each).
class UdpDriveFixture : public ::testing::Test {
protected:
    static constexpr const char* kVx410 = "127.0.0.2";
    static constexpr const char* kRta180 = "127.0.0.3";

    void TearDown() override {
        if (m_sim.IsRunning()) {
            EXPECT_EQ(m_sim.Stop(), 0) << m_sim.Output();
        }
    }

    void Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--program",       ZOR_PROGRAM_FOLDER,
                                         "--udp",           std::string(kVx410) + ":VX410",
                                         "--udp",           std::string(kRta180) + ":RTA180",
                                         "--port",          std::to_string(m_port),
                                         "--scope-port",    std::to_string(m_client.ScopePort()),
                                         "--deterministic", "32"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(m_sim.Start(args)) << m_sim.Output();
    }

    std::optional<tagReceived> Ask(const char* drive, uint8_t function,
                                   const std::vector<uint8_t>& body, int waitMs = 3000) {
        // The key is incremented before sending. The first key is therefore 0x02010001, and m_key
        // always holds the key of the last request, which tests compare with Key().
        m_client.Send(drive, m_port, function, ++m_key, body);
        return m_client.Answer(waitMs);
    }

    // Function 3 of one register: the word, or 0xDEAD without an answer.
    uint16_t ReadOne(const char* drive, uint32_t address) {
        const auto a = Ask(drive, 3, CUdpClient::Body32({address, 1}));
        EXPECT_TRUE(a && a->Status() == 0);
        // A one-register answer carries the word count at 20 and the word at 24–25, so it needs at
        // least 26 bytes. 0xDEAD makes a missing answer fail the caller's comparison.
        return a && a->bytes.size() >= 26 ? a->Word16(24) : 0xDEAD;
    }

    uint8_t WriteOne(const char* drive, uint32_t address, uint32_t value) {
        const auto a = Ask(drive, 6, CUdpClient::Body32({address, value}));
        EXPECT_TRUE(a.has_value());
        // 0xFF keeps a missing answer from passing as status 0.
        return a ? a->Status() : 0xFF;
    }

    CSimProcess m_sim;
    CUdpClient m_client;
    // Derives the port from the process id, giving a value from 20000 to 31999, so concurrently
    // running test processes are likely to use different ports.
    uint16_t m_port = static_cast<uint16_t>(20000 + getpid() % 12000);
    uint32_t m_key = 0x02010000;
};
