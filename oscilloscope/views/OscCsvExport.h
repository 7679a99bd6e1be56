#pragma once

#include <cstdint>
#include <string>

class COscData;

// The samples between the two cursors as comma-separated scaled values: a heading line,
// a title line (time in milliseconds from the earlier cursor, then each channel in use
// with its signal name) and one line per sample. UTF-8 with a byte-order mark.
class COscCsvExport {
public:
    // Ring indexes first … last (first > last across the ring's end); period: milliseconds
    // per 64 samples. Empty when an index lies outside the ring.
    static std::string Text(const COscData& data, const std::string& heading, int32_t first,
                            int32_t last, int32_t period, bool replay);
    static bool Save(const std::string& path, const std::string& text);
};
