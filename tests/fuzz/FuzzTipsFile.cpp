// Any bytes are the data of a record file someone may hand us: decoding must never read
// or write past the data or a record, and what decodes must encode to the same bytes.
#include "TipCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTipList tips;
    if (!DecodeTips(std::span<const uint8_t>(data, size), tips))
        return 0;
    std::string encoded;
    for (const auto& tip : tips) {
        if (!IsValidTip(*tip))
            std::abort();
        EncodeTip(*tip, encoded);
    }
    if (encoded != std::string(reinterpret_cast<const char*>(data), size))
        std::abort();
    return 0;
}
