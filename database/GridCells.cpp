/*
 * Helpers that read grid cells the way the function-code tables write them: missing cells read as
 * empty text, integers are clamped to 32 bits, and P-codes are packed as group * 65536 + number.
 */
#include "GridCells.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace GridCells {

const std::string& Text(const CStdStringArray& grid, int col, int row) {
    // A static empty string lets callers keep the returned reference even for a missing cell.
    static const std::string kEmpty;
    const std::string* text = grid.getString(col, row);
    return text ? *text : kEmpty;
}

bool RowIsEmpty(const CStdStringArray& grid, int row) {
    for (int col = 0; col < grid.getCol(); ++col)
        if (!Text(grid, col, row).empty())
            return false;
    return true;
}

int32_t ToInt(std::string_view text) {
    // strtoll needs a terminated string, which a string_view does not guarantee.
    const std::string copy(text);
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int GroupNumber(std::string_view chars) {
    if (chars.empty() || chars.size() > 2)
        return -1;
    int number = 0;
    for (const char c : chars) {
        const int digit = DigitValue(c);
        if (digit < 0)
            return -1;
        // Digits combine in base 10 even for letters: "12" gives 12 and "0A" gives 10.
        number = number * 10 + digit;
    }
    return number;
}

bool ParseCode(std::string_view text, int32_t& code) {
    if (text.empty() || (text[0] != 'P' && text[0] != 'p'))
        return false;
    const auto point = text.find('.');
    if (point == std::string_view::npos)
        return false;
    const int group = GroupNumber(text.substr(1, point - 1));
    const std::string_view number = text.substr(point + 1);
    if (group < 0 || number.empty() || number.size() > 5)
        return false;
    for (const char c : number)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    // Example: "P1.23" gives 65536 + 23 = 65559. At most five decimal digits keep ToInt from
    // clamping.
    code = group * 65536 + ToInt(number);
    return true;
}

} // namespace GridCells
