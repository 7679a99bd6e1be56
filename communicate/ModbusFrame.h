#pragma once

#include "CommuDefine.h"

#include <cstddef>
#include <span>

// Builds the Modbus RTU request of a task (functions 3, 6 and 16) with its CRC into
// out. Register addresses, counts and values go high byte first. Returns the frame
// length, or 0 for another function, more registers than Modbus allows in one request
// (125 to read, 123 to write), or a too small buffer.
size_t BuildSerialRequest(const tagTaskItem& task, std::span<uint8_t> out);
