/*
 * Reads the first two columns of a named sheet with FreeXL and carries the result out of a child
 * process as a CSheetStream. Read starts the child through CChildRun::Run, and the child runs
 * ReadInto. ReadInto works in order: CheckFile vets the path, freexl_open loads the workbook, and
 * ReadSheet rejects protected workbooks, then finds, selects and measures the sheet. ReadRows then
 * streams each data row. Every path through ReadInto ends in one End call. Back in the parent,
 * Read decodes the child's output, and StoppedEarly rewrites the outcome when no end record
 * arrived or the child did not exit with code 0.
 */
#include "XlsSheetReader.h"

#include <charconv>
#include <cstring>
#include <freexl.h>
#include <string_view>
#include <sys/stat.h>

namespace {

// Error texts of FreeXL's result codes, for the messages the user sees.
std::string FreeXLError(int code) {
    static constexpr struct {
        int code;
        const char* text;
    } kTexts[] = {
        {FREEXL_FILE_NOT_FOUND, "file not found or not readable"},
        {FREEXL_INSUFFICIENT_MEMORY, "not enough memory"},
        {FREEXL_INVALID_CFBF_HEADER, "not a compound document (no valid header)"},
        {FREEXL_CFBF_READ_ERROR, "read error: damaged or truncated file"},
        {FREEXL_CFBF_SEEK_ERROR, "seek error: damaged or truncated file"},
        {FREEXL_CFBF_INVALID_SIGNATURE, "damaged compound document header"},
        {FREEXL_CFBF_INVALID_SECTOR_SIZE, "damaged compound document header"},
        {FREEXL_CFBF_EMPTY_FAT_CHAIN, "damaged compound document header"},
        {FREEXL_CFBF_ILLEGAL_FAT_ENTRY, "damaged allocation table"},
        {FREEXL_BIFF_INVALID_BOF, "damaged workbook records"},
        {FREEXL_BIFF_INVALID_SST, "damaged shared string table"},
        {FREEXL_BIFF_ILLEGAL_SST_INDEX, "a cell names a missing shared string"},
        {FREEXL_BIFF_WORKBOOK_NOT_FOUND, "the file holds no workbook"},
        {FREEXL_BIFF_ILLEGAL_SHEET_INDEX, "no such worksheet"},
        {FREEXL_INVALID_CHARACTER, "text not valid in the workbook's code page"},
        {FREEXL_UNSUPPORTED_CHARSET, "the workbook's code page is not supported"},
        {FREEXL_ILLEGAL_CELL_ROW_COL, "a cell lies outside the sheet"},
        {FREEXL_ILLEGAL_RK_VALUE, "damaged number cell"},
        {FREEXL_INVALID_MINI_STREAM, "damaged mini stream"},
        {FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY, "damaged mini allocation table"},
        {FREEXL_CRAFTED_FILE, "severely damaged or crafted file"},
    };
    // A code missing from the table still yields "FreeXL error " and its number. A known code adds
    // ": " and its text.
    std::string text = "FreeXL error " + std::to_string(code);
    for (const auto& entry : kTexts) {
        if (entry.code == code)
            return text + ": " + entry.text;
    }
    return text;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only ASCII A to Z, so bytes of other characters, such as UTF-8 sequences, must
        // match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string NumberText(double value) {
    char text[64];
    // std::to_chars without a format gives the shortest text that reads back to the same double.
    // So 5.0 becomes "5" and 0.1 stays "0.1", and 64 bytes hold any double.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The cell as text, as a text column of a database query gives it. False when its
// text is longer than a cell of the format can hold.
bool CellText(const FreeXL_CellValue& cell, std::string& text) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        text = std::to_string(cell.value.int_value);
        return true;
    case FREEXL_CELL_DOUBLE:
        text = NumberText(cell.value.double_value);
        return true;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const char* value = cell.value.text_value;
        // strnlen stops one byte past the limit, so an over-long text is caught without scanning
        // more than kMaxCellBytes + 1 bytes. A null text pointer reads as empty.
        const size_t length = value ? strnlen(value, CXlsSheetReader::kMaxCellBytes + 1) : 0;
        text.assign(value ? value : "", length);
        return length <= CXlsSheetReader::kMaxCellBytes;
    }
    // Blank and other cell types give an empty text and still count as readable.
    default:
        text.clear();
        return true;
    }
}

// Checks the path before FreeXL sees it: a regular file of a bounded size (a FIFO or
// a device would block or never end).
bool CheckFile(const std::string& path, CSheetStream& out) {
    struct stat info {};
    // stat inspects the path without opening it, so a FIFO or device is refused before anything
    // could block on it.
    if (stat(path.c_str(), &info) != 0) {
        out.End(enSheetOutcome::OpenFailed,
                std::string("cannot open the file: ") + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        out.End(enSheetOutcome::OpenFailed, "not a regular file");
        return false;
    }
    // The file may be exactly kMaxFileBytes (64 << 20) long; one byte more is refused.
    if (info.st_size > CXlsSheetReader::kMaxFileBytes) {
        out.End(enSheetOutcome::OpenFailed, "the file is larger than 64 MiB");
        return false;
    }
    return true;
}

// Finds the sheet by name among the workbook's sheets; -1 when it is not there.
int FindSheet(const void* book, const std::string& sheetName) {
    unsigned int count = 0;
    if (freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return -1;
    // freexl_get_worksheet_name takes an unsigned short index, so the scan stops at 0xFFFF. The
    // first sheet whose name matches wins.
    for (unsigned int index = 0; index < count && index <= 0xFFFF; ++index) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(book, static_cast<unsigned short>(index), &name) ==
                FREEXL_OK &&
            name && SameNameIgnoringCase(name, sheetName))
            return static_cast<int>(index);
    }
    return -1;
}

void ReadRows(const void* book, unsigned int rows, CSheetStream& out) {
    // This check comes before RowsFollow. So a sheet claiming too many rows is reported as never
    // reaching its rows, and the caller's map stays as it was.
    if (rows > CXlsSheetReader::kMaxRows) {
        out.End(enSheetOutcome::ReadFailed, "the sheet claims more than 65536 rows");
        return;
    }
    out.RowsFollow();
    // Reused for every row, so each cell's string keeps its capacity.
    std::string cells[2];
    // Row 0 holds the column names.
    for (unsigned int row = 1; row < rows; ++row) {
        for (unsigned short column = 0; column < 2; ++column) {
            FreeXL_CellValue cell{};
            const int error = freexl_get_cell_value(book, row, column, &cell);
            // The row shown to the user is one-based. The loop's row 1, the first data row, is
            // reported as row 2.
            const std::string where = " (row " + std::to_string(row + 1) + ")";
            if (error != FREEXL_OK) {
                out.End(enSheetOutcome::ReadFailed, FreeXLError(error) + where);
                return;
            }
            if (!CellText(cell, cells[column])) {
                out.End(enSheetOutcome::ReadFailed,
                        "a cell holds more than 32767 characters" + where);
                return;
            }
        }
        // Once the stream's byte limit is hit, the outcome becomes ReadFailed. The rows already
        // written stay in the report.
        if (!out.Row(cells[0], cells[1])) {
            out.End(enSheetOutcome::ReadFailed, "the sheet holds more than 32 MiB of text");
            return;
        }
    }
    // A sheet of zero or one rows reaches here with no data rows and still counts as success.
    out.End(enSheetOutcome::Done, {});
}

void ReadSheet(const void* book, const std::string& sheetName, CSheetStream& out) {
    unsigned int password = 0;
    // When the password query itself fails, reading goes on as for an unprotected workbook.
    if (freexl_get_info(book, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED) {
        out.End(enSheetOutcome::NoReader, "the workbook is password-protected");
        return;
    }
    const int sheet = FindSheet(book, sheetName);
    if (sheet < 0) {
        out.End(enSheetOutcome::NoSheet, {});
        return;
    }
    // Dimensions are only asked for after a successful select, and errors from either call share
    // one message.
    int error = freexl_select_active_worksheet(book, static_cast<unsigned short>(sheet));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (error == FREEXL_OK)
        error = freexl_worksheet_dimensions(book, &rows, &columns);
    if (error != FREEXL_OK) {
        out.End(enSheetOutcome::ReadFailed, FreeXLError(error));
        return;
    }
    if (columns < 2) {
        out.End(enSheetOutcome::TooFewColumns, {});
        return;
    }
    ReadRows(book, rows, out);
}

tagSheetReport StoppedEarly(tagSheetReport report, const tagChildResult& child) {
    // The outcome follows whether the rows were reached: ReadFailed if so, OpenFailed otherwise.
    report.outcome = report.rowsReached ? enSheetOutcome::ReadFailed : enSheetOutcome::OpenFailed;
    const bool cleanExit = child.end == enChildEnd::Exited && child.exitCode == 0;
    // After a clean exit, the decoder's own detail about a truncated or malformed stream is kept.
    // Any other end of the child is described by CChildRun::Describe instead.
    report.detail = cleanExit ? report.detail : CChildRun::Describe(child);
    return report;
}

} // namespace

tagChildLimits CXlsSheetReader::DefaultLimits() {
    tagChildLimits limits;
    // Room for the end record beside a full report.
    limits.maxOutputBytes = kMaxReportBytes + 4096;
    return limits;
}

void CXlsSheetReader::ReadInto(const std::string& path, const std::string& sheetName,
                               CSheetStream& out) {
    if (!CheckFile(path, out))
        return;
    const void* book = nullptr;
    // book stays null when freexl_open fails. The close below runs whenever FreeXL handed back a
    // workbook, whichever branch ran.
    const int error = freexl_open(path.c_str(), &book);
    if (error != FREEXL_OK)
        out.End(enSheetOutcome::OpenFailed, FreeXLError(error));
    else if (!book) // FreeXL does this on some records it cannot parse (empty strings)
        out.End(enSheetOutcome::OpenFailed, "FreeXL reported success but gave no workbook");
    else
        ReadSheet(book, sheetName, out);
    if (book)
        freexl_close(book);
}

tagSheetReport CXlsSheetReader::Read(const std::string& path, const std::string& sheetName,
                                     const tagChildLimits& limits) {
    const tagChildResult child = CChildRun::Run(
        [&](int fd) {
            // With DefaultLimits the child's output limit is 4096 bytes above this stream limit,
            // so the end record still fits after a full report.
            CSheetStream out(fd, kMaxReportBytes);
            ReadInto(path, sheetName, out);
        },
        limits);
    const auto* bytes = reinterpret_cast<const uint8_t*>(child.output.data());
    tagSheetReport report = CSheetStream::Decode({bytes, child.output.size()});
    // A report that ended normally is still treated as stopped early when the child exited
    // abnormally or with a non-zero code.
    if (!report.ended || child.end != enChildEnd::Exited || child.exitCode != 0)
        return StoppedEarly(std::move(report), child);
    return report;
}
