#include "ProjectText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr std::string_view kBlockMark = "/*/";
constexpr std::string_view kRecordMark = "/&/";
constexpr std::string_view kFieldMark = "/^/";
// Three strings, nine numbers and the parity character.
constexpr int kFieldCount = 13;

void AppendField(std::string& out, std::string_view field) {
    out += field;
    out += kFieldMark;
}

void AppendRecord(std::string& out, const tagConverterInfo& c) {
    // Each record opens with a field mark, so one drive reads "/^/" f1 "/^/" … f13 "/^/" followed
    // by "/&/".
    out += kFieldMark;
    AppendField(out, c.strMachineType);
    AppendField(out, c.strSecondName);
    AppendField(out, c.strKey);
    // This order must match the numbers array in ParseRecord.
    for (const int32_t value :
         {c.nLinkType, c.nEthernetAddress, c.nEthernetPort1, c.nEthernetPort2, c.nSerialPort,
          c.nSerialAddress, c.nBaudRate, c.nDataBits, c.nStopBits})
        AppendField(out, std::to_string(value));
    // A zero character is stored as an empty field, which reads back as zero.
    AppendField(out, std::string_view(&c.cParity, c.cParity == '\0' ? 0 : 1));
    out += kRecordMark;
}

// Leading blanks, an optional sign and digits, like the C library's atoi, but
// saturating instead of overflowing.
int32_t ParseDecimal(std::string_view text) {
    size_t pos = text.find_first_not_of(" \t\r\n");
    if (pos == std::string_view::npos)
        return 0;
    // A lone sign with no digits yields 0.
    const bool negative = text[pos] == '-';
    if (text[pos] == '-' || text[pos] == '+')
        ++pos;
    int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = std::min<int64_t>(value * 10 + (text[pos] - '0'), int64_t{1} << 32);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The next piece of text ended by mark, advancing past the mark; none without a mark.
std::optional<std::string_view> NextPiece(std::string_view& text, std::string_view mark) {
    const size_t cut = text.find(mark);
    if (cut == std::string_view::npos)
        return std::nullopt;
    const std::string_view piece = text.substr(0, cut);
    // The piece is a view into the caller's buffer, so it stays valid only as long as that text
    // does.
    text.remove_prefix(cut + mark.size());
    return piece;
}

std::optional<tagConverterInfo> ParseRecord(std::string_view record) {
    // Every one of the 13 fields must end with its own mark; text after the 13th mark is ignored.
    if (!record.starts_with(kFieldMark))
        return std::nullopt;
    record.remove_prefix(kFieldMark.size());
    std::string_view fields[kFieldCount];
    for (auto& field : fields) {
        const auto piece = NextPiece(record, kFieldMark);
        if (!piece)
            return std::nullopt;
        field = *piece;
    }
    tagConverterInfo c;
    c.strMachineType = fields[0];
    c.strSecondName = fields[1];
    c.strKey = fields[2];
    int32_t* numbers[] = {&c.nLinkType,      &c.nEthernetAddress, &c.nEthernetPort1,
                          &c.nEthernetPort2, &c.nSerialPort,      &c.nSerialAddress,
                          &c.nBaudRate,      &c.nDataBits,        &c.nStopBits};
    for (size_t i = 0; i < std::size(numbers); ++i)
        *numbers[i] = ParseDecimal(fields[3 + i]);
    // Only the first character of the field is kept.
    c.cParity = fields[12].empty() ? '\0' : fields[12][0];
    return c;
}

// Views into the text given to SplitText, valid only while that text lives.
struct tagTextParts {
    std::string_view name;
    std::string_view maxNameNum;
    std::string_view closeDate;
    std::string_view block; // the drive records, after the block's leading "/&/"
};

std::optional<tagTextParts> SplitText(std::string_view text) {
    if (!text.starts_with(kBlockMark))
        return std::nullopt;
    text.remove_prefix(kBlockMark.size());
    const auto name = NextPiece(text, kBlockMark);
    // Each piece is looked for only when the one before it was found, so any missing mark ends in
    // nullopt.
    const auto maxNum = name ? NextPiece(text, kBlockMark) : std::nullopt;
    const auto date = maxNum ? NextPiece(text, kBlockMark) : std::nullopt;
    // The count is cut off only to get past it; its value is never used.
    const auto count = date ? NextPiece(text, kBlockMark) : std::nullopt;
    auto block = count ? NextPiece(text, kBlockMark) : std::nullopt;
    if (!block || !block->starts_with(kRecordMark))
        return std::nullopt;
    block->remove_prefix(kRecordMark.size());
    return tagTextParts{*name, *maxNum, *date, *block};
}

// At most one record more than a project may hold, so that too many can be told.
std::vector<tagConverterInfo> ParseRecords(std::string_view block) {
    std::vector<tagConverterInfo> read;
    // Reading stops after kMaxConverterCount + 1 records. A final piece without a trailing "/&/"
    // is still tried as a record through value_or, and then the loop ends.
    while (!block.empty() && read.size() <= kMaxConverterCount) {
        const auto record = NextPiece(block, kRecordMark);
        // An incomplete record is skipped without ending the loop.
        if (auto converter = ParseRecord(record.value_or(block)))
            read.push_back(std::move(*converter));
        if (!record)
            break;
    }
    return read;
}

// A string that holds or borders on a separator would be cut elsewhere when read, so
// every text is checked by reading it back.
bool ReadsBackAs(std::string_view text, const tagProjectSaveInfo& info) {
    const auto parts = SplitText(text);
    if (text.find('\0') != std::string_view::npos || !parts || parts->name != info.strProjectName ||
        parts->maxNameNum != info.strMaxNameNum ||
        ParseDecimal(parts->closeDate) != info.nCloseDate)
        return false;
    const std::vector<tagConverterInfo> drives = ParseRecords(parts->block);
    // Example: a key containing "/&/" splits its record, so the check fails either here on the
    // count or below on the fields.
    if (drives.size() != static_cast<size_t>(info.nConverterNum))
        return false;
    for (size_t i = 0; i < drives.size(); ++i) {
        // The drives are compared with tagConverterInfo's operator==.
        if (!(drives[i] == *info.pConverterInfo[i]))
            return false;
    }
    return true;
}

} // namespace

enErrorMessage FormatProjectText(const tagProjectSaveInfo& info, std::string& out) {
    // The count is checked before any text is built.
    if (info.nConverterNum < 0)
        return FILE_BAD_ARGUMENT;
    if (info.nConverterNum > kMaxConverterCount)
        return PROJECT_FULL;
    std::string text;
    text += kBlockMark;
    text += info.strProjectName;
    text += kBlockMark;
    text += info.strMaxNameNum;
    text += kBlockMark;
    text += std::to_string(info.nCloseDate);
    text += kBlockMark;
    text += std::to_string(info.nConverterNum);
    text += kBlockMark;
    text += kRecordMark;
    for (int i = 0; i < info.nConverterNum; ++i) {
        // A null slot within the count is refused, and out is left unchanged.
        if (info.pConverterInfo[i] == nullptr)
            return FILE_BAD_ARGUMENT;
        AppendRecord(text, *info.pConverterInfo[i]);
    }
    text += kBlockMark;
    // The size cap is checked before the read-back, so an oversized text is never parsed.
    if (text.size() > kMaxProjectText)
        return PROJECT_FULL;
    if (!ReadsBackAs(text, info))
        return FILE_BAD_ARGUMENT;
    out = std::move(text);
    return FILE_SUCCESS;
}

bool ParseProjectText(std::string_view text, tagProjectSaveInfo& header,
                      std::vector<tagConverterInfo>& converters) {
    const auto parts = SplitText(text);
    if (!parts)
        return false;
    std::vector<tagConverterInfo> read = ParseRecords(parts->block);
    // More than kMaxConverterCount can only mean the one extra record ParseRecords reads to reveal
    // an overflow.
    if (read.empty() || read.size() > kMaxConverterCount)
        return false;
    // The header is written only after every check has passed, so a failed parse leaves header and
    // converters untouched; nConverterNum and the table are not set here.
    header.strProjectName = parts->name;
    header.strMaxNameNum = parts->maxNameNum;
    header.nCloseDate = ParseDecimal(parts->closeDate);
    converters = std::move(read);
    return true;
}
