#pragma once

#include <cstdint>
#include <string>

// The language keys of the status bar for the active drive: its link kind, its
// connection state and what its last notice (message 0x50A) reported. Empty keys show
// nothing.
struct tagLinkStatusKeys {
    std::string link;
    std::string state;
    std::string notice;
};

// hasDrive false: no drive selected. state: the machine object's connection state;
// notice: argument 2 of its last 0x50A; mismatch: the drive reports another model.
tagLinkStatusKeys LinkStatusKeys(bool hasDrive, int linkKind, int32_t state, intptr_t notice,
                                 bool mismatch);
