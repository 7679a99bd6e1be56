#pragma once

#include "RecordModel.h"

#include <string>
#include <vector>

struct tagParameter;

// One fault-parameter column of the fault history: the record value it shows and the
// function code that value was read from.
struct tagFaultColumn {
    int nValueIndex = 0;                     // index into the record's values
    int nParameter = 0;                      // position among the fault parameters, from 0
    const tagParameter* parameter = nullptr; // null when no function code has the address
    std::string title;
};

// The fault-parameter columns of a drive: which function codes the drive copies into a
// fault record (the machine list's first address and count), the record value each
// lands in, and the column titles shortened for the language.
class CFaultColumns {
public:
    static std::vector<tagFaultColumn> Build(const tagRecordModel& model);
    // The parameter's name and, unless it is "-", its short text in parentheses,
    // shortened by the language code.
    static std::string Title(const tagParameter& parameter, const std::string& model, int position,
                             int count, const std::string& languageCode);
    // Drops the phrases that repeat "current fault" (EN) or the leading characters that
    // repeat it (CN); other languages keep the title.
    static std::string Shorten(const std::string& title, const std::string& model, int position,
                               int count, const std::string& languageCode);
    // The first record value holding a fault parameter.
    static int FirstValue(const std::string& model);
};
