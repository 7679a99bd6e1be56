/*
 * Turns the samples between two ring indexes into CSV text and writes it to disk: Text wraps
 * around the ring's end and emits each used channel's scaled value for every sample, and Save
 * writes that text unchanged.
 */
#include "OscCsvExport.h"

#include "HistoryCsv.h"
#include "OscData.h"
#include "OscValueScale.h"

#include <cstdio>
#include <fstream>

std::string COscCsvExport::Text(const COscData& data, const std::string& heading, int32_t first,
                                int32_t last, int32_t period, bool replay) {
    if (first < 0 || first >= kOscRingSamples || last < 0 || last >= kOscRingSamples)
        return {};
    std::string out = "\xEF\xBB\xBF" + CHistoryCsv::Cell(heading) + "\r\nms";
    for (int i = 0; i < kOscChannels; ++i)
        if (data.Channel(i).bUsed)
            out += "," + CHistoryCsv::Cell(data.Channel(i).szSource);
    out += "\r\n";
    // Inclusive count across the wrap: with a ring of R samples, first R-2 and last 1 give 4
    // samples, and equal indexes give 1.
    const int64_t count = (int64_t(last) - first + kOscRingSamples) % kOscRingSamples + 1;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t index = (first + k) % kOscRingSamples;
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", double(k) * period / kOscBlockSamples);
        out += time;
        for (int i = 0; i < kOscChannels; ++i) {
            const tagOscChannel& channel = data.Channel(i);
            if (channel.bUsed)
                out += "," + CHistoryCsv::Cell(OscValueText(channel, channel.pRing[index], replay));
        }
        out += "\r\n";
    }
    return out;
}

bool COscCsvExport::Save(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // The stream's state after flush reports a failed open or a failed write as false.
    return static_cast<bool>(file.flush());
}
