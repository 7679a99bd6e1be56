/*
 * Converts between UTF-8 and UTF-16 and cuts UTF-8 text to a UTF-16 length. SequenceLength and
 * DecodeOne validate UTF-8 sequences. A three-byte surrogate is deliberately accepted, so lone
 * surrogates that Utf16ToUtf8 writes come back unchanged. Malformed bytes become U+FFFD one byte
 * at a time.
 */
#include "Utf8Text.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Length in bytes of the UTF-8 sequence that starts with lead, or 1 for a stray byte.
size_t SequenceLength(unsigned char lead) {
    // 0xF5 to 0xFF and 0xC0 to 0xC1 can never start a valid sequence, so they fall through to 1.
    // Bytes 0x80 to 0xBF do the same.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Decodes the sequence at utf8[pos] into a code point; 0 length on malformed input.
size_t DecodeOne(std::string_view utf8, size_t pos, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    const size_t len = SequenceLength(lead);
    if (len == 1) {
        cp = lead;
        return lead < 0x80 ? 1 : 0;
    }
    if (pos + len > utf8.size())
        return 0;
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 this gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    cp = lead & (0xFF >> (len + 1));
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(utf8[pos + i]);
        if (!IsContinuation(b))
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimums reject overlong forms such as E0 80 80 for 0. Surrogates are not excluded,
    // which keeps the generalised form.
    const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    return cp >= minimum && cp <= 0x10FFFF ? len : 0;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

std::string TruncateUtf16Units(std::string_view utf8, size_t maxUnits) {
    size_t pos = 0;
    size_t units = 0;
    while (pos < utf8.size()) {
        size_t len = SequenceLength(static_cast<unsigned char>(utf8[pos]));
        if (pos + len > utf8.size())
            len = 1;
        // A four-byte sequence needs a surrogate pair. Example with maxUnits 3 and "a😀b": a uses 1
        // unit, the emoji 2 more for 3, and b would make 4, so the result is "a😀".
        const size_t needed = len == 4 ? 2 : 1;
        if (units + needed > maxUnits)
            break;
        units += needed;
        pos += len;
    }
    return std::string(utf8.substr(0, pos));
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        const size_t len = DecodeOne(utf8, pos, cp);
        // Only one byte is skipped, so the bytes after a bad lead are examined again on their own.
        if (len == 0) {
            out += kReplacement;
            ++pos;
            continue;
        }
        pos += len;
        // Example: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 = 0x3D gives 0xD83D and 0xF600 &
        // 0x3FF = 0x200 gives 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // No unit takes more than three bytes; a surrogate pair uses two units for four bytes.
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        // A high surrogate is combined only when a low one follows; any other surrogate is encoded
        // alone as three bytes.
        if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}
