// The pure rules of the machine object: value texts, polling runs, upload and download
// blocks, record and reconnect timing.
#include "LocalClock.h"
#include "MachineTestSupport.h"
#include "ModelData.h"
#include "ModelRegistry.h"
#include "PollPlan.h"
#include "ReconnectPolicy.h"
#include "RecordClock.h"
#include "ValueText.h"

#include <gtest/gtest.h>

namespace {

struct tagScaledCase {
    int16_t scale;
    uint16_t value;
    bool hex;
    const char* text;
};

// Negative scales read the value as signed: 0xFFF6 is -10, so -10 gives -1.0, and 0x8000 is
// -32768, so -100 gives -327.68. Scales 0 and 1 print the integer; the hex flag prints four hex
// digits.
TEST(ValueTextTest, ScaledValues) {
    const tagScaledCase cases[] = {
        {10, 1234, false, "123.4"},   {100, 1234, false, "12.34"},
        {20, 1234, false, "61.70"},   {5, 12, false, "2.4"},
        {-10, 0xFFF6, false, "-1.0"}, {1, 0xFFFF, false, "65535"},
        {-1, 0xFFFF, false, "-1"},    {1, 0x1F, true, "0x001F"},
        {0, 5, false, "5"},           {-100, 0x8000, false, "-327.68"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CValueText::Scaled(c.scale, c.value, c.hex), c.text)
            << c.scale << " " << c.value << " " << c.hex;
}

TEST(ValueTextTest, ParameterAndStatusRules) {
    tagParameter p;
    p.nScale = 10;
    p.nDisplayType = kDisplayDecimal;
    p.defaultText = "Model dependent";
    // The all-ones value shows as **** only when the default text equals the text passed in; with
    // another text it is scaled like any value.
    EXPECT_EQ(CValueText::Parameter(p, 0xFFFF, false, "Model dependent"), "****");
    EXPECT_EQ(CValueText::Parameter(p, 5, false, "Model dependent"), "0.5");
    EXPECT_EQ(CValueText::Parameter(p, 0xFFFF, false, "Other"), "6553.5");
    p.nDisplayType = kDisplayFormatted;
    // A formatted display type prints **** here whatever the value.
    EXPECT_EQ(CValueText::Parameter(p, 5, false, ""), "****");
    p.nDisplayType = kDisplayHex;
    p.nScale = 1;
    EXPECT_EQ(CValueText::Parameter(p, 255, false, ""), "0x00FF");
    p.nDisplayType = kDisplayOptions;
    EXPECT_EQ(CValueText::Parameter(p, 255, false, ""), "255");
    EXPECT_EQ(CValueText::Parameter(p, 255, true, ""), "0x00FF");

    tagStatusEntry status;
    status.nScale = 1;
    EXPECT_EQ(CValueText::Status(status, 255, false), "255");
    EXPECT_EQ(CValueText::Status(status, 255, true), "0x00FF");
    status.nScale = 100;
    // A status entry's hex flag takes effect only at scale 1; at scale 100 the value is scaled to
    // 50.00.
    EXPECT_EQ(CValueText::Status(status, 5000, true), "50.00");
}

TEST(ValueTextTest, LabelsAndTimeTexts) {
    // Without hex both numbers are two decimal digits; with hex, 10.31 becomes PA.1F, 5.17 P05.11
    // and 16.0 P10.00.
    EXPECT_EQ(CValueText::CodeLabel(9, 3, false), "P09.03");
    EXPECT_EQ(CValueText::CodeLabel(10, 31, false), "P10.31");
    EXPECT_EQ(CValueText::CodeLabel(10, 31, true), "PA.1F");
    EXPECT_EQ(CValueText::CodeLabel(5, 17, true), "P05.11");
    EXPECT_EQ(CValueText::CodeLabel(16, 0, true), "P10.00");
    EXPECT_EQ(CValueText::TimeText("Connected at %02d:%02d:%02d", 7, 5, 9),
              "Connected at 07:05:09");
    // A damaged language text cannot reach printf with fields it has no arguments for.
    EXPECT_EQ(CValueText::TimeText("%s %n %02d", 7, 5, 9), "%s %n 07");
    // A fourth %02d finds no number and is left as text.
    EXPECT_EQ(CValueText::TimeText("%02d%02d%02d%02d", 1, 2, 3), "010203%02d");
}

// Builds a status entry from its two link addresses, poll group and refresh class; -1 as an
// address means no register on that link.
tagStatusEntry Entry(int32_t eth, int32_t serial, uint16_t group, int32_t refresh) {
    tagStatusEntry e;
    e.nEthernetAddr = eth;
    e.nSerialAddr = serial;
    e.wPollGroup = group;
    e.nRefreshClass = refresh;
    return e;
}

TEST(PollPlanTest, RunsFollowTheGroupDigitsOfTheLink) {
    tagStatusTable table;
    // Serial registers 12544 and 12545 follow each other in group 11 and make the first run of
    // two; entry 2 stands alone because entry 3 has no serial register, and entry 4 starts a new
    // run though it shares group 11.
    table.entries = {Entry(4352, 12544, 11, 76), Entry(4353, 12545, 11, 76),
                     Entry(4354, 12546, 22, 43), Entry(4355, -1, 22, 43),
                     Entry(4356, 12547, 11, 76), Entry(4357, 12548, 30, 10)};
    const auto serial = CPollPlan::RunParameterRuns(table, kLinkSerial);
    ASSERT_EQ(serial.size(), 4u);
    EXPECT_EQ(serial[0].nKey, 1102u);
    EXPECT_EQ(serial[0].nRegister, 12544u);
    EXPECT_EQ(serial[0].nCount, 2u);
    EXPECT_EQ(serial[0].nPeriod, 500u);
    EXPECT_EQ(serial[1].nKey, 1104u); // entry 3 has no serial register
    EXPECT_EQ(serial[1].nCount, 1u);
    EXPECT_EQ(serial[1].nPeriod, 2000u);
    EXPECT_EQ(serial[2].nKey, 1105u);
    EXPECT_EQ(serial[2].nRegister, 12547u);
    EXPECT_EQ(serial[3].nKey, 1005u);
    EXPECT_EQ(serial[3].nPeriod, 0u); // refresh digit 0: not polled

    // On Ethernet, entries 2 and 3 have neighbouring registers 4354 and 4355 in group 22, so they
    // make one run of two.
    const auto ethernet = CPollPlan::RunParameterRuns(table, kLinkEthernet);
    ASSERT_EQ(ethernet.size(), 4u);
    EXPECT_EQ(ethernet[1].nRegister, 4354u);
    EXPECT_EQ(ethernet[1].nCount, 2u);
    EXPECT_EQ(ethernet[1].nPeriod, 1500u);
    EXPECT_EQ(ethernet[3].nKey, 1005u); // the run that ends the table
    EXPECT_EQ(ethernet[3].nPeriod, 10000u);
    // RefreshPeriod gives 0, not polled, for 0 and for 8.
    EXPECT_EQ(CPollPlan::RefreshPeriod(0), 0u);
    EXPECT_EQ(CPollPlan::RefreshPeriod(8), 0u);
}

TEST(PollPlanTest, ReadBlocksCoverEveryVisibleCodeWithinTheLinkLimit) {
    machinetest::LoadModels({"VX410"});
    const auto model = CModelRegistry::Instance().Find("VX410", "");
    ASSERT_NE(model, nullptr);
    // Group 28 is passed as the hidden group: none of its codes may be read.
    const int hidden = 28;
    for (const int link : {kLinkSerial, kLinkEthernet}) {
        SCOPED_TRACE(link);
        const uint32_t limit = link == kLinkSerial ? 15 : 100;
        size_t covered = 0;
        // Each block holds its first register in the high 16 bits and its count in the low 16;
        // every register in it must map back to a parameter, whose group is found / 65536.
        for (uint32_t block : CPollPlan::ReadBlocks(*model, link, hidden)) {
            const uint32_t count = block & 0xFFFF;
            EXPECT_GE(count, 1u);
            EXPECT_LE(count, limit);
            for (uint32_t i = 0; i < count; ++i) {
                const int32_t found =
                    model->ParameterByAddress(static_cast<int32_t>((block >> 16) + i), link);
                ASSERT_GE(found, 0) << std::hex << (block >> 16) + i;
                EXPECT_NE(found / 65536, hidden);
            }
            covered += count;
        }
        size_t expected = 0;
        // The block counts must add up to the parameter counts of groups 0 to 29 without the
        // hidden one.
        for (int g = 0; g < 30; ++g)
            if (g != hidden)
                expected += static_cast<size_t>(model->ParameterCount(g));
        EXPECT_EQ(covered, expected);
    }
}

TEST(PollPlanTest, DownloadJoinsConsecutiveCodesOnlyOnEthernet) {
    machinetest::LoadModels({"VX410"});
    const auto model = CModelRegistry::Instance().Find("VX410", "");
    ASSERT_NE(model, nullptr);
    // The 99.99 item names no code and is dropped, leaving five serial writes, one per code.
    const std::vector<tagDownloadItem> items = {{0, 1, 11}, {0, 2, 12},   {0, 3, 13},
                                                {1, 0, 14}, {99, 99, 15}, {0, 5, 16}};
    const auto serial = CPollPlan::DownloadWrites(*model, kLinkSerial, items);
    ASSERT_EQ(serial.size(), 5u);
    EXPECT_EQ(serial[0].nRegister, 1u);
    EXPECT_EQ(serial[3].nRegister, 100u);
    // Ethernet joins 0.1 to 0.3 into one write of three values from register 1; 1.0 and 0.5, whose
    // neighbour 0.4 is not listed, stay alone.
    const auto ethernet = CPollPlan::DownloadWrites(*model, kLinkEthernet, items);
    ASSERT_EQ(ethernet.size(), 3u);
    EXPECT_EQ(ethernet[0].nRegister, 1u);
    EXPECT_EQ(ethernet[0].values, (std::vector<uint16_t>{11, 12, 13}));
    EXPECT_EQ(ethernet[1].values, (std::vector<uint16_t>{14}));
    EXPECT_EQ(ethernet[2].nRegister, 5u);
    EXPECT_EQ(
        CPollPlan::SplitRange(0x1009, 0x10D2, 100),
        (std::vector<uint32_t>{(0x1009u << 16) | 100, (0x106Du << 16) | 100, (0x10D1u << 16) | 2}));
}

TEST(RecordClockTest, FirstAtOnceThenEveryIntervalAndAtMidnight) {
    CRecordClock clock(1000);
    EXPECT_TRUE(clock.IsDue(5000));
    clock.Recorded(5000);
    EXPECT_FALSE(clock.IsDue(5999));
    EXPECT_EQ(clock.MsUntilDue(5400), 600u);
    EXPECT_TRUE(clock.IsDue(6000));
    clock.Recorded(86'399'500);
    // A day is 86,400,000 ms: from 86,399,800 midnight is 200 ms away, before the interval ends at
    // 86,400,500.
    EXPECT_EQ(clock.MsUntilDue(86'399'800), 200u); // midnight comes first
    EXPECT_TRUE(clock.IsDue(100));                 // the clock passed midnight
}

TEST(ReconnectPolicyTest, AloneEveryPassSharedEveryRetryTime) {
    CReconnectPolicy policy;
    // With a count of 1 an attempt is due on every pass; with 2, only once 300000 ms have passed
    // since the last, here at 1000 + 300000 = 301000.
    EXPECT_TRUE(policy.IsAttemptDue(1000, 1, 300000));
    policy.Attempted(1000);
    EXPECT_TRUE(policy.IsAttemptDue(1200, 1, 300000));
    EXPECT_FALSE(policy.IsAttemptDue(1200, 2, 300000));
    EXPECT_FALSE(policy.IsAttemptDue(300999, 2, 300000));
    EXPECT_TRUE(policy.IsAttemptDue(301000, 2, 300000));
    // The wait runs across midnight: 10,000 ms to the day's end plus 290,000 after it make the
    // 300,000.
    policy.Attempted(86'390'000);
    EXPECT_FALSE(policy.IsAttemptDue(289'999, 2, 300000));
    EXPECT_TRUE(policy.IsAttemptDue(290'000, 2, 300000)); // across midnight
}

} // namespace
