#pragma once

#include <cstdint>
#include <string>

// The outcome of one listed table file. A default-constructed result (empty texts, not
// loaded) is what an index outside the list reports.
struct tagLoadResult {
    std::string filePath; // UTF-8, at most 511 UTF-16 units
    std::string stateKey; // language key telling the file's state, such as "IDS_LoadDataFile_str9"
    uint8_t loaded = 0;   // 1 when the file was read in full
};
