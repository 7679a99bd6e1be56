#include "ProjectText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr std::string_view kBlockMark = "/*/";
constexpr std::string_view kRecordMark = "/&/";
constexpr std::string_view kFieldMark = "/^/";
constexpr int kFieldCount = 13;

bool IsStorable(std::string_view text) {
    return text.find(kBlockMark) == std::string_view::npos &&
           text.find(kRecordMark) == std::string_view::npos &&
           text.find(kFieldMark) == std::string_view::npos &&
           text.find('\0') == std::string_view::npos;
}

void AppendField(std::string& out, std::string_view field) {
    out += field;
    out += kFieldMark;
}

void AppendRecord(std::string& out, const tagConverterInfo& c) {
    out += kFieldMark;
    AppendField(out, c.strMachineType);
    AppendField(out, c.strSecondName);
    AppendField(out, c.strKey);
    for (const int32_t value :
         {c.nLinkType, c.nEthernetAddress, c.nEthernetPort1, c.nEthernetPort2, c.nSerialPort,
          c.nSerialAddress, c.nBaudRate, c.nDataBits, c.nStopBits})
        AppendField(out, std::to_string(value));
    AppendField(out, std::string_view(&c.cParity, 1));
    out += kRecordMark;
}

// Leading blanks, an optional sign and digits, like the C library's atoi, but
// saturating instead of overflowing.
int32_t ParseDecimal(std::string_view text) {
    size_t pos = text.find_first_not_of(" \t\r\n");
    if (pos == std::string_view::npos)
        return 0;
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
    text.remove_prefix(cut + mark.size());
    return piece;
}

std::optional<tagConverterInfo> ParseRecord(std::string_view record) {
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
    c.cParity = fields[12].empty() ? '\0' : fields[12][0];
    return c;
}

} // namespace

bool FormatProjectText(const tagProjectSaveInfo& info, std::string& out) {
    if (!IsStorable(info.strProjectName) || !IsStorable(info.strMaxNameNum))
        return false;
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
    for (int i = 0; i < info.nConverterNum && i < kMaxConverterCount; ++i) {
        const tagConverterInfo* c = info.pConverterInfo[i];
        if (c == nullptr || !IsStorable(c->strMachineType) || !IsStorable(c->strSecondName) ||
            !IsStorable(c->strKey))
            return false;
        AppendRecord(text, *c);
    }
    text += kBlockMark;
    if (text.size() > kMaxProjectText)
        return false;
    out = std::move(text);
    return true;
}

bool ParseProjectText(std::string_view text, tagProjectSaveInfo& header,
                      std::vector<tagConverterInfo>& converters) {
    if (!text.starts_with(kBlockMark))
        return false;
    text.remove_prefix(kBlockMark.size());
    const auto name = NextPiece(text, kBlockMark);
    const auto maxNum = name ? NextPiece(text, kBlockMark) : std::nullopt;
    const auto date = maxNum ? NextPiece(text, kBlockMark) : std::nullopt;
    const auto count = date ? NextPiece(text, kBlockMark) : std::nullopt;
    auto block = count ? NextPiece(text, kBlockMark) : std::nullopt;
    if (!block || !block->starts_with(kRecordMark))
        return false;
    block->remove_prefix(kRecordMark.size());
    std::vector<tagConverterInfo> read;
    while (!block->empty() && read.size() < kMaxConverterCount) {
        const auto record = NextPiece(*block, kRecordMark);
        if (auto converter = ParseRecord(record.value_or(*block)))
            read.push_back(std::move(*converter));
        if (!record)
            break;
    }
    if (read.empty())
        return false;
    header.strProjectName = *name;
    header.strMaxNameNum = *maxNum;
    header.nCloseDate = ParseDecimal(*date);
    converters = std::move(read);
    return true;
}
