#pragma once

#include "CommuDefine.h"

#include <cstdint>
#include <span>
#include <vector>

// What a captured frame says, read back from its bytes.
enum class enFrameKind : uint8_t {
    Unknown,   // too short or of a function this system does not use
    Read,      // request: nRegAddr, nCount
    WriteOne,  // request or its echo: nRegAddr, values[0]
    WriteMany, // request: nRegAddr, nCount, values; its answer: nRegAddr, nCount
    Announce,  // UDP function 8
    Values,    // answer of a read: values
    Status,    // UDP answer of a write: byCode is the drive's status byte (0 accepted)
    Exception, // Modbus exception answer: byCode; or a UDP read answered with a status
};

struct tagDecodedFrame {
    enFrameKind enKind = enFrameKind::Unknown;
    uint8_t byFunction = 0;
    uint32_t nRegAddr = 0;
    uint32_t nCount = 0;
    uint8_t byCode = 0;
    std::vector<uint16_t> values;
};

// Reads Modbus RTU frames and UDP packets of the link type as sent or received;
// checksums are not checked here (the capture's verdict says whether they held).
class CFrameDecoder {
public:
    static tagDecodedFrame Decode(enCommuType enType, bool bSent, std::span<const uint8_t> bytes);

private:
    static tagDecodedFrame Serial(bool bSent, std::span<const uint8_t> b);
    static tagDecodedFrame Udp(bool bSent, std::span<const uint8_t> b);
};
