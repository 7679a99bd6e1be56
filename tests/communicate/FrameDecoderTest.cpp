// Captured frames read back: requests built by the link's own frame builders, answers
// as drives send them, and frames cut short.
#include "FrameDecoder.h"
#include "FakeLink.h"
#include "ModbusFrame.h"
#include "UdpPacket.h"

#include <gtest/gtest.h>

using namespace linktest;

namespace {

// Builds a task for device 1. The count defaults to the number of values, which are copied into
// wData.
tagTaskItem Request(uint8_t function, uint32_t reg, std::vector<uint16_t> values,
                    uint32_t count = 0) {
    tagTaskItem t{};
    t.nDevAddr = 1;
    t.byFunCode = function;
    t.nRegAddr = reg;
    // Read cases pass no values and an explicit count. For example, Request(3, 0x2103, {}, 2)
    // reads two registers.
    t.nCount = count ? count : static_cast<uint32_t>(values.size());
    std::copy(values.begin(), values.end(), t.wData);
    return t;
}

Bytes Built(enCommuType type, const tagTaskItem& t) {
    // Gives the builder 300 bytes of room. The builder returns the length it used, 0 when it
    // refuses, and resize trims the frame to that length.
    Bytes frame(300);
    const size_t n =
        type == COMMU_TYPE_SERIAL ? BuildSerialRequest(t, frame) : BuildUdpRequest(t, frame);
    frame.resize(n);
    return frame;
}

TEST(FrameDecoderTest, ReadsRequestsAndAnswersOfBothLinks) {
    // Kept in a variable because the UDP answer cases are built from it: UdpAnswer echoes its
    // function and key.
    const Bytes udpRead = Built(COMMU_TYPE_UDP, Request(3, 0x2103, {}, 2));
    struct tagCase {
        const char* name;
        enCommuType type;
        bool sent;
        Bytes bytes;
        tagDecodedFrame expected;
    };
    // Expected fields, in order, are kind, function, register, count, code and values. Answers
    // decode register 0, since they carry none. Both cut-short frames expect the default kind. On
    // UDP a nonzero status decodes as Exception for a read but as Status for a write.
    const tagCase cases[] = {
        {"serial read",
         COMMU_TYPE_SERIAL,
         true,
         Built(COMMU_TYPE_SERIAL, Request(3, 0x2103, {}, 2)),
         {enFrameKind::Read, 3, 0x2103, 2, 0, {}}},
        {"serial write one",
         COMMU_TYPE_SERIAL,
         true,
         Built(COMMU_TYPE_SERIAL, Request(6, 6, {6000})),
         {enFrameKind::WriteOne, 6, 6, 1, 0, {6000}}},
        {"serial write many",
         COMMU_TYPE_SERIAL,
         true,
         Built(COMMU_TYPE_SERIAL, Request(16, 5, {0x0102, 0x0304})),
         {enFrameKind::WriteMany, 16, 5, 2, 0, {0x0102, 0x0304}}},
        {"serial values",
         COMMU_TYPE_SERIAL,
         false,
         ModbusReadAnswer(1, {0x1234, 7}),
         {enFrameKind::Values, 3, 0, 2, 0, {0x1234, 7}}},
        {"serial exception",
         COMMU_TYPE_SERIAL,
         false,
         ModbusException(1, 6, 3),
         {enFrameKind::Exception, 6, 0, 0, 3, {}}},
        {"serial cut short", COMMU_TYPE_SERIAL, false, Bytes{1, 3, 4}, {}},
        {"UDP read", COMMU_TYPE_UDP, true, udpRead, {enFrameKind::Read, 3, 0x2103, 2, 0, {}}},
        {"UDP write several",
         COMMU_TYPE_UDP,
         true,
         Built(COMMU_TYPE_UDP, Request(7, 9, {1, 2, 3})),
         {enFrameKind::WriteMany, 7, 9, 3, 0, {1, 2, 3}}},
        {"UDP announce",
         COMMU_TYPE_UDP,
         true,
         Built(COMMU_TYPE_UDP, Request(8, 0, {}, 1)),
         {enFrameKind::Announce, 8, 0, 0, 0, {}}},
        {"UDP values",
         COMMU_TYPE_UDP,
         false,
         UdpAnswer(udpRead, 0, {0xBEEF, 1}),
         {enFrameKind::Values, 3, 0, 2, 0, {0xBEEF, 1}}},
        {"UDP read refused",
         COMMU_TYPE_UDP,
         false,
         UdpAnswer(udpRead, 2),
         {enFrameKind::Exception, 3, 0, 0, 2, {}}},
        {"UDP write status",
         COMMU_TYPE_UDP,
         false,
         UdpAnswer(Built(COMMU_TYPE_UDP, Request(6, 6, {1})), 3),
         {enFrameKind::Status, 6, 0, 0, 3, {}}},
        {"UDP header only", COMMU_TYPE_UDP, false, Bytes(16, 0), {}},
    };
    for (const tagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bytes read differently as a request or as an answer, so the sent flag chooses
        // the layout.
        const tagDecodedFrame d = CFrameDecoder::Decode(c.type, c.sent, c.bytes);
        EXPECT_EQ(d.enKind, c.expected.enKind);
        // For frames expected to be Unknown, only the kind is compared.
        if (c.expected.enKind == enFrameKind::Unknown)
            continue;
        EXPECT_EQ(d.byFunction, c.expected.byFunction);
        EXPECT_EQ(d.nRegAddr, c.expected.nRegAddr);
        EXPECT_EQ(d.nCount, c.expected.nCount);
        EXPECT_EQ(d.byCode, c.expected.byCode);
        EXPECT_EQ(d.values, c.expected.values);
    }
}

} // namespace
