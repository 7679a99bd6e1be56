#pragma once

#include "FindMachine.h"

#include <cstdint>
#include <functional>
#include <vector>

class CKSLanHandle;

// Searches count addresses from first over a link and fills found; the number of drives
// found, or -1 when the link could not be opened.
using MachineSearch = std::function<int(const tagSearchLink& link, uint32_t first, uint32_t count,
                                        std::vector<tagFoundMachine>& found)>;

// The program's search: the drive search behind a modal progress dialog that the user
// may cancel.
MachineSearch MakeMachineSearch(CKSLanHandle* lan);
