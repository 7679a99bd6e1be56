/*
 * Finds written values the drive does not hold. Each successful write with a known value is paired
 * with the last read of its code. When that read succeeded, has a known value and differs from the
 * write, the pair is returned.
 */
#include "WriteCheck.h"

#include <algorithm>

std::vector<tagNotTaken> CWriteCheck::NotTaken(const std::vector<tagTransferResult>& writes,
                                               const std::vector<tagTransferResult>& reads) {
    std::vector<tagNotTaken> notTaken;
    for (const tagTransferResult& w : writes) {
        if (!w.bWrite || w.nStatus != 1 || !w.bValueKnown)
            continue;
        // The last read of the code counts: a later read replaces an earlier one.
        const auto read = std::find_if(reads.rbegin(), reads.rend(), [&w](const auto& r) {
            return !r.bWrite && r.nGroup == w.nGroup && r.nNumber == w.nNumber;
        });
        if (read == reads.rend() || read->nStatus != 1 || !read->bValueKnown)
            continue;
        if (read->wValue != w.wValue)
            notTaken.push_back({w, *read});
    }
    return notTaken;
}
