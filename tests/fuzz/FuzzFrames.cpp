// Feeds arbitrary bytes to every acceptor of drive answers. The first bytes choose
// the request in flight; the rest is the answer stream or datagram.
#include "SerialAnswerAssembler.h"
#include "UdpPacket.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    tagTaskItem request{};
    request.nDevAddr = data[0];
    request.byFunCode = data[1];
    request.nCount = data[2];
    request.nKey = data[3];
    request.wData[0] = static_cast<uint16_t>(data[0] << 8 | data[3]);
    const std::span<const uint8_t> rest(data + 4, size - 4);
    std::array<uint16_t, kTaskDataWords> words{};

    CSerialAnswerAssembler assembler;
    assembler.Begin(request);
    for (const uint8_t b : rest) {
        assembler.Feed(b, words);
        if (assembler.BufferedBytes() > CSerialAnswerAssembler::kBufferSize)
            std::abort();
    }

    CheckUdpAnswer(request, request.nDevAddr, rest, RESULT_NO_ANSWER, words);

    if (const auto osc = ParseOscilloPacket(rest)) {
        // Touch every delivered sample: a block beyond the packet would be caught here.
        unsigned sum = 0;
        for (uint16_t i = 0; i < osc->nBlocks; ++i)
            for (const uint16_t s : osc->pFirst[i].wSample)
                sum += s;
        if (sum == 0xFFFFFFFFu)
            std::abort();
    }
    return 0;
}
