#pragma once

#include <string>
#include <vector>

// A grid of UTF-8 cells, columns x rows. Cells are kept in row order up to the last one
// filled (files fill them in that order), so a grid declared large but holding few cells
// stays small; a cell inside the grid that was never filled reads as an empty text.
class CStdStringArray {
public:
    int getCol() const { return m_cols; }
    int getRow() const { return m_rows; }

    // The cell's text, or null when the column or row lies outside the grid.
    const std::string* getString(int col, int row) const;

protected:
    friend class CKSLoadData;
    friend class CTableFile;

    // Drops every cell and sets the size; a grid has at most 65535 columns and rows.
    void _setSize(int cols, int rows);
    // Ignored outside the grid.
    void _setString(std::string text, int col, int row);
    void _clearBuffer();

private:
    size_t CellIndex(int col, int row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(m_cols) + static_cast<size_t>(col);
    }
    bool Inside(int col, int row) const {
        return col >= 0 && row >= 0 && col < m_cols && row < m_rows;
    }

    std::vector<std::string> m_cells;
    int m_cols = 0;
    int m_rows = 0;
};
