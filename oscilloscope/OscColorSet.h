#pragma once

#include "OscDefine.h"

#include <array>
#include <istream>
#include <string>

// The oscilloscope's colours and automatic recording, kept in "OsciColorSet.ocst".
struct tagOscColorSet {
    static constexpr const char* kFileName = "OsciColorSet.ocst";
    static constexpr const char* kMagic = "KELMOsciColorSet20140731";

    // Plot background, window background, text, frame and scale, grid.
    std::array<COLORREF, 5> colors = {0xFFFFFF, 0xE6E6E6, 0x000000, 0xFF0000, 0xC8C8C8};
    bool bAutoRecord = false;
    std::string folder; // recording folder (UTF-8)

    bool Save(const std::string& path) const;
    // The folder is taken as soon as it is read; the colours and the recording switch only
    // when the end marker follows it (recording on exactly for "TRUE"). True when the
    // whole file was taken.
    bool Load(const std::string& path);
    bool Load(std::istream& in);
};
