#pragma once

#include "FileBaseDefine.h"

#include <vector>

// True when two drives cannot both be in one project: the same key (name); the same
// IPv4 station with a shared port value; one serial port with different line settings;
// or one serial port, the same line settings and the same slave address.
bool IsLinkConflict(const tagConverterInfo& drive, const tagConverterInfo& other);

// The index of the first drive of the project that conflicts with drive, skipping the
// drive being edited (its index, or -1 when drive is new); -1 when none does.
int FindLinkConflict(const tagConverterInfo& drive, const std::vector<tagConverterInfo>& project,
                     int editedIndex = -1);
