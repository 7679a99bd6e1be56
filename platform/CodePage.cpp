#include "CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace {

const char* IconvName(enCodePage page) {
    return page == enCodePage::Chinese936 ? "CP936" : "CP1252";
}

// Bytes of the UTF-8 character at p, or 1 when p starts no well-formed sequence.
size_t Utf8CharLength(const char* p, size_t left) {
    const auto lead = static_cast<unsigned char>(p[0]);
    const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (len > left)
        return 1;
    for (size_t i = 1; i < len; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return 1;
    return len;
}

// Converts with iconv; at each unconvertible spot skips what skip() says and appends
// the replacement.
template <typename Skip>
std::string Convert(std::string_view in, const char* to, const char* from,
                    std::string_view replacement, Skip skip) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char chunk[256];
    while (srcLeft > 0) {
        char* dst = chunk;
        size_t dstLeft = sizeof(chunk);
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(chunk, static_cast<size_t>(dst - chunk));
        if (rc != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a cut sequence at the end): replace and step over it.
        const size_t step = skip(src, srcLeft);
        out.append(replacement);
        src += step;
        srcLeft -= step;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string Utf8ToCodePage(std::string_view utf8, enCodePage page) {
    return Convert(utf8, IconvName(page), "UTF-8", "?", Utf8CharLength);
}

std::string CodePageToUtf8(std::string_view bytes, enCodePage page) {
    return Convert(bytes, "UTF-8", IconvName(page), "\xEF\xBF\xBD",
                   [](const char*, size_t) -> size_t { return 1; });
}
