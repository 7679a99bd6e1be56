#pragma once

#include "StdStringArray.h"

#include <cstdint>
#include <string>
#include <string_view>

// Reading the cells of a loaded table the way the tables are written.
namespace GridCells {

// The cell's text; empty outside the grid.
const std::string& Text(const CStdStringArray& grid, int col, int row);

// True when every cell of the row is empty: spreadsheets leave such rows behind.
bool RowIsEmpty(const CStdStringArray& grid, int row);

// A decimal integer as the C library reads it: leading blanks, a sign, digits up to the
// first other character; 0 when there are none. Clamped to the 32-bit range.
int32_t ToInt(std::string_view text);

// A P-code "P<g>.<n>" with g of one or two digits or hexadecimal letters: group * 65536
// + n; false when the text is no such code.
bool ParseCode(std::string_view text, int32_t& code);

// The group number of one or two digit or hexadecimal-letter characters: 10 * first +
// second; -1 when a character is neither.
int GroupNumber(std::string_view chars);

} // namespace GridCells
