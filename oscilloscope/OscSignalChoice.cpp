/*
 * Lists the signal-table rows one drive may offer as new channels. A row is left out when its
 * model hides it or when a channel already uses its (drive, wValueC, row) key. A word row followed
 * by bit rows is returned as one folder entry, and its bit rows are consumed so they are not
 * listed again as leaves.
 */
#include "OscSignalChoice.h"

#include "DatabaseTypes.h"
#include "OscData.h"

namespace {

constexpr int kBitsPerWord = 16;

// Only for the two named models: rows 40 … 68 and from 81 on are hidden.
bool Hidden(const std::string& model, int row) {
    if (model != "VX7100" && model != "eVARG")
        return false;
    return (row >= 40 && row <= 68) || row >= 81;
}

} // namespace

std::vector<tagOscOfferedRow> OscOfferedRows(const COscData& data, int driveNumber,
                                             const std::string& model,
                                             const tagSignalTable& table) {
    const auto& rows = table.entries;
    const int count = static_cast<int>(rows.size());
    auto offered = [&](int row) {
        return !Hidden(model, row) &&
               !data.HasSignalKey(COscData::SignalKey(driveNumber, rows[row].wValueC, row));
    };
    std::vector<tagOscOfferedRow> result;
    for (int row = 0; row < count; ++row) {
        tagOscOfferedRow entry{row, offered(row), {}};
        int next = row + 1;
        // Gathers bits only after a word row (nFlag 0). At most 16 following rows are taken, and
        // only while they have a nonzero nFlag and the same nValueA. Example: word row 10 and bit
        // rows 11 … 13 give bits {11, 12, 13}, less those in use.
        if (rows[row].nFlag == 0)
            for (; next < count && next <= row + kBitsPerWord && rows[next].nFlag != 0 &&
                   rows[next].nValueA == rows[row].nValueA;
                 ++next)
                if (offered(next))
                    entry.bits.push_back(next);
        // A folder whose word and bits are all in use is dropped.
        if (entry.bOffered || !entry.bits.empty())
            result.push_back(std::move(entry));
        // Continues after the consumed bit rows even when some of them were not offered.
        row = next - 1;
    }
    return result;
}
