/*
 * Keeps grid cells in a row-major vector that grows only as far as the last cell written, so a
 * read past the stored end returns one shared empty string.
 */
#include "StdStringArray.h"

namespace {

const std::string kEmptyCell;

} // namespace

const std::string* CStdStringArray::getString(int col, int row) const {
    if (!Inside(col, row))
        return nullptr;
    const size_t index = CellIndex(col, row);
    return index < m_cells.size() ? &m_cells[index] : &kEmptyCell;
}

void CStdStringArray::_setSize(int cols, int rows) {
    m_cells.clear();
    // A negative size or one above 65535 gives an empty 0 x 0 grid.
    const bool valid = cols >= 0 && rows >= 0 && cols <= 65535 && rows <= 65535;
    m_cols = valid ? cols : 0;
    m_rows = valid ? rows : 0;
}

void CStdStringArray::_setString(std::string text, int col, int row) {
    if (!Inside(col, row))
        return;
    const size_t index = CellIndex(col, row);
    if (index >= m_cells.size())
        m_cells.resize(index + 1);
    m_cells[index] = std::move(text);
}

void CStdStringArray::_clearBuffer() {
    m_cells.clear();
    m_cols = 0;
    m_rows = 0;
}
