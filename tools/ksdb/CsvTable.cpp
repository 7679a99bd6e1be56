/*
 * Converts between comma-separated text and a grid of string rows. Parsing strips a leading UTF-8
 * byte order mark, then hands the text to a single-use reader that walks it once by byte position.
 * The reader splits fields at commas and records at CR, LF or CRLF, and stops at the first
 * malformed field with a line-numbered message. Formatting goes the other way: it joins fields
 * with commas, quotes only those that hold a separator or quote, and ends every record with CRLF.
 */
#include "CsvTable.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Reads one text field by field; tracks the line for error messages.
class CCsvReader {
public:
    explicit CCsvReader(std::string_view text) : m_text(text) {}

    // Each loop pass reads one field; a following comma continues the record, anything else ends
    // it. A blank line therefore yields a record with one empty field, and text that ends without
    // a line break still flushes its last record after the loop.
    bool Read(CsvRows& rows, std::string& error) {
        std::vector<std::string> record;
        while (m_pos < m_text.size()) {
            std::string field;
            if (!ReadField(field, error))
                return false;
            record.push_back(std::move(field));
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                // A comma at the very end of the text ends the loop before another field is read,
                // so the empty last field is added here: "a," gives ["a", ""].
                if (m_pos == m_text.size())
                    record.emplace_back();
                continue;
            }
            SkipLineEnd();
            rows.push_back(std::move(record));
            record.clear();
        }
        if (!record.empty())
            rows.push_back(std::move(record));
        return true;
    }

private:
    bool ReadField(std::string& field, std::string& error) {
        if (m_pos < m_text.size() && m_text[m_pos] == '"')
            return ReadQuoted(field, error);
        // find_first_of returns npos on the last field of an unterminated text; substr with npos
        // then takes the rest, and m_pos jumps to the end.
        const size_t end = m_text.find_first_of(",\r\n", m_pos);
        field = m_text.substr(m_pos, end == std::string_view::npos ? end : end - m_pos);
        m_pos = end == std::string_view::npos ? m_text.size() : end;
        if (field.find('"') != std::string::npos) {
            error = At() + "a quote inside a field that does not start with a quote";
            return false;
        }
        return true;
    }

    bool ReadQuoted(std::string& field, std::string& error) {
        const int startLine = m_line;
        // Line breaks inside the quotes are kept in the field and counted, so errors after a
        // multi-line field still name the right line. An unclosed field reports the line where it
        // began.
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            const char c = m_text[m_pos];
            if (c == '\n')
                ++m_line;
            if (c != '"') {
                field += c;
                continue;
            }
            // A doubled quote stands for one quote character: "a""b" reads as a"b.
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                field += '"';
                ++m_pos;
                continue;
            }
            ++m_pos;
            // After the closing quote only a comma, a line break or the end of the text may
            // follow.
            if (m_pos < m_text.size() && m_text.find_first_of(",\r\n", m_pos) != m_pos) {
                error = At() + "text after the closing quote of a field";
                return false;
            }
            return true;
        }
        error = "line " + std::to_string(startLine) + ": a quoted field is not closed";
        return false;
    }

    void SkipLineEnd() {
        if (m_pos < m_text.size() && m_text[m_pos] == '\r')
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '\n')
            ++m_pos;
        ++m_line;
    }

    std::string At() const { return "line " + std::to_string(m_line) + ": "; }

    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
};

bool NeedsQuotes(const std::string& field) {
    // Fields holding a comma, quote, CR or LF are written quoted; all others go out verbatim.
    return field.find_first_of(",\"\r\n") != std::string::npos;
}

} // namespace

bool CCsvTable::Parse(std::string_view text, CsvRows& rows, std::string& error) {
    rows.clear();
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        text.remove_prefix(kUtf8Bom.size());
    return CCsvReader(text).Read(rows, error);
}

std::string CCsvTable::Format(const CsvRows& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += ',';
            if (!NeedsQuotes(row[i])) {
                out += row[i];
                continue;
            }
            out += '"';
            // Each quote is doubled inside the quoted field, so a"b is written as "a""b".
            for (const char c : row[i]) {
                if (c == '"')
                    out += '"';
                out += c;
            }
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}
