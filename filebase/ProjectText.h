#pragma once

#include "FileBaseDefine.h"

#include <string>
#include <string_view>
#include <vector>

// The text a project file holds:
//   "/*/" name "/*/" max-name-number "/*/" close-date "/*/" count "/*/" "/&/"
//   then per drive "/^/" and the 13 fields each followed by "/^/", then "/&/";
//   and a closing "/*/".

constexpr size_t kMaxProjectText = 4096;

// Builds the text of the header and its first nConverterNum drives. False, with out
// untouched, when the text would exceed kMaxProjectText or would not read back as the
// same project (a string holding or bordering on a separator "/*/", "/^/", "/&/", or
// holding a zero byte).
bool FormatProjectText(const tagProjectSaveInfo& info, std::string& out);

// Reads name, maximum name number, close date and the drive records (the stored count
// is only informative; a record with fewer than 13 fields is skipped). Anything after
// the closing "/*/" is ignored. False when the marks are missing or no record is
// complete.
bool ParseProjectText(std::string_view text, tagProjectSaveInfo& header,
                      std::vector<tagConverterInfo>& converters);
