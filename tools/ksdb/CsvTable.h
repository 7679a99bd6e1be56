#pragma once

#include <string>
#include <string_view>
#include <vector>

using CsvRows = std::vector<std::vector<std::string>>;

// Comma-separated text as RFC 4180 describes it: fields may be quoted, a quoted field
// may hold commas, doubled quotes and line breaks; records end with CRLF or LF.
class CCsvTable {
public:
    // Parses text (a UTF-8 byte order mark is skipped). On a malformed text returns false
    // and says where in error.
    static bool Parse(std::string_view text, CsvRows& rows, std::string& error);

    // Writes rows with CRLF line ends, quoting only the fields that need it.
    static std::string Format(const CsvRows& rows);
};
