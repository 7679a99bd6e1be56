#pragma once

#include "LocalClock.h"
#include "OscDefine.h"
#include "OscRecorder.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class COscData;
class COscDiskGuard;
class COscTextReader;
class COscTextWriter;
class CTrendState;

// The trend's fields that trend files carry.
struct tagOscFileTiming {
    bool bLive = true;    // the time axis follows the clock (no recorded start)
    tagLocalTime start{}; // start of the run; minute, second, millisecond are stored
    int32_t nPeriod = 32; // sample period value: milliseconds per 64-sample block
    float fSpan = 10.0f;  // screen span in seconds
};

// Trend files (".osc": segments of samples with their channel set) and the channel-set
// file ("OscChSave.ods": the channel set alone), read into and written from the data
// store. Text lines are in code page 936 where they carry names and notes.
//
// Segment records are written as their 8 raw bytes, never through the text-mode
// translation, so patching an end offset never changes the record's length; binary
// blocks store each 0x0A as 0x0D 0x0A and are read back by COscTextReader, which does
// not stop at a byte 0x1A: every 32-bit value comes back exactly.
class COscTrendFile {
public:
    static constexpr const char* kMagic = "KELMTRENDFILE20140623";
    static constexpr const char* kSetMagic = "KELMTRENDFILEONE20140623";
    static constexpr const char* kEndMarker = "12345678";
    static constexpr int kMaxSegments = 9999; // the header's four digits

    // Results of Check.
    static constexpr int kValid = 1;
    static constexpr int kCannotOpen = -100;
    static constexpr int kNoFirstLine = -101;
    static constexpr int kWrongMagic = -102;
    static constexpr int kNoLastLine = -103;
    static constexpr int kNoEndMarker = -104;

    COscTrendFile(COscData& data, tagOscFileTiming& timing);

    // Names of the project's drives in list order (a channel's drive number - 1).
    void SetDriveNames(std::vector<std::string> names) { m_driveNames = std::move(names); }
    // Replay: type-2 channels store their kept factor instead of the live rated value.
    void SetReplay(bool replay) { m_replay = replay; }
    // Consulted before a new file is created (null: none).
    void SetDiskGuard(COscDiskGuard* guard) { m_guard = guard; }

    // Writes ring indexes first … last (inclusive; first > last wraps around the ring)
    // of the channels in use as segment `segment`: 1 creates the file; above 1 adds the
    // segment to a valid trend file in place of its end marker; with `rewrite` set the
    // segment of that number is replaced (its time kept) and the segments after it are
    // moved. 0 on success, -1 on failure (the file is then left as it was, except that
    // a new file may stay incomplete).
    int Write(const std::string& path, int segment, int32_t first, int32_t last, bool rewrite);

    // Name of an automatic recording opened at `time`.
    static std::string RecordingName(const tagLocalTime& time);
    // The recorder's writer: each complete segment becomes a new trend file in `folder`.
    // The file object must outlive the recorder.
    COscRecorder::Writer RecorderWriter(std::string folder);

    // kValid or a negative code; on success SegmentCount() holds the header's count.
    int Check(const std::string& path);
    static int Check(std::istream& in, int& segments);
    int SegmentCount() const { return m_segments; }
    // Language key of a check result's message (null for kValid).
    static const char* CheckMessageKey(int code);

    // Loads one segment (1-based), or all segments one after another, into the store:
    // channels in file order, samples from ring index 0, the view at the last sample.
    // 0 on success, -1 on failure (the store is then unchanged).
    int ReadSegment(const std::string& path, int segment, CTrendState& view);
    int ReadSegment(std::istream& in, int segment, CTrendState& view);
    int ReadAll(const std::string& path, CTrendState& view);
    int ReadAll(std::istream& in, CTrendState& view);

    // The channel set file. Load clears the channel set when it fails or holds no channel.
    int SaveChannelSet(const std::string& path);
    int LoadChannelSet(const std::string& path);
    int LoadChannelSet(std::istream& in);

    // Drive names of the last file read, in channel order.
    const std::vector<std::string>& ReadDriveNames() const { return m_readNames; }

private:
    struct tagParsed;

    std::vector<int> DisplayOrder() const;
    std::string SegmentHead(int segment, int32_t endOffset, const tagLocalTime& time,
                            int32_t period, const std::vector<int>& order, int32_t samples) const;
    void WriteAttributes(COscTextWriter& out, const std::vector<int>& order, float span) const;
    int32_t FactorBits(const tagOscChannel& channel) const;
    bool WriteSamples(std::ostream& out, const std::vector<int>& order, int32_t first,
                      int32_t last) const;
    int CreateFile(const std::string& path, int32_t first, int32_t last);
    int AddSegment(const std::string& path, int segment, int32_t first, int32_t last);
    int RewriteSegment(const std::string& path, int segment, int32_t first, int32_t last);
    bool WriteSegmentAt(std::ostream& out, int64_t at, int segment, int32_t first,
                        int32_t last) const;
    tagLocalTime SegmentTime() const;

    static bool ReadAttributes(COscTextReader& in, int channels, tagParsed& parsed);
    static bool ReadSegmentText(COscTextReader& in, tagParsed& parsed);
    static bool SkipToSegment(COscTextReader& in, int segment, int& count);
    void ClearChannels();
    void Apply(const tagParsed& parsed);
    bool LoadSamples(COscTextReader& in, const tagParsed& parsed, int32_t at);
    int ReadSegments(std::istream& in, int firstSegment, int lastSegment, CTrendState& view);

    COscData& m_data;
    tagOscFileTiming& m_timing;
    std::vector<std::string> m_driveNames;
    bool m_replay = false;
    COscDiskGuard* m_guard = nullptr;
    int m_segments = 0;
    std::vector<std::string> m_readNames;
};
