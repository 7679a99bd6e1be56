#pragma once

#include <cstdint>
#include <istream>
#include <string>

struct tagSignalTable;

// Per-drive files of the signal table rows' display settings: "OsSCaleHex.osh" (scale
// and radix) and "OscMaxMinVal.omv" (display maximum and minimum). One line per row in
// table order between the magic and the end marker.
class COscRowSettings {
public:
    enum class enKind { ScaleHex, MaxMin };

    static const char* FileName(enKind kind);
    static const char* Magic(enKind kind);

    static bool Save(const std::string& path, const tagSignalTable& table, enKind kind);
    // Changes the rows only when every row's line and the end marker were read; true then.
    static bool Load(const std::string& path, tagSignalTable& table, enKind kind);
    static bool Load(std::istream& in, tagSignalTable& table, enKind kind);
};
