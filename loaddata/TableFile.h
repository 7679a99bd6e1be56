#pragma once

#include "StdStringArray.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How reading a table file ended.
enum class enTableCheck {
    Loaded,
    HeaderFailed, // the file does not begin with the title (also: shorter than 16 bytes)
    TailFailed,   // the last 16 bytes are not the title (also: no room for both)
    NameMismatch, // the table name is not the file's own name without ".db"
    BadCounts,    // column or row count is not a decimal number from 0 to 65535
    EndsEarly,    // the tail comes (or a field runs into it) before every cell was read
};

// The table file format: "KELM_FILE_TITLE" and a zero byte, the table name, the column
// and the row count as zero-terminated plain fields, then columns x rows cells row by
// row, each scrambled and zero-terminated, and the title again as the last 16 bytes.
class CTableFile {
public:
    static constexpr std::string_view kTitle{"KELM_FILE_TITLE\0", 16};
    // A cell holds at most this many UTF-16 units; longer cells are cut.
    static constexpr size_t kMaxCellUnits = 511;

    // Parses a whole file held in bytes into grid. Cells are unscrambled in place. The
    // grid is emptied first and stays empty unless the file is read in full. Never reads
    // outside bytes.
    static enTableCheck Read(std::span<char> bytes, std::string_view fileName,
                             CStdStringArray& grid);

    // The file bytes of a table; the column count is that of the longest row, shorter
    // rows are padded with empty cells.
    static std::string Write(std::string_view tableName,
                             const std::vector<std::vector<std::string>>& rows);

    // Language key of an outcome ("IDS_LoadDataFile_str...").
    static const char* StateKey(enTableCheck check);

    // The part of a path behind its last '/' or '\'.
    static std::string_view FileNameOf(std::string_view path);

    // Scrambles or unscrambles (the same operation): every byte becomes 255 - byte.
    static void _Encry(std::span<char> bytes);

    // True when tableName + ".db" is exactly fileName.
    static bool _checkName(std::string_view tableName, std::string_view fileName);
};
