#include "CurrentFaults.h"

#include "ModelData.h"
#include "RecordText.h"

#include <algorithm>

namespace {

// The table's causes and remedies continue on further lines that begin with a space;
// a continuation may leave one of them empty.
std::string TidyLines(const std::string& text) {
    std::string tidy;
    size_t start = 0;
    // Using <= rather than < also handles the text after the last line break; a trailing "\n" then
    // yields an empty line, which is dropped. For example "a\n b \n" becomes "a\nb".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // For an all-space line find_first_not_of gives npos, so min clamps it to the length and
        // the whole line is erased.
        line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
        // When nothing is left, npos + 1 wraps to 0 and erase does nothing.
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty())
            tidy += (tidy.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    return tidy;
}

tagCurrentFault FromEntry(const tagAlarmEntry& entry) {
    return {entry.nCode, entry.shortName, entry.name, TidyLines(entry.cause),
            TidyLines(entry.remedy)};
}

tagCurrentFault Unknown(int32_t code) {
    tagCurrentFault fault;
    fault.nCode = code;
    fault.name = "????";
    return fault;
}

} // namespace

std::vector<tagCurrentFault> CCurrentFaults::Of(const tagRecordModel& model,
                                                const tagMachineReadings& readings) {
    const tagAlarmTable* alarms = model.data ? model.data->alarms.get() : nullptr;
    std::vector<tagCurrentFault> faults;
    if (CRecordText::IsBitMapped(model.model)) {
        for (size_t k = 0; k < readings.faultWords.size(); ++k)
            for (int n = 0; n < 16; ++n) {
                if ((readings.faultWords[k] & (1u << n)) == 0)
                    continue;
                // Each word carries 16 bits, so bit 3 of word 2 is entry 35. An index beyond the
                // table gives Unknown with that index as its code.
                const size_t entry = 16 * k + static_cast<size_t>(n);
                faults.push_back(alarms && entry < alarms->entries.size()
                                     ? FromEntry(alarms->entries[entry])
                                     : Unknown(static_cast<int32_t>(entry)));
            }
        return faults;
    }
    // A negative pending code means no fault, so the list is empty.
    if (readings.nPendingFault < 0)
        return faults;
    // The first entry whose code matches wins; if none matches, the fault is Unknown.
    if (alarms)
        for (const tagAlarmEntry& entry : alarms->entries)
            if (entry.nCode == readings.nPendingFault)
                return {FromEntry(entry)};
    return {Unknown(readings.nPendingFault)};
}
