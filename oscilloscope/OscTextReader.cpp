/*
 * Reads files written by COscTextWriter from a binary stream. Next folds each CR LF into LF and
 * passes a lone CR through. Lines and blocks both go through that fold, which undoes the writer's
 * CR before each LF byte, while ReadRaw reads bytes untouched. Tell, Seek and Length clear the
 * stream's error state first, so positions still work after a read that hit the end.
 */
#include "OscTextReader.h"

#include <cerrno>
#include <cstdlib>

int COscTextReader::Next() {
    const int c = m_in.get();
    if (c == std::char_traits<char>::eof())
        return -1;
    if (c == '\r' && m_in.peek() == '\n') {
        m_in.get();
        return '\n';
    }
    return c;
}

// False only when no byte at all was left, or the line grew past kMaxLine (line then holds the
// part read).
bool COscTextReader::ReadLine(std::string& line) {
    line.clear();
    int c = Next();
    if (c < 0)
        return false;
    for (; c >= 0 && c != '\n'; c = Next()) {
        if (line.size() >= kMaxLine)
            return false;
        line += static_cast<char>(c);
    }
    return true;
}

// Builds each value little-endian from four folded bytes; a written 0A byte was stored as 0D 0A
// and comes back here as a single 0A. An early end returns false with the remaining values left at
// 0.
bool COscTextReader::ReadBlock(size_t n, std::vector<int32_t>& values) {
    values.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int c = Next();
            if (c < 0)
                return false;
            u |= uint32_t(c) << shift;
        }
        values[i] = static_cast<int32_t>(u);
    }
    return true;
}

bool COscTextReader::SkipBlock(size_t n) {
    std::vector<int32_t> ignored;
    return ReadBlock(n, ignored);
}

bool COscTextReader::ReadRaw(void* data, size_t length) {
    m_in.read(static_cast<char*>(data), static_cast<std::streamsize>(length));
    return static_cast<size_t>(m_in.gcount()) == length;
}

int64_t COscTextReader::Tell() {
    // tellg reports −1 while a fail bit is set, so the state is cleared first.
    m_in.clear();
    return static_cast<int64_t>(m_in.tellg());
}

// Offsets equal to the length are allowed, leaving the reader at the end.
bool COscTextReader::Seek(int64_t offset) {
    const int64_t length = Length();
    if (offset < 0 || offset > length)
        return false;
    m_in.clear();
    m_in.seekg(offset);
    return static_cast<bool>(m_in);
}

int64_t COscTextReader::Length() {
    m_in.clear();
    const auto here = m_in.tellg();
    m_in.seekg(0, std::ios::end);
    const auto end = m_in.tellg();
    // The previous position is restored; −1 when the stream failed during the seeks.
    m_in.seekg(here);
    return m_in ? static_cast<int64_t>(end) : -1;
}

// An empty line gives one empty item; "a,,b" gives three, the middle one empty; the last item runs
// to the end because comma − start is huge for npos.
std::vector<std::string> OscSplitItems(const std::string& line) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        items.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

bool OscParseInt(const std::string& text, int32_t& value) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    // strtoll skips leading blanks, so a header field written with "%4d" such as "   1" parses,
    // while trailing characters are refused by the end check.
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}
