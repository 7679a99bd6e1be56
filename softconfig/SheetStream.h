#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How reading the configuration sheet ended, in the order the steps can fail.
enum class enSheetOutcome : uint8_t {
    Done = 0,
    NoReader,      // the reader cannot work on this workbook (password-protected)
    OpenFailed,    // the file is not a readable workbook
    NoSheet,       // no sheet of that name
    TooFewColumns, // the sheet has fewer than two columns
    ReadFailed     // an error while the sheet itself was read
};

struct tagSheetRow {
    std::string key;   // column 0 as text, untrimmed
    std::string value; // column 1 as text, untrimmed
};

// Everything one reading reported: whether it reached the rows (the sheet was found
// with enough columns), the rows it read, and how it ended.
struct tagSheetReport {
    bool rowsReached = false;
    bool ended = false; // an end record arrived; otherwise the reader stopped early
    enSheetOutcome outcome = enSheetOutcome::OpenFailed;
    std::string detail;
    std::vector<tagSheetRow> rows;
};

// The byte stream in which the reading child reports to the loading process: records
// of a tag byte, a little-endian 32-bit length and that many bytes ('H' rows follow,
// 'R' one row as two length-prefixed texts, 'E' the outcome byte and a detail text).
// The writer buffers into a descriptor and stops accepting rows past its byte limit;
// the decoder trusts nothing in the bytes.
class CSheetStream {
public:
    CSheetStream(int fd, size_t maxBytes) : m_fd(fd), m_maxBytes(maxBytes) {}
    CSheetStream(const CSheetStream&) = delete;
    CSheetStream& operator=(const CSheetStream&) = delete;

    void RowsFollow();
    // False, writing nothing, when the row would take the stream past its limit.
    bool Row(std::string_view key, std::string_view value);
    // The last record; writes out everything buffered.
    void End(enSheetOutcome outcome, std::string_view detail);

    // Decodes a whole stream. A record that runs past the data, an unknown tag, a row
    // before 'H' or anything after 'E' leaves ended false with a detail saying so; the
    // rows decoded before it are kept.
    static tagSheetReport Decode(std::span<const uint8_t> bytes);

private:
    void Record(char tag, std::string_view payload);
    void Flush();

    int m_fd;
    size_t m_maxBytes;
    size_t m_written = 0;
    std::string m_buffer;
};
