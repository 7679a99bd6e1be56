/*
 * Writes one text file per call and returns its path. The file holds a header line, then one line
 * per block with its channel number less one, its tag and every sample, each value followed by a
 * comma.
 */
#include "OscWrongDump.h"

#include "CommuDefine.h"
#include "OscTextWriter.h"

#include <cstdio>

std::atomic<int> COscWrongDump::s_count{0};

std::string COscWrongDump::Write(const std::string& projectFolder,
                                 const tagEthernetOscilloBody* blocks, int count,
                                 const tagLocalTime& date) {
    if (!blocks || count < 0)
        return {};
    char name[64];
    // The date fields are printed without padding. The post-increment on the atomic counter gives
    // each call its own number even when calls overlap. Rejected input returns before this line
    // and uses no number.
    std::snprintf(name, sizeof name, "%d%d%d-%d-WrongOsc.ows", date.nYear, date.nMonth, date.nDay,
                  s_count++);
    COscTextWriter out;
    char header[32];
    // %4d pads the zero to four characters.
    std::snprintf(header, sizeof header, "WrongOsci:%4d,", 0);
    out.Line(header);
    for (int b = 0; b < count; ++b) {
        const tagEthernetOscilloBody& block = blocks[b];
        std::string line =
            std::to_string(int(block.wChannel) - 1) + "," + std::to_string(block.wTag) + ",";
        for (uint16_t sample : block.wSample)
            line += std::to_string(sample) + ",";
        out.Line(line);
    }
    const std::string path = projectFolder + "/" + name;
    // An empty string tells the caller the file was not saved.
    return out.SaveTo(path) ? path : std::string{};
}
