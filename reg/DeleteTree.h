#pragma once

#include <string>

// Removes the stored window layout kept below root/subPath: every folder below it,
// depth first; files directly in it stay, and so does the folder itself. Symbolic
// links are removed, never followed. A missing folder changes nothing. Returns 0.
int DeleteTree(const std::string& root, const std::string& subPath);
