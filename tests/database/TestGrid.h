#pragma once

#include "StdStringArray.h"

#include <initializer_list>
#include <string>
#include <vector>

// A grid filled from rows of cells, as the loader would deliver a table.
class TestGrid : public CStdStringArray {
public:
    TestGrid(std::initializer_list<std::vector<std::string>> rows) {
        size_t cols = 0;
        for (const auto& row : rows)
            cols = std::max(cols, row.size());
        _setSize(static_cast<int>(cols), static_cast<int>(rows.size()));
        int r = 0;
        for (const auto& row : rows) {
            for (size_t c = 0; c < row.size(); ++c)
                _setString(row[c], static_cast<int>(c), r);
            ++r;
        }
    }
};
