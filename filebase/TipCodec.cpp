/*
 * Encodes value records as bytes and decodes them again: a value-count byte, a string-count byte,
 * zero-terminated strings, then 4-byte little-endian integers. EncodeTip appends one record.
 * DecodeTips walks a buffer record by record through DecodeOne, which advances a shared position
 * and checks each length against the remaining bytes before reading.
 */
#include "TipCodec.h"

#include <cstring>

namespace {

std::string_view StoredText(const std::string& text) {
    // The view stops at the first embedded zero, so a stored string cannot contain its own
    // terminator.
    return std::string_view(text.c_str());
}

void AppendValue(int32_t value, std::string& out) {
    const auto bits = static_cast<uint32_t>(value);
    // The low byte comes first: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((bits >> shift) & 0xFF);
}

int32_t ValueAt(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                uint32_t{p[3]} << 24);
}

// Decodes one record at pos; false when it does not fit the data or the record.
bool DecodeOne(std::span<const uint8_t> data, size_t& pos, tagValueInfo& tip) {
    // pos never passes data.size() between calls, so this subtraction cannot wrap.
    if (data.size() - pos < 2)
        return false;
    tip.nValueNum = data[pos];
    tip.nStrNum = data[pos + 1];
    pos += 2;
    // The byte counts run from 0 to 255 and are limited to kMaxTipItems before any array slot is
    // indexed.
    if (!IsValidTip(tip))
        return false;
    for (int32_t i = 0; i < tip.nStrNum; ++i) {
        const auto* start = data.data() + pos;
        // The search is limited to the remaining bytes, so a missing terminator fails instead of
        // reading past the data.
        const auto* zero = static_cast<const uint8_t*>(std::memchr(start, 0, data.size() - pos));
        if (zero == nullptr)
            return false;
        tip.strValue[i].assign(reinterpret_cast<const char*>(start), zero - start);
        pos += static_cast<size_t>(zero - start) + 1;
    }
    // Example: 3 values need 12 bytes.
    const size_t valueBytes = static_cast<size_t>(tip.nValueNum) * 4;
    if (data.size() - pos < valueBytes)
        return false;
    for (int32_t i = 0; i < tip.nValueNum; ++i)
        tip.nValue[i] = ValueAt(data.data() + pos + static_cast<size_t>(i) * 4);
    pos += valueBytes;
    return true;
}

} // namespace

bool IsValidTip(const tagValueInfo& tip) {
    return tip.nStrNum >= 0 && tip.nStrNum <= kMaxTipItems && tip.nValueNum >= 0 &&
           tip.nValueNum <= kMaxTipItems;
}

tagValueInfo CopyUsedPart(const tagValueInfo& tip) {
    tagValueInfo copy;
    copy.nStrNum = tip.nStrNum;
    copy.nValueNum = tip.nValueNum;
    for (int32_t i = 0; i < tip.nStrNum; ++i)
        copy.strValue[i] = StoredText(tip.strValue[i]);
    for (int32_t i = 0; i < tip.nValueNum; ++i)
        copy.nValue[i] = tip.nValue[i];
    return copy;
}

void EncodeTip(const tagValueInfo& tip, std::string& out) {
    // Each count is stored in a single byte, value count first.
    out += static_cast<char>(tip.nValueNum);
    out += static_cast<char>(tip.nStrNum);
    for (int32_t i = 0; i < tip.nStrNum; ++i) {
        out += StoredText(tip.strValue[i]);
        out += '\0';
    }
    for (int32_t i = 0; i < tip.nValueNum; ++i)
        AppendValue(tip.nValue[i], out);
}

bool DecodeTips(std::span<const uint8_t> data, CTipList& out) {
    size_t pos = 0;
    // Decoding stops exactly at the end of the data. Records decoded before a failure stay
    // appended to out.
    while (pos < data.size()) {
        auto tip = std::make_unique<tagValueInfo>();
        if (!DecodeOne(data, pos, *tip))
            return false;
        out.push_back(std::move(tip));
    }
    return true;
}
