// Any bytes are an oscilloscope file someone may hand us (a trend file, a channel set, a
// colour set or a row settings file): checking and reading must never read past the data
// or leave the store inconsistent, whatever the counts and offsets inside claim.
#include "DatabaseTypes.h"
#include "OscColorSet.h"
#include "OscData.h"
#include "OscRowSettings.h"
#include "OscTrendFile.h"
#include "TrendState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

COscData& Data() {
    static COscData* data = new COscData();
    return *data;
}

void RequireConsistentStore(const CTrendState& view) {
    const tagTrendView shown = view.View();
    if (Data().UsedCount() < 1 || Data().UsedCount() > kOscChannels || shown.nTotal < 1 ||
        shown.nTotal > kOscRingSamples || shown.nNewest != shown.nTotal - 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tagOscFileTiming timing;
    COscTrendFile file(Data(), timing);
    std::istringstream in(bytes);
    int segments = 0;
    const int check = COscTrendFile::Check(in, segments);
    CTrendState view;
    std::istringstream one(bytes);
    if (file.ReadSegment(one, 1, view) == 0) {
        if (check != COscTrendFile::kValid)
            std::abort();
        RequireConsistentStore(view);
    }
    std::istringstream all(bytes);
    if (file.ReadAll(all, view) == 0)
        RequireConsistentStore(view);

    std::istringstream set(bytes);
    if (file.LoadChannelSet(set) == 0 && Data().UsedCount() > kOscChannels)
        std::abort();

    std::istringstream colours(bytes);
    tagOscColorSet colorSet;
    colorSet.Load(colours);

    tagSignalTable table;
    table.entries.resize(3);
    for (auto kind : {COscRowSettings::enKind::ScaleHex, COscRowSettings::enKind::MaxMin}) {
        std::istringstream rows(bytes);
        COscRowSettings::Load(rows, table, kind);
    }
    return 0;
}
