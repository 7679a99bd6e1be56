/*
 * Loads the integer-keyed configuration map from the "KELM" sheet of an .xls file. LoadExcelFile
 * checks the extension and hands the path to CXlsSheetReader::Read. When the report says the rows
 * were reached, it rebuilds the map from the trimmed texts of each row. It then picks the user
 * message from the report's outcome.
 */
#include "SoftConfig.h"

#include "XlsSheetReader.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace {

constexpr const char* kWrongFormat = "文件格式不正确！";
// A reader is linked in, so "no driver" stands for FreeXL being unable to work on this
// workbook at all: it cannot decrypt a password-protected one.
constexpr const char* kNoReader = "没有找到驱动！";
constexpr const char* kOpenFailed = "Excel文件打开失败！";
constexpr const char* kNoSheet = "Excel表读取失败！没有[KELM]这张表!";
constexpr const char* kTooFewColumns = "配置表列数小于2!";
constexpr const char* kDone = "数据读取成功！";
constexpr const char* kSheetName = "KELM";

// Only the last four characters are compared, after ASCII lower-casing. So "A.XLS" passes, while
// "a.xlsx" ends in "xlsx" and fails. A path shorter than four characters fails at once.
bool HasXlsExtension(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return extension == ".xls";
}

// Strips the six ASCII white-space characters from both ends. A text made only of them becomes an
// empty view.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The leading decimal number of the text (optional sign, then digits), 0 when there is
// none; values beyond 32 bits stop at the nearest limit.
int32_t ParseKey(std::string_view text) {
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        at = 1;
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Capping at INT_MAX + 1 keeps the product from overflowing and still lets "-2147483648"
        // reach INT_MIN. "12abc" gives 12 and "3.5" gives 3.
        value = std::min<long long>(value * 10 + (text[at] - '0'), 1ll + INT_MAX);
    }
    if (negative)
        return static_cast<int32_t>(std::max<long long>(-value, INT_MIN));
    return static_cast<int32_t>(std::min<long long>(value, INT_MAX));
}

std::string WithDetail(const char* message, const std::string& detail) {
    return detail.empty() ? message : std::string(message) + " (" + detail + ")";
}

// A read failure shows the reader's detail alone. The missing-sheet and column-count messages drop
// any detail.
std::string MessageFor(const tagSheetReport& report) {
    switch (report.outcome) {
    case enSheetOutcome::Done:
        return kDone;
    case enSheetOutcome::NoReader:
        return WithDetail(kNoReader, report.detail);
    case enSheetOutcome::OpenFailed:
        return WithDetail(kOpenFailed, report.detail);
    case enSheetOutcome::NoSheet:
        return kNoSheet;
    case enSheetOutcome::TooFewColumns:
        return kTooFewColumns;
    case enSheetOutcome::ReadFailed:
        break;
    }
    return report.detail;
}

} // namespace

bool CSoftConfig::LoadExcelFile(const std::string& path, std::string& message) {
    std::string file = path;
    // Backslashes become slashes before both the extension check and the read.
    std::replace(file.begin(), file.end(), '\\', '/');
    if (!HasXlsExtension(file)) {
        message = kWrongFormat;
        return false;
    }
    const tagSheetReport report = CXlsSheetReader::Read(file, kSheetName);
    // Only a report that reached the rows replaces the map, so earlier failures keep the old
    // contents. A sheet with only its header row empties the map.
    if (report.rowsReached) {
        m_mapConfig.clear();
        for (const tagSheetRow& row : report.rows) {
            const std::string_view key = Trim(row.key);
            const std::string_view value = Trim(row.value);
            // A row blank in both columns is skipped. A blank key with a value lands under key 0,
            // and a later row with the same key overwrites an earlier one.
            if (!key.empty() || !value.empty())
                m_mapConfig[ParseKey(key)] = std::string(value);
        }
    }
    message = MessageFor(report);
    return report.outcome == enSheetOutcome::Done;
}
