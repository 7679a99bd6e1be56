#pragma once

#include <optional>
#include <string>

// Why a table was refused: the language key of the message, with the 1-based row and
// the column that it is formatted with.
struct tagTableError {
    std::string key;
    int nRow = 0;
    int nColumn = 0;
};

using TableCheck = std::optional<tagTableError>;
