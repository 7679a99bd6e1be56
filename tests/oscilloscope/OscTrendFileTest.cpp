/*
 * Tests COscTrendFile, which writes the samples of the used channels between two ring indices as a
 * numbered segment of a trend file and reads segments back into the channel store and a
 * CTrendState. The fixture puts three channels into slots 1, 0 and 5 with display orders 0 to 2,
 * fills their rings with known values, and keeps the file timing in m_timing, which Write reads
 * and ReadSegment overwrites. ExpectedSegmentFile spells out every byte of one segment. The later
 * tests cover wrapping ranges, adding and rewriting segments, damage codes, channel set files and
 * the recorder's time-named files.
 */
#include "OscTrendFile.h"
#include "OscFileFixture.h"
#include "TrendState.h"

#include <bit>
#include <cstring>

namespace {

constexpr int32_t kFactorBits = 0x447A0000; // 1000.0f
constexpr int32_t kSpanBits = 0x41480000;   // 12.5f

tagOscChannel MakeChannel(const char* model, const char* subType, int drive, int link, int signal,
                          int addr, int order) {
    tagOscChannel c;
    c.szModel = model;
    c.szSubType = subType;
    c.nDrive = drive;
    c.nLinkKind = link;
    c.nSignal = signal;
    c.nAddr = addr;
    c.nOrder = order;
    return c;
}

// One note record: the head, then the digit 1 repeated 319 − characters times, then CR LF, so
// every record is 326 bytes. The four digits before the comma give the note's length; e.g.
// 0005,run 7 has 10 characters and gets 314 ones.
std::string Padded(const std::string& head, size_t characters) {
    return head + std::string(319 - characters, '1') + "\r\n";
}

class OscTrendFileTest : public OscFileTest {
protected:
    void SetUp() override {
        OscFileTest::SetUp();
        m_timing = tagOscFileTiming{};
    }

    // Three channels whose slots differ from their display order (slot 1, slot 0, slot 5),
    // with a Chinese model and drive name, a note with a line break and a colour holding
    // the bytes 0x0D 0x1A 0x0A.
    void MakeThreeChannels() {
        tagOscChannel a = MakeChannel("VX7100", "A", 1, 1, 0, 20480, 0);
        a.nSeenMin = -5;
        a.nSeenMax = 300;
        a.nShowMax = 5000;
        a.crColor = 0x0000FF;
        a.szNote = "speed\nline2";
        tagOscChannel b = MakeChannel("电机", "", 2, 0, 4, 20482, 1);
        b.nSeenMax = 4096;
        b.nShowMin = -100;
        b.nShowMax = 4096;
        b.nScaleType = 1;
        b.fFactor = 1000.0f;
        b.nRadix = 16;
        b.nAltMap = 2;
        b.crColor = 0x0A1A0D;
        b.nPenWidth = 2;
        b.nPenStyle = 1;
        b.nBitNo = 3;
        tagOscChannel c = MakeChannel("VX7100", "B", 1, 1, 2, 20499, 2);
        c.nSeenMax = 1;
        c.nShowMax = 1;
        c.crColor = 0x00FF00;
        c.nPenStyle = 2;
        c.nBitNo = 5;
        Data().RestoreChannel(1, a);
        Data().RestoreChannel(0, b);
        Data().RestoreChannel(5, c);
        Data().SetComment("run 7");
        m_timing.bLive = false;
        m_timing.start.nMinute = 7;
        m_timing.start.nSecond = 8;
        m_timing.start.nMillisecond = 9;
        m_timing.fSpan = 12.5f;
    }

    // Ring values of slot s at time step k of a run: 100 + k, -3000 + k, k % 2.
    static int32_t Value(int slot, int k) {
        return slot == 1 ? 100 + k : slot == 0 ? -3000 + k : k % 2;
    }
    // Sample k goes to ring index (first + k) modulo the ring size, so a range may run past the
    // ring's end and go on at 0.
    void FillRange(int32_t first, int count) {
        for (int slot : {1, 0, 5})
            for (int k = 0; k < count; ++k)
                Data().Ring(slot)[(first + k) % kOscRingSamples] = Value(slot, k);
    }

    // Drive 1 gets the first name and drive 2 the second, as ReadDriveNames shows per channel
    // later.
    COscTrendFile File() {
        COscTrendFile file(Data(), m_timing);
        file.SetDriveNames({"泵站", "Line B"});
        return file;
    }

    tagOscFileTiming m_timing;
};

// The bytes of the three-channel, 64-sample segment as the layout lays them down.
std::string ExpectedSegmentFile() {
    // The header ends in the segment count, right-aligned in four characters.
    std::string f = "KELMTRENDFILE20140623,1000,   1\r\n";
    const size_t record = f.size();
    // The segment record: the segment number, then the offset where this segment's data ends,
    // patched in below once the size is known.
    f += Le({1, 0});
    // Start time as minute:second:millisecond, then period 32, 3 channels and 64 samples per
    // channel.
    f += "7:8:9:,32,3,64\r\n";
    // Columns follow display order a, b, c; model and subtype are joined by an underscore, and the
    // Chinese model is converted to the file's byte encoding.
    f += "VX7100_A,\xB5\xE7\xBB\xFA_,VX7100_B\r\n";
    f += "1,2,1\r\n";
    // The drive name of each channel, found by its drive number.
    f += "\xB1\xC3\xD5\xBE,Line B,\xB1\xC3\xD5\xBE\r\n";
    // Link kinds, signals, addresses, then the seen minimum and maximum, one text line each.
    f += "1,0,1\r\n0,4,2\r\n20480,20482,20499\r\n-5,0,0\r\n300,4096,1\r\n";
    f += Le({0, -100, 0}) + Le({5000, 4096, 1}) + Le({0, kFactorBits, 0});
    // Radix 10 is the byte 0x0A and is written with 0x0D before it, so its field takes five bytes,
    // while 16 is written as is.
    f += std::string("\r\n\0\0\0", 5) + Le({16}) + std::string("\r\n\0\0\0", 5); // radix 10, 16, 10
    f += Le({0, 2, 0});
    // b's colour 0x0A1A0D has the same stretched 0x0A byte in its third place.
    f += Le({0x0000FF}) + std::string("\x0D\x1A\x0D\x0A\x00", 5) + Le({0x00FF00}); // colours
    // Pen widths, pen styles and bit numbers, in display order.
    f += Le({1, 2, 1}) + Le({0, 1, 2}) + Le({0, 3, 5});
    f += std::string(36, '\0');
    // The span of 12.5 from m_timing fills both span blocks.
    f += Le({kSpanBits, 0, 0}) + Le({kSpanBits, 0, 0});
    f += std::string(48, '\0');
    // a's line break is written as a lone CR inside the note record and read back as LF.
    f += Padded("0011,speed\rline2", 11);
    f += Padded("0000,", 0) + Padded("0000,", 0);
    // The fourth record carries the store's comment.
    f += Padded("0005,run 7", 5);
    for (int slot : {1, 0, 5})
        for (int k = 0; k < 64; ++k)
            f += Le({k == 0 && slot == 5 ? EMPTY_SAMPLE
                                         : (slot == 1   ? 100 + k
                                            : slot == 0 ? -3000 + k
                                                        : k % 2)});
    const int32_t end = static_cast<int32_t>(f.size());
    // The end offset is the file size before the end marker, written into the segment record.
    std::memcpy(f.data() + record + 4, &end, 4);
    return f + "12345678\r\n";
}

TEST_F(OscTrendFileTest, ThreeChannelSegmentHasTheLayoutAndReadsBack) {
    MakeThreeChannels();
    FillRange(10, 64);
    Data().Ring(5)[10] = EMPTY_SAMPLE;
    COscTrendFile file = File();
    const std::string path = PathOf("run.osc");
    // Segment 1 from ring index 10 to 73 inclusive, which is 64 samples; 0 means success.
    ASSERT_EQ(file.Write(path, 1, 10, 73, false), 0);

    const std::string expected = ExpectedSegmentFile();
    const std::string written = ReadBytes(path);
    ASSERT_EQ(written.size(), expected.size());
    // Compared byte by byte, so a failure names the first differing offset.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << "first difference at byte " << i;

    // The store, comment and timing are cleared so that everything checked below comes from the
    // file.
    Data().ReleaseAll();
    Data().SetComment("");
    m_timing = tagOscFileTiming{};
    CTrendState view;
    COscTrendFile reader(Data(), m_timing);
    ASSERT_EQ(reader.ReadSegment(path, 1, view), 0);
    // Reading fills slots 0 to 2 in display order, whatever slots the channels were written from.
    EXPECT_EQ(Data().UsedCount(), 3);
    const tagOscChannel& a = Data().Channel(0);
    const tagOscChannel& b = Data().Channel(1);
    const tagOscChannel& c = Data().Channel(2);
    EXPECT_EQ(a.szModel, "VX7100");
    EXPECT_EQ(a.szSubType, "A");
    EXPECT_EQ(a.szNote, "speed\nline2");
    EXPECT_EQ(a.nSeenMin, -5);
    EXPECT_EQ(b.szModel, "电机");
    EXPECT_EQ(b.szSubType, "");
    EXPECT_EQ(b.nDrive, 2);
    EXPECT_EQ(b.nSignal, 4);
    EXPECT_EQ(b.crColor, 0x0A1A0Du);
    EXPECT_EQ(b.fFactor, 1000.0f);
    EXPECT_EQ(b.nRadix, 16);
    EXPECT_EQ(b.nShowMin, -100);
    EXPECT_EQ(b.nAltMap, 2);
    EXPECT_EQ(b.nPenWidth, 2);
    EXPECT_EQ(b.nBitNo, 3);
    EXPECT_EQ(c.nPenStyle, 2);
    EXPECT_EQ(c.nAddr, 20499);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Data().Channel(i).nOrder, i);
        EXPECT_TRUE(Data().Channel(i).bUsed);
    }
    // A key built from b's drive 2, bit 3 and signal 4 is registered as in use.
    EXPECT_TRUE(Data().HasSignalKey(COscData::SignalKey(2, 3, 4)));
    EXPECT_EQ(Data().Comment(), "run 7");
    EXPECT_EQ(reader.ReadDriveNames(), (std::vector<std::string>{"泵站", "Line B", "泵站"}));
    // a's values 100 + k end at 163 for k = 63, and the first slot after the segment holds the
    // empty mark.
    EXPECT_EQ(Data().Ring(0)[63], 163);
    EXPECT_EQ(Data().Ring(1)[0], -3000);
    EXPECT_EQ(Data().Ring(2)[0], EMPTY_SAMPLE);
    EXPECT_EQ(Data().Ring(2)[1], 1);
    EXPECT_EQ(Data().Ring(0)[64], EMPTY_SAMPLE);
    EXPECT_EQ(view.View().nNewest, 63);
    EXPECT_EQ(view.View().nTotal, 64);
    EXPECT_FALSE(m_timing.bLive);
    EXPECT_EQ(m_timing.start.nMinute, 7);
    EXPECT_EQ(m_timing.start.nMillisecond, 9);
    EXPECT_EQ(m_timing.nPeriod, 32);
    EXPECT_EQ(m_timing.fSpan, 12.5f);
}

// A wrapping range is written tail first, so the file (and the replay) is in time order.
TEST_F(OscTrendFileTest, WrappingRangeIsStoredInTimeOrder) {
    MakeThreeChannels();
    // Ten samples at the ring's end plus indices 0 to 53 make 64.
    const int32_t first = kOscRingSamples - 10;
    FillRange(first, 64);
    COscTrendFile file = File();
    const std::string path = PathOf("wrap.osc");
    ASSERT_EQ(file.Write(path, 1, first, 53, false), 0);
    EXPECT_NE(ReadBytes(path).find("7:8:9:,32,3,64\r\n"), std::string::npos);

    CTrendState view;
    // The read-back ring starts at index 0 with the oldest sample, k = 0.
    ASSERT_EQ(file.ReadSegment(path, 1, view), 0);
    for (int k = 0; k < 64; ++k) {
        ASSERT_EQ(Data().Ring(0)[k], Value(1, k)) << k;
        ASSERT_EQ(Data().Ring(1)[k], Value(0, k)) << k;
    }
    EXPECT_EQ(view.View().nTotal, 64);
}

// Segments are added in place of the end marker; a segment rewritten with another length
// moves the later ones, which stay readable.
TEST_F(OscTrendFileTest, SegmentsAddAndRewriteKeepTheFileReadable) {
    MakeThreeChannels();
    FillRange(0, 200);
    COscTrendFile file = File();
    const std::string path = PathOf("ReplayOsc.osc");
    // Segment 1 holds indices 0 to 63 (64 samples) and segment 2 holds 64 to 199 (136 samples);
    // adding segment 2 raises the header count to 2.
    ASSERT_EQ(file.Write(path, 1, 0, 63, false), 0);
    ASSERT_EQ(file.Write(path, 2, 64, 199, false), 0);
    EXPECT_EQ(ReadBytes(path).substr(0, 33), "KELMTRENDFILE20140623,1000,   2\r\n");
    ASSERT_EQ(file.Check(path), COscTrendFile::kValid);
    EXPECT_EQ(file.SegmentCount(), 2);

    CTrendState view;
    ASSERT_EQ(file.ReadSegment(path, 2, view), 0);
    EXPECT_EQ(view.View().nTotal, 136);
    // A segment read starts its ring at index 0, so segment 2's first value is that of k = 64.
    EXPECT_EQ(Data().Ring(0)[0], Value(1, 64));

    // Segment 1 again, now 100 samples long and with another note.
    MakeThreeChannels();
    FillRange(0, 200);
    Data().Channel(1).szNote = "rewritten";
    m_timing.start.nMinute = 59;
    // Segment 1 is rewritten (last argument true) with 100 samples; the timing changed to minute
    // 59 is not written over the stored one.
    ASSERT_EQ(file.Write(path, 1, 0, 99, true), 0);
    ASSERT_EQ(file.Check(path), COscTrendFile::kValid);
    ASSERT_EQ(file.ReadSegment(path, 1, view), 0);
    EXPECT_EQ(view.View().nTotal, 100);
    EXPECT_EQ(Data().Channel(0).szNote, "rewritten");
    EXPECT_EQ(m_timing.start.nMinute, 7) << "the segment keeps its time";
    ASSERT_EQ(file.ReadSegment(path, 2, view), 0);
    EXPECT_EQ(view.View().nTotal, 136);
    EXPECT_EQ(Data().Ring(0)[135], Value(1, 199));

    // ReadAll places the segments one after another: 100 + 136 = 236 samples, with segment 2
    // starting at index 100.
    ASSERT_EQ(file.ReadAll(path, view), 0);
    EXPECT_EQ(view.View().nTotal, 236);
    EXPECT_EQ(Data().Ring(0)[99], Value(1, 99));
    EXPECT_EQ(Data().Ring(0)[100], Value(1, 64));
    // No segment 3 exists yet, so the read returns -1.
    EXPECT_EQ(file.ReadSegment(path, 3, view), -1);

    // Segment 10: its number is the byte 0x0A, which a text-mode record would stretch.
    for (int k = 3; k <= 10; ++k)
        ASSERT_EQ(file.Write(path, k, k, k + 63, false), 0) << k;
    ASSERT_EQ(file.ReadSegment(path, 10, view), 0);
    EXPECT_EQ(Data().Ring(0)[0], Value(1, 10));
    EXPECT_EQ(file.SegmentCount(), 10);
}

TEST_F(OscTrendFileTest, SegmentIsNotAddedToADamagedOrMissingFile) {
    MakeThreeChannels();
    COscTrendFile file = File();
    const std::string path = PathOf("bad.osc");
    // Adding segment 2 to a missing file fails, and a file that is not a trend file is refused and
    // left byte for byte.
    EXPECT_EQ(file.Write(path, 2, 0, 63, false), -1);
    WriteBytes(path, "not a trend file at all\r\n");
    EXPECT_EQ(file.Write(path, 2, 0, 63, false), -1);
    EXPECT_EQ(ReadBytes(path), "not a trend file at all\r\n");
    // A last index equal to the ring size lies outside the ring and is refused.
    EXPECT_EQ(file.Write(path, 1, 0, kOscRingSamples, false), -1);
}

TEST_F(OscTrendFileTest, CheckReportsEachDamage) {
    MakeThreeChannels();
    COscTrendFile file = File();
    const std::string good = PathOf("good.osc");
    ASSERT_EQ(file.Write(good, 1, 0, 63, false), 0);
    const std::string bytes = ReadBytes(good);
    struct Case {
        const char* name;
        std::string content;
        int code;
    };
    // Each case changes one thing: the magic's digits, the channel-set magic, a file with only the
    // header line, three bytes cut from the end, or the end marker's last digit.
    const std::vector<Case> cases = {
        {"valid", bytes, COscTrendFile::kValid},
        {"empty", "", COscTrendFile::kNoFirstLine},
        {"other magic", "KELMTRENDFILE20140624,1000,   1\r\n" + bytes.substr(33),
         COscTrendFile::kWrongMagic},
        {"single-channel magic", "KELMTRENDFILEONE20140623,1000\r\n12345678\r\n",
         COscTrendFile::kWrongMagic},
        {"header only", bytes.substr(0, 33), COscTrendFile::kNoLastLine},
        {"truncated", bytes.substr(0, bytes.size() - 3), COscTrendFile::kNoEndMarker},
        {"marker changed", bytes.substr(0, bytes.size() - 10) + "12345679\r\n",
         COscTrendFile::kNoEndMarker},
    };
    for (const Case& c : cases) {
        const std::string path = PathOf("case.osc");
        WriteBytes(path, c.content);
        EXPECT_EQ(file.Check(path), c.code) << c.name;
        CTrendState view;
        // Any damage that Check reports also makes ReadSegment refuse the file.
        if (c.code != COscTrendFile::kValid) {
            EXPECT_EQ(file.ReadSegment(path, 1, view), -1) << c.name;
        }
    }
    // A missing file cannot be opened; CheckMessageKey maps each code to the key of its message
    // text.
    EXPECT_EQ(file.Check(PathOf("missing.osc")), COscTrendFile::kCannotOpen);
    EXPECT_STREQ(COscTrendFile::CheckMessageKey(COscTrendFile::kCannotOpen), "IDS_CTrend_str6");
    EXPECT_STREQ(COscTrendFile::CheckMessageKey(COscTrendFile::kNoLastLine), "IDS_CTrend_str7");
    EXPECT_STREQ(COscTrendFile::CheckMessageKey(COscTrendFile::kWrongMagic), "IDS_CTrend_str8");
    EXPECT_STREQ(COscTrendFile::CheckMessageKey(COscTrendFile::kNoEndMarker), "IDS_CTrend_str9");
}

// A segment whose counts promise more samples than the file holds is refused whole.
TEST_F(OscTrendFileTest, SegmentPromisingMoreSamplesThanTheFileHoldsIsRefused) {
    MakeThreeChannels();
    COscTrendFile file = File();
    const std::string path = PathOf("short.osc");
    ASSERT_EQ(file.Write(path, 1, 0, 63, false), 0);
    std::string bytes = ReadBytes(path);
    // The sample count 64 becomes 65, so the counts ask for more bytes than the segment holds.
    const size_t at = bytes.find(",32,3,64\r\n");
    bytes.replace(at, 10, ",32,3,65\r\n");
    WriteBytes(path, bytes);
    Data().ReleaseAll();
    CTrendState view;
    EXPECT_EQ(file.ReadSegment(path, 1, view), -1);
    EXPECT_EQ(Data().UsedCount(), 0) << "the store is left as it was";
}

TEST_F(OscTrendFileTest, ChannelSetRoundTripAndClearedOnFailure) {
    MakeThreeChannels();
    COscTrendFile file = File();
    const std::string path = PathOf("OscChSave.ods");
    ASSERT_EQ(file.SaveChannelSet(path), 0);
    const std::string bytes = ReadBytes(path);
    // A channel set has its own magic, then the channel count, start time and period on one line,
    // before the same channel columns.
    const std::string head = "KELMTRENDFILEONE20140623,1000\r\n3,7:8:9:,32\r\nVX7100_A,";
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    // The span blocks of a channel set always hold 10.0.
    EXPECT_NE(bytes.find(Le({0x41200000, 0, 0}) + Le({0x41200000, 0, 0})), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "12345678\r\n");

    Data().ReleaseAll();
    ASSERT_EQ(file.LoadChannelSet(path), 0);
    EXPECT_EQ(Data().UsedCount(), 3);
    EXPECT_EQ(Data().Channel(1).crColor, 0x0A1A0Du);
    EXPECT_EQ(Data().Channel(0).szNote, "speed\nline2");

    // Cutting the end marker makes LoadChannelSet fail and leaves the store empty, although it
    // held three channels just before.
    WriteBytes(path, bytes.substr(0, bytes.size() - 10));
    EXPECT_EQ(file.LoadChannelSet(path), -1);
    EXPECT_EQ(Data().UsedCount(), 0);
}

TEST_F(OscTrendFileTest, RecorderWritesEachSegmentAsANamedFile) {
    MakeThreeChannels();
    FillRange(0, 512);
    COscTrendFile file = File();
    // The recorder writes its segments through the writer that RecorderWriter builds for the
    // folder.
    COscRecorder recorder(file.RecorderWriter(m_folder));
    recorder.SetAuto(true);
    // With automatic recording on, one block and then Close give a single segment, whose index
    // range MakeSegment(1, 4) reproduces below.
    recorder.OnBlock(1, 3);
    recorder.Close(4);
    // The name comes from the segment's opening time.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // The name's length matches the pattern of year, month and day, a space, then hour, minute and
    // second.
    EXPECT_EQ(names[0].size(), std::string("20261213 060834.osc").size());
    CTrendState view;
    ASSERT_EQ(file.ReadSegment(PathOf(names[0]), 1, view), 0);
    const tagOscSegment segment = COscRecorder::MakeSegment(1, 4);
    EXPECT_EQ(view.View().nTotal, segment.nLastIndex - segment.nFirstIndex + 1);
    // After the four-digit year, each time field is zero-padded to two digits.
    EXPECT_EQ(COscTrendFile::RecordingName({2026, 3, 4, 5, 6, 7, 0, 0}), "20260304 050607.osc");
}

} // namespace
