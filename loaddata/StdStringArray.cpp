#include "StdStringArray.h"

namespace {

const std::string kEmptyCell;

} // namespace

const std::string* CStdStringArray::getString(int col, int row) const {
    if (!Inside(col, row))
        return nullptr;
    const auto it = m_cells.find(CellKey(col, row));
    return it == m_cells.end() ? &kEmptyCell : &it->second;
}

void CStdStringArray::_setSize(int cols, int rows) {
    m_cells.clear();
    const bool valid = cols >= 0 && rows >= 0 && cols <= 65535 && rows <= 65535;
    m_cols = valid ? cols : 0;
    m_rows = valid ? rows : 0;
}

void CStdStringArray::_setString(std::string text, int col, int row) {
    if (Inside(col, row))
        m_cells[CellKey(col, row)] = std::move(text);
}

void CStdStringArray::_clearBuffer() {
    m_cells.clear();
    m_cols = 0;
    m_rows = 0;
}
