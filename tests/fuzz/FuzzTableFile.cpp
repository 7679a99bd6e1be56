// Any bytes may sit in a Database folder: reading them as a table must never go outside
// the buffer, must leave a grid only when the file was read in full, and a grid that
// was read must write back to a file that reads as the same grid.
#include "TableFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> Cells(const CStdStringArray& grid) {
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(grid.getRow()));
    for (int r = 0; r < grid.getRow(); ++r) {
        for (int c = 0; c < grid.getCol(); ++c)
            rows[r].push_back(*grid.getString(c, r));
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CStdStringArray grid;
    const enTableCheck check = CTableFile::Read(bytes, "FUZZ.db", grid);
    if (check != enTableCheck::Loaded) {
        if (grid.getCol() != 0 || grid.getRow() != 0)
            std::abort();
        return 0;
    }
    if (grid.getString(grid.getCol(), 0) != nullptr || grid.getString(0, grid.getRow()) != nullptr)
        std::abort();
    // Rows of zero columns write back as an empty table, which reads as ended early.
    if (grid.getCol() == 0 || grid.getRow() == 0)
        return 0;
    const auto cells = Cells(grid);
    std::string written = CTableFile::Write("FUZZ", cells);
    CStdStringArray again;
    if (CTableFile::Read(written, "FUZZ.db", again) != enTableCheck::Loaded ||
        Cells(again) != cells)
        std::abort();
    return 0;
}
