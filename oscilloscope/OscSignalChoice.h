#pragma once

#include <string>
#include <vector>

class COscData;
struct tagSignalTable;

// One row the signal chooser offers: a leaf, or the word of a bit field shown as a
// folder whose children are the rows of its bits.
struct tagOscOfferedRow {
    int nRow = 0;
    bool bOffered = true;  // the row itself may be chosen (a folder's word may be in use)
    std::vector<int> bits; // rows of the folder's bits still offered; empty for a leaf
};

// The rows of a drive's signal table that may become channels: not the rows hidden for
// VX7100 and eVARG (40 … 68 and from 81 on), not the rows already in use. A word row
// followed by bit rows of the same address (at most 16) is a folder of them.
std::vector<tagOscOfferedRow> OscOfferedRows(const COscData& data, int driveNumber,
                                             const std::string& model, const tagSignalTable& table);
