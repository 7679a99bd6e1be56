#include "Utf8Text.h"

namespace {

// Length in bytes of the UTF-8 sequence that starts with lead, or 1 for a stray byte.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

} // namespace

std::string TruncateUtf16Units(std::string_view utf8, size_t maxUnits) {
    size_t pos = 0;
    size_t units = 0;
    while (pos < utf8.size()) {
        size_t len = SequenceLength(static_cast<unsigned char>(utf8[pos]));
        if (pos + len > utf8.size())
            len = 1;
        const size_t needed = len == 4 ? 2 : 1;
        if (units + needed > maxUnits)
            break;
        units += needed;
        pos += len;
    }
    return std::string(utf8.substr(0, pos));
}
