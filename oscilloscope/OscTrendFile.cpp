/*
 * Writes and reads trend files. The header line holds the segment count. Each segment is an 8-byte
 * record (segment number and the offset where the segment ends), a time line, per-channel
 * attribute lines and folded blocks, note lines, then every channel's raw samples in display
 * order; the file ends with the end-marker line. CreateFile writes segment 1, AddSegment writes
 * the next segment over the end marker and then the header, and RewriteSegment rebuilds the file
 * in memory with later end offsets moved. Reading parses the wanted segments whole into tagParsed
 * before the channels are replaced and the samples loaded into the rings.
 */
#include "OscTrendFile.h"

#include "CodePage.h"
#include "OscData.h"
#include "OscDiskGuard.h"
#include "OscTextReader.h"
#include "OscTextWriter.h"
#include "TrendState.h"
#include "Utf8Text.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

// Records and samples are copied as memory bytes both ways, so the layout is only right on
// little-endian machines.
static_assert(std::endian::native == std::endian::little, "samples are stored little-endian");

namespace {

constexpr size_t kRecordBytes = 8;
// Check and AddSegment find the end marker by stepping back this many bytes from the file's end.
constexpr int64_t kEndLineBytes = 10; // "12345678" CR LF
constexpr int kNotePadding = 319;
// The binary blocks after the lines: show min, show max, factor, radix, alternative map,
// colour, pen width, pen style, bit number, 3 reserved, 2 span, 4 reserved.
constexpr int kBlocks = 18;
constexpr int kFirstReservedBlock = 9;
constexpr int kFirstSpanBlock = 12;

// The "%4d" width keeps the count at four characters up to 9999 ("   9", "  10"), so AddSegment
// can overwrite the header in place; it checks the old first line has the new one's length.
std::string HeaderLine(int segments) {
    char line[64];
    std::snprintf(line, sizeof line, "%s,%4d,%4d", COscTrendFile::kMagic, 1000, segments);
    return line;
}

std::string Record(int32_t segment, int32_t endOffset) {
    char bytes[kRecordBytes];
    std::memcpy(bytes, &segment, 4);
    std::memcpy(bytes + 4, &endOffset, 4);
    return std::string(bytes, kRecordBytes);
}

int32_t FloatBits(float value) {
    return std::bit_cast<int32_t>(value);
}

// One line break is one carriage return in a note line.
std::string NoteLine(const std::string& utf8) {
    std::string text;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
            continue;
        text += utf8[i] == '\n' ? '\r' : utf8[i];
    }
    const int count = static_cast<int>(Utf8ToUtf16(text).size());
    char head[16];
    std::snprintf(head, sizeof head, "%04d,", count);
    std::string line = head + Utf8ToCodePage(text, enCodePage::Chinese936);
    if (count < kNotePadding)
        line.append(size_t(kNotePadding - count), '1');
    return line;
}

bool ParseNote(const std::string& line, std::string& note) {
    const std::string text = CodePageToUtf8(line, enCodePage::Chinese936);
    const size_t comma = text.find(',');
    int32_t count = 0;
    if (comma == std::string::npos || !OscParseInt(text.substr(0, comma), count) || count < 0)
        return false;
    // Taking only the counted units drops the padding; CR is turned back into LF.
    note = TruncateUtf16Units(text.substr(comma + 1), size_t(count));
    for (char& c : note)
        if (c == '\r')
            c = '\n';
    return true;
}

// The items of a list line of n channels (an empty line for none).
std::vector<std::string> ListItems(const std::string& line, int n) {
    return n == 0 && line.empty() ? std::vector<std::string>{} : OscSplitItems(line);
}

bool ParseNumbers(const std::string& line, int n, std::vector<int32_t>& values) {
    const std::vector<std::string> items = ListItems(line, n);
    if (int(items.size()) != n)
        return false;
    values.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        if (!OscParseInt(items[size_t(i)], values[size_t(i)]))
            return false;
    return true;
}

bool ParseNames(const std::string& line, int n, std::vector<std::string>& names) {
    names = ListItems(CodePageToUtf8(line, enCodePage::Chinese936), n);
    return int(names.size()) == n;
}

// "minute:second:millisecond:" as the time lines hold it.
bool ParseClock(const std::string& text, tagLocalTime& time) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ':');)
        parts.push_back(part);
    return parts.size() == 3 && text.back() == ':' && OscParseInt(parts[0], time.nMinute) &&
           OscParseInt(parts[1], time.nSecond) && OscParseInt(parts[2], time.nMillisecond);
}

std::string ClockText(const tagLocalTime& time) {
    return std::to_string(time.nMinute) + ":" + std::to_string(time.nSecond) + ":" +
           std::to_string(time.nMillisecond) + ":";
}

// Wrapping example: first = ring size − 10 and last = 5 give 16 samples.
int32_t SampleCount(int32_t first, int32_t last) {
    return first <= last ? last - first + 1 : last - first + kOscRingSamples + 1;
}

bool InRing(int32_t index) {
    return index >= 0 && index < kOscRingSamples;
}

// Only '/' separates folders; a bare file name gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

// Holds everything read from one segment, so a failed read changes no channel.
struct COscTrendFile::tagParsed {
    tagLocalTime time{};
    int32_t period = 0;
    int32_t samples = 0;
    std::vector<tagOscChannel> channels;
    std::vector<std::string> names;
    std::string comment;
    float span = 0.0f;
    int64_t samplesAt = 0; // file offset of the sample data
};

COscTrendFile::COscTrendFile(COscData& data, tagOscFileTiming& timing)
    : m_data(data), m_timing(timing) {}

// Ring indexes by display position 0 … UsedCount − 1; a position no used channel holds is skipped,
// so the list can be shorter than UsedCount.
std::vector<int> COscTrendFile::DisplayOrder() const {
    std::vector<int> order;
    for (int k = 0; k < m_data.UsedCount(); ++k)
        for (int i = 0; i < kOscChannels; ++i) {
            const tagOscChannel& channel = m_data.Channel(i);
            if (channel.bUsed && channel.nOrder == k) {
                order.push_back(i);
                break;
            }
        }
    return order;
}

tagLocalTime COscTrendFile::SegmentTime() const {
    // Live acquisition stamps the current time; otherwise the start time loaded from a file is
    // reused.
    return m_timing.bLive ? CLocalClock::Now() : m_timing.start;
}

int32_t COscTrendFile::FactorBits(const tagOscChannel& channel) const {
    if (channel.nScaleType == 0)
        return 0;
    // Scale type 2 outside replay stores rated value / divisor when both are present and the
    // divisor is nonzero; otherwise the channel's own factor.
    if (channel.nScaleType == 2 && !m_replay && channel.pRated[0] && channel.nRatedDivisor[0])
        return FloatBits(float(*channel.pRated[0]) / float(channel.nRatedDivisor[0]));
    return FloatBits(channel.fFactor);
}

// Lines and blocks go in the same order ReadAttributes reads them. Lines: models as model_subtype,
// drives, drive names, link kinds, signals, addresses, seen min, seen max. Then 18 blocks, one
// note per channel and the comment.
void COscTrendFile::WriteAttributes(COscTextWriter& out, const std::vector<int>& order,
                                    float span) const {
    auto numbers = [&](auto field) {
        std::vector<int32_t> values;
        for (int i : order)
            values.push_back(field(m_data.Channel(i)));
        return values;
    };
    std::string models;
    std::string names;
    for (size_t k = 0; k < order.size(); ++k) {
        const tagOscChannel& channel = m_data.Channel(order[k]);
        // Drive 0 wraps to a huge index and gets an empty name, as does any drive past
        // m_driveNames.
        const size_t drive = size_t(channel.nDrive - 1);
        models += (k ? "," : "") + channel.szModel + "_" + channel.szSubType;
        names += (k ? "," : "") + (drive < m_driveNames.size() ? m_driveNames[drive] : "");
    }
    out.Line(Utf8ToCodePage(models, enCodePage::Chinese936));
    out.Numbers(numbers([](auto& c) { return c.nDrive; }));
    out.Line(Utf8ToCodePage(names, enCodePage::Chinese936));
    out.Numbers(numbers([](auto& c) { return c.nLinkKind; }));
    out.Numbers(numbers([](auto& c) { return c.nSignal; }));
    out.Numbers(numbers([](auto& c) { return c.nAddr; }));
    out.Numbers(numbers([](auto& c) { return c.nSeenMin; }));
    out.Numbers(numbers([](auto& c) { return c.nSeenMax; }));

    out.Block(numbers([](auto& c) { return c.nShowMin; }));
    out.Block(numbers([](auto& c) { return c.nShowMax; }));
    out.Block(numbers([&](auto& c) { return FactorBits(c); }));
    out.Block(numbers([](auto& c) { return c.nRadix == 16 ? 16 : 10; }));
    out.Block(numbers([](auto& c) { return c.nAltMap; }));
    out.Block(numbers([](auto& c) { return int32_t(c.crColor); }));
    out.Block(numbers([](auto& c) { return c.nPenWidth; }));
    out.Block(numbers([](auto& c) { return c.nPenStyle; }));
    out.Block(numbers([](auto& c) { return c.nBitNo; }));
    // Blocks 9 … 17 are zero except blocks 12 and 13, whose first value carries the span; with no
    // channels the span is not stored at all.
    const std::vector<int32_t> reserved(order.size(), 0);
    std::vector<int32_t> spanBlock = reserved;
    if (!spanBlock.empty())
        spanBlock[0] = FloatBits(span);
    for (int b = kFirstReservedBlock; b < kBlocks; ++b)
        out.Block(b == kFirstSpanBlock || b == kFirstSpanBlock + 1 ? spanBlock : reserved);

    for (int i : order)
        out.Line(NoteLine(m_data.Channel(i).szNote));
    out.Line(NoteLine(m_data.Comment()));
}

std::string COscTrendFile::SegmentHead(int segment, int32_t endOffset, const tagLocalTime& time,
                                       int32_t period, const std::vector<int>& order,
                                       int32_t samples) const {
    COscTextWriter out;
    // The record goes out with end offset 0; WriteSegmentAt patches it once the samples are
    // written, and RewriteSegment replaces its 8 bytes.
    const std::string record = Record(segment, endOffset);
    out.Raw(record.data(), record.size());
    out.Line(ClockText(time) + "," + std::to_string(period) + "," + std::to_string(order.size()) +
             "," + std::to_string(samples));
    WriteAttributes(out, order, m_timing.fSpan);
    return out.Bytes();
}

// Straight from the rings, oldest first: a wrapping range is the ring's tail, then its head.
bool COscTrendFile::WriteSamples(std::ostream& out, const std::vector<int>& order, int32_t first,
                                 int32_t last) const {
    auto run = [&](const int32_t* ring, int32_t from, int32_t to) {
        out.write(reinterpret_cast<const char*>(ring + from),
                  std::streamsize(to - from + 1) * std::streamsize(sizeof(int32_t)));
    };
    for (int i : order) {
        const int32_t* ring = m_data.Ring(i);
        if (first <= last) {
            run(ring, first, last);
        } else {
            run(ring, first, kOscRingSamples - 1);
            run(ring, 0, last);
        }
    }
    return static_cast<bool>(out);
}

bool COscTrendFile::WriteSegmentAt(std::ostream& out, int64_t at, int segment, int32_t first,
                                   int32_t last) const {
    const std::vector<int> order = DisplayOrder();
    const int32_t samples = SampleCount(first, last);
    const std::string head =
        SegmentHead(segment, 0, SegmentTime(), m_timing.nPeriod, order, samples);
    // End offsets are 32-bit: a segment that would end beyond them is not written.
    const int64_t end = at + int64_t(head.size()) + int64_t(order.size()) * samples * 4;
    if (end + kEndLineBytes > std::numeric_limits<int32_t>::max())
        return false;
    out.seekp(at);
    out.write(head.data(), std::streamsize(head.size()));
    if (!WriteSamples(out, order, first, last))
        return false;
    // The end offset is where the end marker starts, which is also where AddSegment puts the next
    // record.
    const auto endOffset = static_cast<int32_t>(out.tellp());
    out << kEndMarker << "\r\n";
    out.seekp(at);
    const std::string record = Record(segment, endOffset);
    out.write(record.data(), std::streamsize(record.size()));
    out.flush();
    return static_cast<bool>(out);
}

int COscTrendFile::CreateFile(const std::string& path, int32_t first, int32_t last) {
    if (m_guard)
        m_guard->MakeRoom(FolderOf(path));
    // The guard may make room in the folder first; trunc empties any file already at that path.
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out)
        return -1;
    const std::string header = HeaderLine(1) + "\r\n";
    out.write(header.data(), std::streamsize(header.size()));
    return WriteSegmentAt(out, int64_t(header.size()), 1, first, last) ? 0 : -1;
}

// The new segment takes the place of the end marker; the header's count keeps its width.
int COscTrendFile::AddSegment(const std::string& path, int segment, int32_t first, int32_t last) {
    int segments = 0;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file || Check(file, segments) != kValid)
        return -1;
    COscTextReader reader(file);
    std::string firstLine;
    const std::string header = HeaderLine(segment);
    const int64_t length = reader.Length();
    if (!reader.Seek(0) || !reader.ReadLine(firstLine) || firstLine.size() != header.size())
        return -1;
    // The reader's last read may have set end-of-file, which would block the writes.
    file.clear();
    if (!WriteSegmentAt(file, length - kEndLineBytes, segment, first, last))
        return -1;
    file.seekp(0);
    file.write(header.data(), std::streamsize(header.size()));
    file.flush();
    return file ? 0 : -1;
}

// The segment is replaced whole (a new length moves the segments after it, whose end
// offsets are moved with them), so the file always matches its records.
int COscTrendFile::RewriteSegment(const std::string& path, int segment, int32_t first,
                                  int32_t last) {
    // The whole file is read into memory, and the new segment keeps the old time and period. Later
    // records' end offsets are shifted by the size change, and the file is written in one SaveTo.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    std::stringstream whole;
    whole << in.rdbuf();
    in.close();
    const std::string old = whole.str();
    whole.seekg(0);
    int segments = 0;
    if (Check(whole, segments) != kValid)
        return -1;
    COscTextReader reader(whole);
    int count = 0;
    int32_t record[2] = {};
    std::string timeLine;
    if (!SkipToSegment(reader, segment, count))
        return -1;
    const int64_t recordAt = reader.Tell();
    if (!reader.ReadRaw(record, sizeof record) || !reader.ReadLine(timeLine))
        return -1;
    const std::vector<std::string> items = OscSplitItems(timeLine);
    tagLocalTime time{};
    int32_t period = 0;
    const int64_t oldEnd = record[1];
    // The old end must lie after the record and within the file, because the text after it is kept
    // as is.
    if (items.size() != 4 || !ParseClock(items[0], time) || !OscParseInt(items[1], period) ||
        oldEnd <= recordAt || oldEnd > int64_t(old.size()))
        return -1;

    const std::vector<int> order = DisplayOrder();
    std::ostringstream body;
    body << SegmentHead(segment, 0, time, period, order, SampleCount(first, last));
    if (!WriteSamples(body, order, first, last))
        return -1;
    std::string fresh = body.str();
    const int64_t newEnd = recordAt + int64_t(fresh.size());
    std::string rest = old.substr(size_t(oldEnd));
    const int64_t delta = newEnd - oldEnd;
    if (newEnd + int64_t(rest.size()) > std::numeric_limits<int32_t>::max())
        return -1;
    fresh.replace(0, kRecordBytes, Record(segment, int32_t(newEnd)));
    // Each later record sits where the one before it ends.
    for (int k = segment + 1, at = 0; k <= count; ++k) {
        int32_t end = 0;
        if (size_t(at) + kRecordBytes > rest.size())
            return -1;
        std::memcpy(&end, rest.data() + at + 4, 4);
        if (end - oldEnd <= at + int64_t(kRecordBytes) || end - oldEnd > int64_t(rest.size()))
            return -1;
        const auto moved = int32_t(end + delta);
        std::memcpy(rest.data() + at + 4, &moved, 4);
        at = int(end - oldEnd);
    }
    COscTextWriter out;
    out.Raw(old.data(), size_t(recordAt));
    out.Raw(fresh.data(), fresh.size());
    out.Raw(rest.data(), rest.size());
    return out.SaveTo(path) ? 0 : -1;
}

std::string COscTrendFile::RecordingName(const tagLocalTime& time) {
    // The name is the segment's start time to the second with the ".osc" extension.
    char name[32];
    std::snprintf(name, sizeof name, "%04d%02d%02d %02d%02d%02d.osc", time.nYear, time.nMonth,
                  time.nDay, time.nHour, time.nMinute, time.nSecond);
    return name;
}

COscRecorder::Writer COscTrendFile::RecorderWriter(std::string folder) {
    // The writer keeps this object's address, so the object must outlive every recorder using it;
    // each segment becomes segment 1 of a new file.
    return [this, folder = std::move(folder)](const tagOscSegment& segment) {
        Write(folder + "/" + RecordingName(segment.start), 1, segment.nFirstIndex,
              segment.nLastIndex, false);
    };
}

int COscTrendFile::Write(const std::string& path, int segment, int32_t first, int32_t last,
                         bool rewrite) {
    // Ring indexes and segment number are checked first. Returns 0 on success and −1 on failure.
    if (!InRing(first) || !InRing(last) || segment < 1 || segment > kMaxSegments)
        return -1;
    if (rewrite)
        return RewriteSegment(path, segment, first, last);
    if (segment == 1)
        return CreateFile(path, first, last);
    return AddSegment(path, segment, first, last);
}

int COscTrendFile::Check(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kCannotOpen;
    return Check(in, m_segments);
}

int COscTrendFile::Check(std::istream& in, int& segments) {
    COscTextReader reader(in);
    std::string line;
    if (!reader.Seek(0) || !reader.ReadLine(line))
        return kNoFirstLine;
    const std::vector<std::string> items = OscSplitItems(line);
    // Splitting gives at least one item, so items[0] always exists.
    if (items[0] != kMagic)
        return kWrongMagic;
    // The last line must lie after the first one.
    std::string last;
    // A file too short to hold an end line after the first line gives a position before Tell and
    // fails here.
    const int64_t lastAt = reader.Length() - kEndLineBytes;
    if (lastAt < reader.Tell() || !reader.Seek(lastAt) || !reader.ReadLine(last))
        return kNoLastLine;
    if (last != kEndMarker)
        return kNoEndMarker;
    int32_t count = 0;
    // A missing or unparsable count reads as 0 and does not make the file invalid.
    segments = items.size() > 2 && OscParseInt(items[2], count) ? count : 0;
    return kValid;
}

const char* COscTrendFile::CheckMessageKey(int code) {
    switch (code) {
    case kCannotOpen:
        return "IDS_CTrend_str6";
    case kNoFirstLine:
    case kNoLastLine:
        return "IDS_CTrend_str7";
    case kWrongMagic:
        return "IDS_CTrend_str8";
    case kNoEndMarker:
        return "IDS_CTrend_str9";
    default:
        return nullptr;
    }
}

// Leaves the reader at segment `segment`'s record; count: the header's segment count.
bool COscTrendFile::SkipToSegment(COscTextReader& in, int segment, int& count) {
    std::string header;
    int32_t parsed = 0;
    if (!in.Seek(0) || !in.ReadLine(header))
        return false;
    const std::vector<std::string> items = OscSplitItems(header);
    // The header must have exactly three items and the segment must lie in 1 … count. Each
    // record's end offset is where the next record starts, e.g. header end 20 and record 1 ending
    // at 5000 put record 2 at 5000.
    if (items.size() != 3 || !OscParseInt(items[2], parsed) || segment < 1 || segment > parsed)
        return false;
    count = parsed;
    int64_t at = in.Tell();
    for (int k = 1; k < segment; ++k) {
        int32_t record[2] = {};
        if (!in.Seek(at) || !in.ReadRaw(record, sizeof record) ||
            record[1] <= at + int64_t(kRecordBytes))
            return false;
        at = record[1];
    }
    return in.Seek(at);
}

bool COscTrendFile::ReadAttributes(COscTextReader& in, int n, tagParsed& parsed) {
    std::string line;
    std::vector<std::string> models;
    std::vector<std::vector<int32_t>> lines(6);
    if (!in.ReadLine(line) || !ParseNames(line, n, models))
        return false;
    // The drive numbers line lies between the models and the names; lines[1 … 5] take link kinds,
    // signals, addresses and seen min and max.
    if (!in.ReadLine(line) || !ParseNumbers(line, n, lines[0]))
        return false;
    if (!in.ReadLine(line) || !ParseNames(line, n, parsed.names))
        return false;
    for (size_t k = 1; k < lines.size(); ++k)
        if (!in.ReadLine(line) || !ParseNumbers(line, n, lines[k]))
            return false;
    std::vector<std::vector<int32_t>> blocks(kBlocks);
    for (auto& block : blocks)
        if (!in.ReadBlock(size_t(n), block))
            return false;
    // The span is read from block 12 only; with no channels it is 0, and ReadSegments then falls
    // back to 10.
    parsed.span = n > 0 ? std::bit_cast<float>(blocks[kFirstSpanBlock][0]) : 0.0f;

    parsed.channels.assign(size_t(n), tagOscChannel{});
    for (size_t i = 0; i < size_t(n); ++i) {
        tagOscChannel& c = parsed.channels[i];
        // The sub-type follows the last "_": models may hold one, empty sub-types are usual.
        const size_t cut = models[i].rfind('_');
        c.szModel = TruncateUtf16Units(models[i].substr(0, cut), kOscModelUnits);
        if (cut != std::string::npos)
            c.szSubType = TruncateUtf16Units(models[i].substr(cut + 1), kOscModelUnits);
        c.nDrive = lines[0][i];
        c.nLinkKind = lines[1][i];
        c.nSignal = lines[2][i];
        c.nAddr = lines[3][i];
        c.nSeenMin = lines[4][i];
        c.nSeenMax = lines[5][i];
        c.nShowMin = blocks[0][i];
        c.nShowMax = blocks[1][i];
        c.fFactor = std::bit_cast<float>(blocks[2][i]);
        c.nRadix = int16_t(blocks[3][i] == 16 ? 16 : 10);
        c.nAltMap = blocks[4][i];
        c.crColor = COLORREF(blocks[5][i]);
        c.nPenWidth = blocks[6][i];
        c.nPenStyle = blocks[7][i];
        c.nBitNo = blocks[8][i];
        // The display order becomes the order in the file, and every channel read is visible.
        c.nOrder = int32_t(i);
        c.bVisible = 1;
        if (!in.ReadLine(line) || !ParseNote(line, c.szNote))
            return false;
        c.szNote = TruncateUtf16Units(c.szNote, kOscNoteUnits);
    }
    return in.ReadLine(line) && ParseNote(line, parsed.comment);
}

// Reads a segment from its record up to its samples, and checks that they lie in the file.
bool COscTrendFile::ReadSegmentText(COscTextReader& in, tagParsed& parsed) {
    int32_t record[2] = {};
    std::string line;
    if (!in.ReadRaw(record, sizeof record) || !in.ReadLine(line))
        return false;
    const std::vector<std::string> items = OscSplitItems(line);
    int32_t n = 0;
    // The channel count must lie in 1 … kOscChannels and the sample count in 1 … the ring size.
    if (items.size() != 4 || !ParseClock(items[0], parsed.time) ||
        !OscParseInt(items[1], parsed.period) || !OscParseInt(items[2], n) ||
        !OscParseInt(items[3], parsed.samples) || n < 1 || n > kOscChannels || parsed.samples < 1 ||
        parsed.samples > kOscRingSamples)
        return false;
    if (!ReadAttributes(in, n, parsed))
        return false;
    parsed.samplesAt = in.Tell();
    const int64_t end = parsed.samplesAt + int64_t(n) * parsed.samples * 4;
    // The record's end must lie at or after the last sample and no later than the end marker.
    return record[1] >= end && record[1] <= in.Length() - kEndLineBytes;
}

void COscTrendFile::ClearChannels() {
    for (int i = 0; i < kOscChannels; ++i)
        if (m_data.Channel(i).bUsed)
            m_data.ReleaseChannel(i);
}

void COscTrendFile::Apply(const tagParsed& parsed) {
    ClearChannels();
    for (size_t i = 0; i < parsed.channels.size(); ++i)
        m_data.RestoreChannel(int(i), parsed.channels[i]);
    m_data.SetComment(parsed.comment);
    m_readNames = parsed.names;
}

bool COscTrendFile::LoadSamples(COscTextReader& in, const tagParsed& parsed, int32_t at) {
    // Samples go into the rings from index at, clipped to the room left. Example: 3 channels of
    // 100 samples at 2000 put channel 2's samples at 2800.
    const int32_t count = std::min(parsed.samples, kOscRingSamples - at);
    for (size_t i = 0; i < parsed.channels.size(); ++i) {
        if (!in.Seek(parsed.samplesAt + int64_t(i) * parsed.samples * 4) ||
            !in.ReadRaw(m_data.Ring(int(i)) + at, size_t(count) * 4))
            return false;
        m_data.Channel(int(i)).bHasData = 1;
    }
    return true;
}

// Segments firstSegment … lastSegment (0: to the last) into the rings, one after another
// (up to the ring's size); the channel set and the time come from the first of them.
int COscTrendFile::ReadSegments(std::istream& in, int firstSegment, int lastSegment,
                                CTrendState& view) {
    int segments = 0;
    int count = 0;
    if (Check(in, segments) != kValid)
        return -1;
    COscTextReader reader(in);
    if (!SkipToSegment(reader, firstSegment, count))
        return -1;
    if (lastSegment == 0)
        lastSegment = count;
    // All segments are parsed before Apply, so one bad segment or a different channel count leaves
    // the channels as they were.
    std::vector<tagParsed> parsed;
    for (int k = firstSegment; k <= lastSegment; ++k) {
        tagParsed segment;
        const int64_t recordAt = reader.Tell();
        if (!ReadSegmentText(reader, segment))
            return -1;
        if (!parsed.empty() && segment.channels.size() != parsed[0].channels.size())
            return -1;
        int32_t record[2] = {};
        // ReadSegmentText stops where the samples begin, so the record is read again to jump to
        // its end, where the next record starts.
        if (!reader.Seek(recordAt) || !reader.ReadRaw(record, sizeof record) ||
            !reader.Seek(record[1]))
            return -1;
        parsed.push_back(std::move(segment));
    }
    Apply(parsed[0]);
    int32_t total = 0;
    for (const tagParsed& segment : parsed) {
        // Segments fill the rings one after another; once the ring is full the rest are not
        // loaded.
        if (total >= kOscRingSamples || !LoadSamples(reader, segment, total))
            break;
        total += std::min(segment.samples, kOscRingSamples - total);
    }
    for (size_t i = 0; i < parsed[0].channels.size(); ++i)
        m_data.RingWritten(int(i));
    // Only minute, second and millisecond come from the file, because the time line holds only
    // those; period 0 becomes 32 and a span of 0 or less becomes 10.
    m_timing.bLive = false;
    m_timing.start.nMinute = parsed[0].time.nMinute;
    m_timing.start.nSecond = parsed[0].time.nSecond;
    m_timing.start.nMillisecond = parsed[0].time.nMillisecond;
    m_timing.nPeriod = parsed[0].period == 0 ? 32 : parsed[0].period;
    m_timing.fSpan = parsed[0].span > 0.0f ? parsed[0].span : 10.0f;
    m_segments = count;
    view.Reset();
    // The newest sample is the last one loaded; total samples are held.
    view.SetNewest(total - 1, total);
    return 0;
}

int COscTrendFile::ReadSegment(std::istream& in, int segment, CTrendState& view) {
    return ReadSegments(in, segment, segment, view);
}

int COscTrendFile::ReadSegment(const std::string& path, int segment, CTrendState& view) {
    std::ifstream in(path, std::ios::binary);
    return in ? ReadSegment(in, segment, view) : -1;
}

int COscTrendFile::ReadAll(std::istream& in, CTrendState& view) {
    return ReadSegments(in, 1, 0, view);
}

int COscTrendFile::ReadAll(const std::string& path, CTrendState& view) {
    std::ifstream in(path, std::ios::binary);
    return in ? ReadAll(in, view) : -1;
}

// Same attribute layout as a segment without record or samples: a header without a count, a line
// "n,time,period", the attributes with span 10 and the end marker.
int COscTrendFile::SaveChannelSet(const std::string& path) {
    const std::vector<int> order = DisplayOrder();
    const tagLocalTime time = SegmentTime();
    char header[64];
    std::snprintf(header, sizeof header, "%s,%4d", kSetMagic, 1000);
    COscTextWriter out;
    out.Line(header);
    out.Line(std::to_string(order.size()) + "," + ClockText(time) + "," +
             std::to_string(m_timing.nPeriod));
    WriteAttributes(out, order, 10.0f);
    out.Line(kEndMarker);
    return out.SaveTo(path) ? 0 : -1;
}

int COscTrendFile::LoadChannelSet(std::istream& in) {
    COscTextReader reader(in);
    std::string line;
    tagParsed parsed;
    int32_t n = -1;
    // Splitting always gives an item, so [0] exists even for an empty line.
    bool valid =
        reader.ReadLine(line) && OscSplitItems(line)[0] == kSetMagic && reader.ReadLine(line);
    if (valid) {
        const std::vector<std::string> items = OscSplitItems(line);
        valid = items.size() == 3 && OscParseInt(items[0], n) && n >= 0 && n <= kOscChannels &&
                ParseClock(items[1], parsed.time) && OscParseInt(items[2], parsed.period);
    }
    valid =
        valid && ReadAttributes(reader, n, parsed) && reader.ReadLine(line) && line == kEndMarker;
    // Any failure clears every channel, unlike segment reads, which leave the channels untouched.
    if (!valid) {
        ClearChannels();
        return -1;
    }
    Apply(parsed);
    return 0;
}

int COscTrendFile::LoadChannelSet(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (in)
        return LoadChannelSet(in);
    ClearChannels();
    return -1;
}
