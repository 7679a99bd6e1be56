#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text of zorctl's results: CSV fields and JSON values.
class CCtlOutput {
public:
    // A CSV field, quoted when it holds a comma, a quote or a line break.
    static std::string CsvField(std::string_view text);
    static std::string CsvRow(const std::vector<std::string>& fields);
    // A JSON string with its quotes.
    static std::string Json(std::string_view text);
    // {"key":value,...} of already formatted JSON values.
    static std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& members);
    static std::string JsonArray(const std::vector<std::string>& values);
};
