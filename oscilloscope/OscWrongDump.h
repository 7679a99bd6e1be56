#pragma once

#include "LocalClock.h"

#include <atomic>
#include <cstdint>
#include <string>

struct tagEthernetOscilloBody;

// The diagnostic dump of a configuration packet whose tags lie outside the drive's
// signal table: "<y><m><d>-<n>-WrongOsc.ows" in the project folder, n counting the dumps
// since the program started.
class COscWrongDump {
public:
    // The blocks as received (channel numbers 1-based, stored 0-based). Returns the
    // file's path, or an empty text when it could not be written.
    static std::string Write(const std::string& projectFolder, const tagEthernetOscilloBody* blocks,
                             int count, const tagLocalTime& date);

private:
    static std::atomic<int> s_count;
};
