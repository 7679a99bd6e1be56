#pragma once

#include <cstdint>
#include <map>
#include <string>

// The configuration sheet of an .xls workbook as a map from integer key to text: the
// sheet "KELM", first row column names, column 0 the key, column 1 the text.
class CSoftConfig {
public:
    CSoftConfig() = default;
    CSoftConfig(const CSoftConfig&) = default;
    CSoftConfig(CSoftConfig&&) noexcept = default;
    CSoftConfig& operator=(const CSoftConfig&) = default;
    CSoftConfig& operator=(CSoftConfig&&) noexcept = default;
    ~CSoftConfig() = default;

    // Reads the sheet; message holds the outcome text in every case. On a failure
    // before the rows are reached the map keeps its contents; once they are reached it
    // holds the rows read, even when a later row fails.
    bool LoadExcelFile(const std::string& path, std::string& message);
    std::map<int32_t, std::string> getConfigData() const { return m_mapConfig; }

private:
    std::map<int32_t, std::string> m_mapConfig;
};
