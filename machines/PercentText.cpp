/*
 * Fills a percentage into a user-editable text without ever passing the whole text to printf.
 * Split copies the literal text, collapsing "%%" to "%", and cuts out the one floating-point
 * conversion, whose length ConversionLength measures. Only that conversion goes to Printf, and the
 * result is inserted where it stood. A text that fails these checks gets the rounded percentage
 * appended instead.
 */
#include "PercentText.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Width and precision of at most two digits bound the printed length: "%100f" is refused.
constexpr size_t kMaxDigits = 2; // of a width or a precision

size_t Digits(const std::string& text, size_t from) {
    size_t n = 0;
    while (from + n < text.size() && std::isdigit(static_cast<unsigned char>(text[from + n])))
        ++n;
    return n;
}

} // namespace

std::string CPercentText::Format(const std::string& pattern, double percent) {
    std::string out;
    size_t at = 0;
    std::string conversion;
    if (Split(pattern, out, at, conversion))
        return out.insert(at, Printf(conversion, percent));
    // Fallback: "Searching" with 49.6 becomes "Searching 50%".
    std::string text = pattern;
    text.push_back(' ');
    text.append(Printf("%.0f", percent));
    text.push_back('%');
    return text;
}

bool CPercentText::Split(const std::string& pattern, std::string& out, size_t& at,
                         std::string& conversion) {
    bool found = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out.push_back(pattern[i]);
            continue;
        }
        // "%%" goes to out as one '%', so out already holds the final literal text.
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        const size_t length = ConversionLength(pattern, i);
        // A second conversion, or any '%' that does not start a floating conversion (such as "%d",
        // "%s" or a trailing '%'), rejects the whole pattern.
        if (length == 0 || found)
            return false;
        found = true;
        at = out.size();
        conversion = pattern.substr(i, length);
        // Skips to the conversion's last character; the loop's increment steps past it.
        i += length - 1;
    }
    return found;
}

size_t CPercentText::ConversionLength(const std::string& pattern, size_t from) {
    size_t i = from + 1;
    // strchr also matches the string's terminator, so the extra test keeps an embedded '\0' from
    // passing as a flag.
    while (i < pattern.size() && std::strchr("-+ #0", pattern[i]) != nullptr && pattern[i] != 0)
        ++i;
    const size_t width = Digits(pattern, i);
    if (width > kMaxDigits)
        return 0;
    i += width;
    if (i < pattern.size() && pattern[i] == '.') {
        const size_t precision = Digits(pattern, ++i);
        if (precision > kMaxDigits)
            return 0;
        i += precision;
    }
    // Only the conversion letter may follow: a length modifier such as "%Lf" is refused. Example
    // "%-5.1f": flag to 2, width to 3, '.' to 4, precision to 5, 'f' gives length 6.
    if (i >= pattern.size() || std::strchr("fFeEgG", pattern[i]) == nullptr || pattern[i] == 0)
        return 0;
    return i + 1 - from;
}

std::string CPercentText::Printf(const std::string& conversion, double value) {
    // The first call only measures; the buffer gets one byte more for the terminator, and a
    // negative length gives an empty text.
    const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (length < 0)
        return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), conversion.c_str(), value);
    return std::string(buffer.data(), static_cast<size_t>(length));
}
