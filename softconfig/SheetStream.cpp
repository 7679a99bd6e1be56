/*
 * Encodes a reader's report as a stream of records, each made of one tag byte, a four-byte length
 * and a payload: H marks where rows begin, R carries one key and value, and E carries the outcome
 * byte and a detail text. The writer buffers records and flushes them at 64 KiB and at End. Decode
 * accepts only H, then any R records, then one E, with nothing after it.
 */
#include "SheetStream.h"

#include <cerrno>
#include <unistd.h>

namespace {

// One tag byte plus four length bytes.
constexpr size_t kHeaderBytes = 5;
constexpr size_t kFlushBytes = 64 * 1024;
// The detail of an end record is a short description; anything longer is cut.
constexpr size_t kMaxDetailBytes = 1024;

// Little-endian, e.g. 300 is written as 2C 01 00 00; bits of the length above 32 are dropped.
void AppendLength(std::string& out, size_t length) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((length >> shift) & 0xFF));
}

// The caller must make sure at least four bytes are present.
uint32_t ReadLength(std::span<const uint8_t> bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Takes one length-prefixed text off the front of bytes; false when it runs past them.
bool TakeText(std::span<const uint8_t>& bytes, std::string& text) {
    if (bytes.size() < 4)
        return false;
    const uint32_t length = ReadLength(bytes);
    bytes = bytes.subspan(4);
    if (length > bytes.size())
        return false;
    text.assign(reinterpret_cast<const char*>(bytes.data()), length);
    bytes = bytes.subspan(length);
    return true;
}

bool DecodeRow(std::span<const uint8_t> payload, tagSheetRow& row) {
    // A row is valid only if its two texts use up the whole payload, with no bytes left over.
    return TakeText(payload, row.key) && TakeText(payload, row.value) && payload.empty();
}

bool DecodeEnd(std::span<const uint8_t> payload, tagSheetReport& report) {
    // The check assumes ReadFailed is the highest outcome value; the detail is every byte after
    // the outcome byte.
    if (payload.empty() || payload[0] > static_cast<uint8_t>(enSheetOutcome::ReadFailed))
        return false;
    report.outcome = static_cast<enSheetOutcome>(payload[0]);
    report.detail.assign(reinterpret_cast<const char*>(payload.data() + 1), payload.size() - 1);
    report.ended = true;
    return true;
}

} // namespace

void CSheetStream::RowsFollow() {
    Record('H', {});
}

bool CSheetStream::Row(std::string_view key, std::string_view value) {
    // Header plus two length prefixes plus both texts, e.g. key 3 bytes and value 4 bytes give 20.
    // A row that would pass m_maxBytes is refused and nothing of it is written.
    const size_t size = kHeaderBytes + 8 + key.size() + value.size();
    if (m_written + size > m_maxBytes)
        return false;
    std::string payload;
    payload.reserve(size);
    AppendLength(payload, key.size());
    payload.append(key);
    AppendLength(payload, value.size());
    payload.append(value);
    Record('R', payload);
    return true;
}

void CSheetStream::End(enSheetOutcome outcome, std::string_view detail) {
    std::string payload(1, static_cast<char>(outcome));
    // The end record skips the m_maxBytes check, so it is always written, and its detail is cut to
    // 1024 bytes.
    payload.append(detail.substr(0, kMaxDetailBytes));
    Record('E', payload);
    // Flushing here makes the end record reach the reader even when the buffer holds less than 64
    // KiB.
    Flush();
}

void CSheetStream::Record(char tag, std::string_view payload) {
    m_buffer.push_back(tag);
    AppendLength(m_buffer, payload.size());
    m_buffer.append(payload);
    // m_written counts every record, H and E included, not just the bytes already flushed.
    m_written += kHeaderBytes + payload.size();
    if (m_buffer.size() >= kFlushBytes)
        Flush();
}

void CSheetStream::Flush() {
    size_t done = 0;
    while (done < m_buffer.size()) {
        // Loops so that partial writes continue from where they stopped.
        const ssize_t n = write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the reader is gone; nobody is left to tell
        done += static_cast<size_t>(n);
    }
    // The buffer is cleared even when a write failed, so any unsent bytes are dropped.
    m_buffer.clear();
}

tagSheetReport CSheetStream::Decode(std::span<const uint8_t> bytes) {
    tagSheetReport report;
    while (!bytes.empty()) {
        // Stops after the end record or at a header cut short; any bytes still left then mark the
        // report as malformed below.
        if (report.ended || bytes.size() < kHeaderBytes)
            break;
        const char tag = static_cast<char>(bytes[0]);
        const uint32_t length = ReadLength(bytes.subspan(1));
        bytes = bytes.subspan(kHeaderBytes);
        if (length > bytes.size())
            break;
        const auto payload = bytes.first(length);
        bytes = bytes.subspan(length);
        bool fits = false;
        if (tag == 'H') {
            // A second H, or an H with a payload, is rejected; rows count only after an H.
            fits = !report.rowsReached && payload.empty();
            report.rowsReached = true;
        } else if (tag == 'R') {
            tagSheetRow row;
            fits = report.rowsReached && DecodeRow(payload, row);
            if (fits)
                report.rows.push_back(std::move(row));
        } else if (tag == 'E') {
            // An unknown tag leaves fits false and stops decoding.
            fits = DecodeEnd(payload, report);
        }
        if (!fits) {
            report.ended = false;
            break;
        }
    }
    // The report is complete only when an E record was decoded and no bytes remain; otherwise the
    // rows decoded so far are kept and the detail is replaced.
    if (!bytes.empty() || !report.ended) {
        report.ended = false;
        report.detail = "the reader's report is incomplete or malformed";
    }
    return report;
}
