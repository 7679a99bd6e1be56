#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Reads an oscilloscope file the way COscTextWriter laid it down, from a stream opened
// in binary mode: CR LF comes back as LF in lines and blocks, a lone CR stays. Unlike a
// text-mode stream it does not stop at a byte 0x1A, so a colour or factor holding that
// byte reads back exactly. Positions are byte offsets in the file.
class COscTextReader {
public:
    // Longest line accepted; a longer one is a damaged file.
    static constexpr size_t kMaxLine = 65536;

    explicit COscTextReader(std::istream& in) : m_in(in) {}

    // The next line without its end; false at the end of the data (a last line without
    // a line end still counts) or on a line longer than kMaxLine.
    bool ReadLine(std::string& line);
    // n 32-bit little-endian values through the text-mode translation.
    bool ReadBlock(size_t n, std::vector<int32_t>& values);
    bool SkipBlock(size_t n);
    bool ReadRaw(void* data, size_t length);

    int64_t Tell();
    bool Seek(int64_t offset);
    // Length of the whole stream, or -1.
    int64_t Length();

private:
    // One byte after the translation; -1 at the end.
    int Next();

    std::istream& m_in;
};

// The items of a line split at ",".
std::vector<std::string> OscSplitItems(const std::string& line);
// A decimal integer that fills the whole text (no sign or digit missing, no rest).
bool OscParseInt(const std::string& text, int32_t& value);
