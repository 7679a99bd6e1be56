#pragma once

#include "TransferLog.h"

#include <vector>

// A written parameter whose value on the drive, read back after the download, is not the
// one written: the drive took the write but holds something else (it clamped or ignored
// the value, or another master changed it meanwhile).
struct tagNotTaken {
    tagTransferResult written; // the accepted write, with the value sent
    tagTransferResult held;    // the read-back, with the value the drive holds
};

// Compares the writes of a download with the reads that followed it.
class CWriteCheck {
public:
    // The accepted writes whose read-back came and differs, in the order written. A write
    // the read-back did not reach is not judged here: its failed read lists itself.
    static std::vector<tagNotTaken> NotTaken(const std::vector<tagTransferResult>& writes,
                                             const std::vector<tagTransferResult>& reads);
};
