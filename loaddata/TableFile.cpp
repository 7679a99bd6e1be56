/*
 * Reads and writes the table file format. Read checks the title at both ends, then pulls
 * zero-terminated fields through a cursor that never passes the tail: first the name, then the two
 * counts, then each cell, unscrambled in place. Write lays out the same fields, and because
 * scrambling is its own inverse, both use _Encry.
 */
#include "TableFile.h"

#include "Utf8Text.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// 16, the zero byte included, since kTitle is built with an explicit length.
constexpr size_t kTitleSize = CTableFile::kTitle.size();
constexpr int kMaxCount = 65535;

// Walks the fields between the header and the tail. A field is the bytes up to its zero;
// the tail itself, or a field without a zero before the tail, means the file ended.
class CFieldCursor {
public:
    // Starts past the header and stops where the tail begins; Read has checked that bytes hold at
    // least 32.
    explicit CFieldCursor(std::span<char> bytes)
        : m_bytes(bytes), m_pos(kTitleSize), m_end(bytes.size() - kTitleSize) {}

    bool AtTail() const { return m_pos >= m_end; }

    std::optional<std::span<char>> Next() {
        if (AtTail())
            return std::nullopt;
        const std::string_view rest(m_bytes.data() + m_pos, m_end - m_pos);
        // The search stops at the tail, so a zero inside the tail does not end a field. Example:
        // at position 16 with "ab" and then a zero byte, the field is "ab" and the position moves
        // to 19.
        const size_t zero = rest.find('\0');
        if (zero == std::string_view::npos)
            return std::nullopt;
        const std::span<char> field = m_bytes.subspan(m_pos, zero);
        m_pos += zero + 1;
        return field;
    }

private:
    std::span<char> m_bytes;
    size_t m_pos;
    size_t m_end;
};

std::string_view View(std::span<const char> bytes) {
    return {bytes.data(), bytes.size()};
}

// A count is plain decimal digits; anything else (sign, blanks, overflow) is refused.
std::optional<int> ParseCount(std::span<const char> field) {
    int value = 0;
    const auto* first = field.data();
    const auto* last = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // field.empty() is tested first, so field[0] is never read on an empty field; "007" gives 7,
    // while "65536" and "12a" are refused.
    if (field.empty() || ec != std::errc() || ptr != last || value < 0 || value > kMaxCount ||
        field[0] == '-' || field[0] == '+')
        return std::nullopt;
    return value;
}

} // namespace

enTableCheck CTableFile::Read(std::span<char> bytes, std::string_view fileName,
                              CStdStringArray& grid) {
    grid._clearBuffer();
    // The header is checked before the tail: a file under 16 bytes fails the header, and one of 16
    // to 31 bytes with a good header fails the tail.
    if (bytes.size() < kTitleSize || View(bytes.first(kTitleSize)) != kTitle)
        return enTableCheck::HeaderFailed;
    if (bytes.size() < 2 * kTitleSize || View(bytes.last(kTitleSize)) != kTitle)
        return enTableCheck::TailFailed;

    CFieldCursor cursor(bytes);
    const auto name = cursor.Next();
    if (!name)
        return enTableCheck::EndsEarly;
    if (!_checkName(View(*name), fileName))
        return enTableCheck::NameMismatch;
    const auto colField = cursor.Next();
    const auto rowField = colField ? cursor.Next() : std::nullopt;
    if (!rowField)
        return enTableCheck::EndsEarly;
    const auto cols = ParseCount(*colField);
    const auto rows = ParseCount(*rowField);
    if (!cols || !rows)
        return enTableCheck::BadCounts;
    // At least one byte must lie between the counts and the tail, whatever the counts.
    if (cursor.AtTail())
        return enTableCheck::EndsEarly;

    grid._setSize(*cols, *rows);
    for (int row = 0; row < *rows; ++row) {
        for (int col = 0; col < *cols; ++col) {
            const auto cell = cursor.Next();
            if (!cell) {
                // An early end empties the grid again, so no partial table is left.
                grid._clearBuffer();
                return enTableCheck::EndsEarly;
            }
            _Encry(*cell);
            // A stored 0xFF turns into a zero byte, which ends the text as it would in
            // a zero-terminated cell.
            const std::string_view text = View(*cell);
            grid._setString(TruncateUtf16Units(text.substr(0, text.find('\0')), kMaxCellUnits), col,
                            row);
        }
    }
    return enTableCheck::Loaded;
}

std::string CTableFile::Write(std::string_view tableName,
                              const std::vector<std::vector<std::string>>& rows) {
    // Example: rows {"a"} and {"b", "c"} give 2 columns; the first row gets an empty cell, written
    // as a lone zero byte.
    size_t cols = 0;
    for (const auto& row : rows)
        cols = std::max(cols, row.size());
    std::string out(kTitle);
    out.append(tableName).push_back('\0');
    out.append(std::to_string(cols)).push_back('\0');
    out.append(std::to_string(rows.size())).push_back('\0');
    for (const auto& row : rows) {
        for (size_t col = 0; col < cols; ++col) {
            const size_t start = out.size();
            if (col < row.size())
                out.append(row[col]);
            // Only the cell's own bytes are scrambled; the terminator pushed after it stays zero.
            _Encry(std::span<char>(out).subspan(start));
            out.push_back('\0');
        }
    }
    out.append(kTitle);
    return out;
}

const char* CTableFile::StateKey(enTableCheck check) {
    switch (check) {
    case enTableCheck::Loaded:
        return "IDS_LoadDataFile_str9";
    case enTableCheck::HeaderFailed:
    case enTableCheck::TailFailed:
        return "IDS_LoadDataFile_str6";
    case enTableCheck::NameMismatch:
        return "IDS_LoadDataFile_str7";
    case enTableCheck::BadCounts:
        return "IDS_LoadDataFile_str12";
    case enTableCheck::EndsEarly:
        return "IDS_LoadDataFile_str8";
    }
    // Reached only by a value outside the listed outcomes.
    return "IDS_LoadDataFile_str6";
}

std::string_view CTableFile::FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void CTableFile::_Encry(std::span<char> bytes) {
    // 'A' (0x41) becomes 0xBE, and 0xFF becomes the zero byte.
    for (char& b : bytes)
        b = static_cast<char>(255 - static_cast<unsigned char>(b));
}

bool CTableFile::_checkName(std::string_view tableName, std::string_view fileName) {
    // Case matters: "abc" matches "abc.db" but not "abc.DB".
    return fileName.size() == tableName.size() + 3 &&
           fileName.substr(0, tableName.size()) == tableName &&
           fileName.substr(tableName.size()) == ".db";
}
