#pragma once

#include "FileBaseDefine.h"

#include <cstdint>
#include <span>
#include <string>

// The byte form of records in a record file: per record a little-endian 16-bit header
// (string count * 256 + value count), the strings as UTF-8 each ended by a zero byte,
// then the values as little-endian signed 32-bit integers. Records follow each other
// with no separator and no count.

// True when the counts lie within 0 to 60.
bool IsValidTip(const tagValueInfo& tip);

// A copy holding only the used strings and values; a string ends at its first zero
// character, as the file keeps it.
tagValueInfo CopyUsedPart(const tagValueInfo& tip);

// Appends the encoding of a valid record to out.
void EncodeTip(const tagValueInfo& tip, std::string& out);

// Decodes the whole data area into records appended to out. False when a string or the
// values run past the data, a header is cut off, or a count exceeds 60.
bool DecodeTips(std::span<const uint8_t> data, CTipList& out);
