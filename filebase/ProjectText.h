#pragma once

#include "FileBaseDefine.h"

#include <string>
#include <string_view>
#include <vector>

// The text a project file holds:
//   "/*/" name "/*/" max-name-number "/*/" close-date "/*/" count "/*/" "/&/"
//   then per drive "/^/" and the 13 fields each followed by "/^/", then "/&/";
//   and a closing "/*/".

// Room for kMaxConverterCount drives of about a kilobyte each; projects of up to 4096
// bytes, all that older versions wrote, are far inside it.
constexpr size_t kMaxProjectText = 1 << 20;

// Builds the text of the header and its first nConverterNum drives; out stays
// untouched on failure. 11 when there are more than kMaxConverterCount drives or the
// text would exceed kMaxProjectText; 5 for a missing drive record or a text that would
// not read back as the same project (a string holding or bordering on a separator
// "/*/", "/^/", "/&/", or holding a zero byte).
enErrorMessage FormatProjectText(const tagProjectSaveInfo& info, std::string& out);

// Reads name, maximum name number, close date and the drive records (the stored count
// is only informative; a record with fewer than 13 fields is skipped). Anything after
// the closing "/*/" is ignored. False when the marks are missing, no record is
// complete, or more than kMaxConverterCount records are complete (reading only some
// would drop the others at the next save).
bool ParseProjectText(std::string_view text, tagProjectSaveInfo& header,
                      std::vector<tagConverterInfo>& converters);
