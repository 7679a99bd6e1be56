/*
 * Turns result values into CSV fields and rows, and into JSON strings, objects and arrays. Json
 * escapes a string, while JsonObject and JsonArray only join values that callers have already
 * formatted. Nested output is therefore built from the inside out: Json for each string, then the
 * objects, then the arrays around them.
 */
#include "CtlOutput.h"

#include <cstdio>

std::string CCtlOutput::CsvField(std::string_view text) {
    // Example: a"b becomes "a""b"; text without a comma, quote, CR or LF is returned unchanged.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CCtlOutput::CsvRow(const std::vector<std::string>& fields) {
    std::string row;
    for (size_t i = 0; i < fields.size(); ++i)
        row += (i ? "," : "") + CsvField(fields[i]);
    return row;
}

std::string CCtlOutput::Json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    return out + '"';
}

std::string
CCtlOutput::JsonObject(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out = "{";
    for (size_t i = 0; i < members.size(); ++i)
        out += (i ? "," : "") + Json(members[i].first) + ":" + members[i].second;
    return out + "}";
}

std::string CCtlOutput::JsonArray(const std::vector<std::string>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + values[i];
    return out + "]";
}
